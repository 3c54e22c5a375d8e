// Whether a file is one already open, by its content: only files of the
// same size are compared, first by a hash of their first piece (made once
// for each file, and only where another of its size comes), then, where
// those agree, byte for byte, a piece at a time: a folder of files of other
// sizes costs nothing, and one of files of the same size a piece of each.
const HASHED_BYTES = 1 << 12;  // the first piece, hashed: a drive log's header and first records
const PIECE_BYTES = 1 << 20;   // the pieces compared byte for byte
const FNV_PRIME = 0x01000193;
const FNV_OFFSET = 0x811c9dc5;
const hashes = new WeakMap();  // file → its hash's promise
const known = new WeakMap();   // file → its hash, once made
const sizes = new WeakMap();   // file → its size: each first reading of a file's size is a call to the browser

export function sizeOf(file) {
  let size = sizes.get(file);
  if (size === undefined) {
    size = file.size;
    sizes.set(file, size);
  }
  return size;
}

// FNV-1a over the first piece's bytes, two lanes of 32 bits.
async function hashOf(file) {
  let low = FNV_OFFSET;
  let high = FNV_OFFSET ^ 0x5bd1e995;
  const bytes = new Uint8Array(await file.slice(0, HASHED_BYTES).arrayBuffer());
  for (let i = 0; i < bytes.length; i++) {
    low = Math.imul(low ^ bytes[i], FNV_PRIME);
    high = Math.imul(high ^ bytes[i] ^ (low >>> 24), FNV_PRIME);
  }
  const hash = `${low >>> 0}:${high >>> 0}`;
  known.set(file, hash);
  return hash;
}

function hashed(file) {
  if (!hashes.has(file)) hashes.set(file, hashOf(file));
  return hashes.get(file);
}

async function sameBytes(a, b) {
  for (let at = 0; at < sizeOf(a); at += PIECE_BYTES) {
    const [x, y] = await Promise.all([a, b].map(async (file) =>
      new Uint8Array(await file.slice(at, at + PIECE_BYTES).arrayBuffer())));
    for (let i = 0; i < x.length; i++) if (x[i] !== y[i]) return false;
  }
  return true;
}

// The hashes that sameContent will need for these files among those of the
// entries, made side by side at once rather than one file after another (a
// folder's files a few dozen at a time, as their cards are made: a thousand
// reads begun in one task would hold the page).
export function readAhead(files, entries) {
  const all = [...entries.map((entry) => entry.file), ...files];
  const counts = new Map();
  for (const file of all) counts.set(sizeOf(file), (counts.get(sizeOf(file)) || 0) + 1);
  return Promise.all(all.filter((file) => counts.get(sizeOf(file)) > 1).map(hashed));
}

// The first of `entries` whose file has the same bytes as `file`, or null.
export async function sameContent(file, entries) {
  const sameSize = entries.filter((entry) => sizeOf(entry.file) === sizeOf(file));
  if (sameSize.length === 0) return null;
  const hash = known.get(file) ?? await hashed(file);
  for (const entry of sameSize) {
    if ((known.get(entry.file) ?? await hashed(entry.file)) === hash && await sameBytes(file, entry.file)) return entry;
  }
  return null;
}
