// The pixels of a PNG as the browser's screenshots write it (8 bits a
// sample, RGB or RGBA, not interlaced): enough to count the colours of a map.
//   readPng(buffer) -> { width, height, rgba: Uint8Array }
import zlib from 'node:zlib';

const SIGNATURE_BYTES = 8;
const CHANNELS = { 2: 3, 6: 4 }; // samples per pixel, by colour type: RGB, RGBA

// Undoes a row's filter (none, sub, up, average, Paeth) in place, given the row above.
function unfilter(kind, row, above, step) {
  for (let i = 0; i < row.length; i++) {
    const left = i >= step ? row[i - step] : 0;
    const up = above[i];
    const corner = i >= step ? above[i - step] : 0;
    let add = 0;
    if (kind === 1) add = left;
    else if (kind === 2) add = up;
    else if (kind === 3) add = (left + up) >> 1;
    else if (kind === 4) {
      const p = left + up - corner;
      const [pa, pb, pc] = [Math.abs(p - left), Math.abs(p - up), Math.abs(p - corner)];
      add = pa <= pb && pa <= pc ? left : pb <= pc ? up : corner;
    } else if (kind !== 0) throw new Error(`PNG row filter ${kind}`);
    row[i] = (row[i] + add) & 0xff;
  }
}

export function readPng(buffer) {
  let at = SIGNATURE_BYTES;
  let width = 0;
  let height = 0;
  let channels = 0;
  const compressed = [];
  while (at < buffer.length) {
    const length = buffer.readUInt32BE(at);
    const type = buffer.toString('latin1', at + 4, at + 8);
    const body = buffer.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      channels = CHANNELS[body[9]];
      if (body[8] !== 8 || !channels || body[12] !== 0) throw new Error('not an 8-bit RGB(A) PNG without interlace');
    } else if (type === 'IDAT') compressed.push(body);
    else if (type === 'IEND') break;
    at += 12 + length;
  }
  const data = zlib.inflateSync(Buffer.concat(compressed));
  const stride = width * channels;
  const rgba = new Uint8Array(width * height * 4);
  let above = new Uint8Array(stride);
  for (let y = 0; y < height; y++) {
    const start = y * (stride + 1);
    const row = Uint8Array.from(data.subarray(start + 1, start + 1 + stride));
    unfilter(data[start], row, above, channels);
    for (let x = 0; x < width; x++) {
      for (let c = 0; c < 4; c++) rgba[(y * width + x) * 4 + c] = c < channels ? row[x * channels + c] : 0xff;
    }
    above = row;
  }
  return { width, height, rgba };
}

// The share of a picture's pixels within a few levels of a colour ('#rrggbb').
export function shareOf(picture, colour, tolerance = 3) {
  const want = [1, 3, 5].map((i) => parseInt(colour.slice(i, i + 2), 16));
  let count = 0;
  const pixels = picture.width * picture.height;
  for (let p = 0; p < pixels; p++) {
    if (want.every((value, c) => Math.abs(picture.rgba[p * 4 + c] - value) <= tolerance)) count++;
  }
  return count / pixels;
}
