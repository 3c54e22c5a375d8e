// The user's files as this worker reads them. A file's opening asks for its
// parts, its map, its trip table and its stops, and each of those runs reads
// the file again, a FileReaderSync call a read: a call to the browser that
// costs milliseconds while many workers make them, far more than a small
// file's bytes. So a file of at most WHOLE_FILE_BYTES is read once, whole, at
// its first request here, and kept for the requests that follow, and every
// read of the core's is a copy from memory. A larger file is read where it
// lies, a window at a time, and never held whole.
const WHOLE_FILE_BYTES = 4 << 20;
// The files kept at once, by their bytes: the least lately used goes first.
// A file's requests come close together (its opening asks for them at once),
// so a few dozen day logs a worker are enough; with one worker to a core, the
// page holds at most this times its workers.
const KEPT_BYTES = 8 << 20;

const kept = new Map();  // the file's key → its bytes, least lately used first
let keptBytes = 0;

// A piece of a held file, as WORKERFS reads a Blob's slice: its size, and its bytes for `reader`.
class HeldPiece {
  constructor(bytes) {
    this.bytes = bytes;
    this.size = bytes.length;
  }
}

// A held file in the place of the browser's File: its name and size, and slices of its bytes.
class HeldFile {
  constructor(file, bytes) {
    this.name = file.name;
    this.type = file.type;
    this.size = bytes.length;
    this.bytes = bytes;
  }
  slice(start = 0, end = this.size) {
    const clamp = (at) => Math.min(this.size, Math.max(0, at < 0 ? this.size + at : at));
    return new HeldPiece(this.bytes.subarray(clamp(start), Math.max(clamp(start), clamp(end))));
  }
}

const sync = new FileReaderSync();

// Reads a slice of a held file from memory, and any other Blob's through the browser.
export const reader = Object.freeze({
  readAsArrayBuffer: (piece) => (piece instanceof HeldPiece ? piece.bytes : sync.readAsArrayBuffer(piece)),
});

// A slice's bytes, whichever reader it needs.
export const bytesOf = (piece) => new Uint8Array(reader.readAsArrayBuffer(piece));

// A file the page may send again is known by its card's id and what the browser says of it.
const keyOf = (id, file) => `${id}\n${file.name}\n${file.size}\n${file.lastModified}`;

// The file of a card as this worker reads it: held, where it is small
// enough. A request about many files at once (the stops of a folder) takes
// only those held already (`readNew` false): it reads each file once, and
// reading them all whole first would hold a folder's bytes at once.
export function heldFile(id, file, readNew = true) {
  if (!(file instanceof Blob) || file.size > WHOLE_FILE_BYTES) return file;
  const key = keyOf(id, file);
  let bytes = kept.get(key);
  if (bytes) {
    kept.delete(key);
  } else if (!readNew) {
    return file;
  } else {
    bytes = new Uint8Array(sync.readAsArrayBuffer(file));
    keptBytes += bytes.length;
    for (const [oldest, oldBytes] of kept) {
      if (keptBytes <= KEPT_BYTES) break;
      kept.delete(oldest);
      keptBytes -= oldBytes.length;
    }
  }
  kept.set(key, bytes);
  return new HeldFile(file, bytes);
}

// The card's files go: what is held of them goes too.
export function dropHeld(id) {
  const prefix = `${id}\n`;
  for (const [key, bytes] of kept) {
    if (!key.startsWith(prefix)) continue;
    kept.delete(key);
    keptBytes -= bytes.length;
  }
}
