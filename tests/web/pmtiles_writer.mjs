// A PMTiles (version 3) writer of our own, for the browser test's map file:
// the 127-byte header, one root directory of varint-encoded entries (no leaf
// directories, no compression of the directory), the JSON metadata given, and
// the tiles one after another in the order of their tile ids. And a vector tile
// of one layer whose one polygon covers the whole tile.
//   writePmtiles([{ z, x, y, data }], { tileType, metadata }) -> Buffer
//   wholeTilePolygon(layerName) -> Buffer (a Mapbox Vector Tile)

// The header's size, and where the root directory must end (a reader takes the first 16 KiB at once).
const HEADER_BYTES = 127;
const FIRST_READ_BYTES = 16384;
const VERSION = 3;
// Compression codes: 1 is none.
const COMPRESSION_NONE = 1;
export const TILE_TYPE = { mvt: 1, png: 2, jpeg: 3, webp: 4, avif: 5 };
// Positions are stored as degrees times ten million.
const E7 = 1e7;

// The tile id: the tiles of all lower zooms, then the tile's place along the Hilbert curve over its zoom's square.
export function tileId(z, x, y) {
  let before = 0;
  for (let level = 0; level < z; level++) before += 4 ** level;
  const n = 2 ** z;
  let d = 0;
  let [px, py] = [x, y];
  for (let s = n / 2; s >= 1; s /= 2) {
    const rx = (px & s) > 0 ? 1 : 0;
    const ry = (py & s) > 0 ? 1 : 0;
    d += s * s * ((3 * rx) ^ ry);
    // Rotate the quadrant so that the curve inside it runs the right way.
    if (ry === 0) {
      if (rx === 1) {
        px = s - 1 - px;
        py = s - 1 - py;
      }
      [px, py] = [py, px];
    }
  }
  return before + d;
}

// Unsigned LEB128, as the directory's numbers are written.
function varint(value, out) {
  let rest = value;
  while (rest >= 0x80) {
    out.push((rest % 0x80) | 0x80);
    rest = Math.floor(rest / 0x80);
  }
  out.push(rest);
}

// The directory: the entries' count, then column by column their id steps, run lengths, lengths and offsets (each
// offset written as offset + 1, or 0 where the tile follows the one before it).
function directory(entries) {
  const out = [];
  varint(entries.length, out);
  let lastId = 0;
  for (const entry of entries) {
    varint(entry.id - lastId, out);
    lastId = entry.id;
  }
  for (const entry of entries) varint(entry.runLength, out);
  for (const entry of entries) varint(entry.length, out);
  entries.forEach((entry, i) => {
    const follows = i > 0 && entry.offset === entries[i - 1].offset + entries[i - 1].length;
    varint(follows ? 0 : entry.offset + 1, out);
  });
  return Buffer.from(out);
}

// Longitude and latitude of a tile corner in Web Mercator.
function lonOf(x, z) {
  return (x / 2 ** z) * 360 - 180;
}
function latOf(y, z) {
  return (Math.atan(Math.sinh(Math.PI * (1 - (2 * y) / 2 ** z))) * 180) / Math.PI;
}

export function writePmtiles(tiles, { tileType = TILE_TYPE.png, metadata: json = {} } = {}) {
  const sorted = tiles.map((tile) => ({ ...tile, id: tileId(tile.z, tile.x, tile.y) })).sort((a, b) => a.id - b.id);
  let offset = 0;
  const entries = sorted.map((tile) => {
    const entry = { id: tile.id, runLength: 1, length: tile.data.length, offset };
    offset += tile.data.length;
    return entry;
  });
  const root = directory(entries);
  if (HEADER_BYTES + root.length > FIRST_READ_BYTES) throw new Error('too many tiles for a root directory alone');
  const metadata = Buffer.from(JSON.stringify(json));
  const data = Buffer.concat(sorted.map((tile) => tile.data));
  const rootOffset = HEADER_BYTES;
  const metadataOffset = rootOffset + root.length;
  const dataOffset = metadataOffset + metadata.length;
  const zooms = sorted.map((tile) => tile.z);
  const minZoom = Math.min(...zooms);
  const maxZoom = Math.max(...zooms);
  // The bounds: the lowest zoom's tiles hold every other's area.
  const lowest = sorted.filter((tile) => tile.z === minZoom);
  const west = lonOf(Math.min(...lowest.map((t) => t.x)), minZoom);
  const east = lonOf(Math.max(...lowest.map((t) => t.x)) + 1, minZoom);
  const north = latOf(Math.min(...lowest.map((t) => t.y)), minZoom);
  const south = latOf(Math.max(...lowest.map((t) => t.y)) + 1, minZoom);

  const header = Buffer.alloc(HEADER_BYTES);
  header.write('PMTiles', 0, 'latin1'); // 7 bytes: the magic
  header.writeUInt8(VERSION, 7);
  const u64 = (value, at) => header.writeBigUInt64LE(BigInt(value), at);
  u64(rootOffset, 8);
  u64(root.length, 16);
  u64(metadataOffset, 24);
  u64(metadata.length, 32);
  u64(0, 40); // no leaf directories: offset
  u64(0, 48); // and length
  u64(dataOffset, 56);
  u64(data.length, 64);
  u64(sorted.length, 72); // addressed tiles
  u64(entries.length, 80); // tile entries
  u64(sorted.length, 88); // tile contents
  header.writeUInt8(1, 96); // clustered: the tiles lie in tile-id order
  header.writeUInt8(COMPRESSION_NONE, 97); // the directory and metadata
  header.writeUInt8(COMPRESSION_NONE, 98); // the tiles
  header.writeUInt8(tileType, 99);
  header.writeUInt8(minZoom, 100);
  header.writeUInt8(maxZoom, 101);
  const e7 = (degrees, at) => header.writeInt32LE(Math.round(degrees * E7), at);
  e7(west, 102);
  e7(south, 106);
  e7(east, 110);
  e7(north, 114);
  header.writeUInt8(minZoom, 118); // the centre's zoom
  e7((west + east) / 2, 119);
  e7((south + north) / 2, 123);
  return Buffer.concat([header, root, metadata, data]);
}

// The tiles of zoom z that cover a box of longitudes and latitudes.
export function tilesCovering(z, { west, south, east, north }) {
  const n = 2 ** z;
  const column = (lon) => Math.min(n - 1, Math.floor(((lon + 180) / 360) * n));
  const row = (lat) => {
    const r = (lat * Math.PI) / 180;
    return Math.min(n - 1, Math.floor(((1 - Math.log(Math.tan(r) + 1 / Math.cos(r)) / Math.PI) / 2) * n));
  };
  const tiles = [];
  for (let x = column(west); x <= column(east); x++) {
    for (let y = row(north); y <= row(south); y++) tiles.push({ z, x, y });
  }
  return tiles;
}

// Protocol buffers, as far as a vector tile needs them: varints, and fields of a varint or of bytes.
const WIRE_VARINT = 0;
const WIRE_BYTES = 2;
function varintField(field, value) {
  const out = [];
  varint(field * 8 + WIRE_VARINT, out);
  varint(value, out);
  return Buffer.from(out);
}
function bytesField(field, bytes) {
  const out = [];
  varint(field * 8 + WIRE_BYTES, out);
  varint(bytes.length, out);
  return Buffer.concat([Buffer.from(out), bytes]);
}
function packed(values) {
  const out = [];
  for (const value of values) varint(value, out);
  return Buffer.from(out);
}

// A vector tile's extent, the units across it, and how far past its edges the polygon reaches.
const EXTENT = 4096;
const BUFFER = 64;
const POLYGON = 3;
const VECTOR_TILE_VERSION = 2;
// Geometry commands: the command in the low three bits, the count above.
const command = (id, count) => (count << 3) | id;
const MOVE_TO = 1;
const LINE_TO = 2;
const CLOSE_PATH = 7;
const zigzag = (n) => (n << 1) ^ (n >> 31);

export function wholeTilePolygon(layerName) {
  // Clockwise with y down, as an outer ring must be: right along the top, down, left along the bottom.
  const low = -BUFFER;
  const high = EXTENT + BUFFER;
  const geometry = [command(MOVE_TO, 1), zigzag(low), zigzag(low), command(LINE_TO, 3), zigzag(high - low), zigzag(0),
    zigzag(0), zigzag(high - low), zigzag(low - high), zigzag(0), command(CLOSE_PATH, 1)];
  const feature = Buffer.concat([varintField(3, POLYGON), bytesField(4, packed(geometry))]);
  const layer = Buffer.concat([varintField(15, VECTOR_TILE_VERSION), bytesField(1, Buffer.from(layerName)),
    bytesField(2, feature), varintField(5, EXTENT)]);
  return bytesField(3, layer);
}
