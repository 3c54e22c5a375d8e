// The suite's programs in WebAssembly (web/core/web_entry.cpp). Every use of
// the core has an exported function of its own, bound here by name and
// nowhere else: a program's whole run, a part of gpxtrack's run, gpxtrack's
// map or points for the page, the parts plan of a drive log, a file's
// format and the zones that apply to it, the CP932 table.
import createTrackCore from 'track-core';  // build/web/web/track_core.js (web/bundle.mjs)
import { datums } from './datums.js';
import { bytesOf, reader } from './held_files.js';

let core = null;
let bound = null;
let writing = null;  // where the run in hand's two streams go: (stream name, bytes) => …

function bind(module) {
  const call = (name, result, params) => module.cwrap(name, result, params);
  const part = ['number', 'number', 'number', 'number', 'number', 'number'];
  return {
    convert: call('web_convert', 'number', ['string', 'number', 'number', 'string']),
    convertPart: call('web_convert_part', 'number', part),
    convertForMap: call('web_convert_for_map', 'number', part),
    convertForPoints: call('web_convert_for_points', 'number', ['number', 'number']),
    driveLogParts: call('web_drive_log_parts', 'number', ['string', 'number', 'number']),
    textParts: call('web_text_parts', 'number', ['string', 'number', 'number']),
    textCutSize: call('web_text_cut_size', 'number', []),
    textCarrySize: call('web_text_carry_size', 'number', []),
    textGuess: call('web_text_guess', 'number', ['number', 'number', 'number', 'number']),
    convertTextPartBeside: call('web_convert_text_part_beside', 'number', part),
    convertTextMapPartBeside: call('web_convert_text_map_part_beside', 'number', part),
    textCarryAfter: call('web_text_carry_after', 'number', ['number', 'number', 'number', 'number']),
    firstBytesSize: call('web_first_bytes_size', 'number', []),
    contentOf: call('web_content_of', 'string', ['string', 'number']),
    formatOf: call('web_format_of', 'string', ['number', 'number']),
    cp932ToUtf8: call('web_cp932_to_utf8', 'number', ['number', 'number', 'number', 'number']),
    zoneApplies: call('web_zone_applies', 'number', ['string']),
    defaultZoneSeconds: call('web_default_zone_seconds', 'number', ['string']),
  };
}

// The core started: null, or why it could not start (no WebAssembly, too
// little memory), so that the worker still answers every request with the reason.
export const started = (async () => {
  try {
    core = await createTrackCore({ print: () => {}, printErr: () => {}, trackDatums: datums,
      trackOutput: { write: (stream, view) => { if (writing !== null) writing(stream, view); } } });
    core.FS.mkdir('/in');
    // The core's reads of a held file are copies from the worker's memory (held_files.js).
    core.WORKERFS.reader = reader;
    bound = bind(core);
    return null;
  } catch (error) {
    return String(error && error.message ? error.message : error);
  }
})();

// The file in the worker's file system while `use` runs on its bare name: a
// program runs in the file's folder, as from a shell in that folder, so that
// its messages name the file as the user does.
function withFile(input, use) {
  core.FS.mount(core.WORKERFS, { blobs: [{ name: input.name, data: input.blob }] }, '/in');
  core.FS.chdir('/in');
  try {
    return use(input.name);
  } finally {
    core.FS.chdir('/');
    core.FS.unmount('/in');
  }
}

// Several files in the worker's file system while `use` runs on their paths,
// in the order given: each by its bare name, as in one folder, but for a name
// an earlier file took, which goes into a folder numbered by its place
// ("2/day.nyp", a folder no file's name is), so that no file hides another.
// A name is the browser's File name, which holds no "/".
function withFiles(inputs, use) {
  const names = new Set(inputs.map((input) => input.name));
  const taken = new Set();
  const paths = inputs.map((input, i) => {
    let folder = String(i);
    while (names.has(folder)) folder += '_';
    const path = taken.has(input.name) ? `${folder}/${input.name}` : input.name;
    taken.add(path);
    return path;
  });
  core.FS.mount(core.WORKERFS, { blobs: inputs.map((input, i) => ({ name: paths[i], data: input.blob })) }, '/in');
  core.FS.chdir('/in');
  try {
    return use(paths);
  } finally {
    core.FS.chdir('/');
    core.FS.unmount('/in');
  }
}

// `use` with the arguments in the core's memory, each ended by a zero byte,
// so that no argument can be split or joined.
function withArguments(argv, use) {
  const encoded = argv.map((argument) => new TextEncoder().encode(argument));
  const size = encoded.reduce((total, bytes) => total + bytes.length + 1, 0);
  const pointer = core._malloc(size);
  let at = pointer;
  for (const bytes of encoded) {
    core.HEAPU8.set(bytes, at);
    core.HEAPU8[at + bytes.length] = 0;
    at += bytes.length + 1;
  }
  try {
    return use(argv.length, pointer);
  } finally {
    core._free(pointer);
  }
}

// A run on `input` ({ name, blob }): its two streams go to `write` as the
// program writes them, and its exit status comes back.
function running(write, run) {
  writing = write;
  try {
    return run();
  } finally {
    writing = null;
  }
}

// gpxtrack takes "--" before the file, so that no file name reads as an option.
const gpxtrackArguments = (args, path) => ['gpxtrack', ...args, '--', path];

// A program's whole run: logtrack on the file, or a filter with the file as its standard input.
export function convert(program, args, input, asStandardInput, write) {
  return withFile(input, (path) => {
    const argv = asStandardInput ? [program, ...args] : program === 'gpxtrack' ? gpxtrackArguments(args, path)
      : [program, ...args, path];
    return running(write, () => withArguments(argv, (count, pointer) =>
      bound.convert(program, count, pointer, asStandardInput ? path : '')));
  });
}

// gpxtrack's whole run on several files at once (its stops table, which runs across them).
export function convertFiles(args, inputs, write) {
  return withFiles(inputs, (paths) => {
    const argv = ['gpxtrack', ...args, '--', ...paths];
    return running(write, () => withArguments(argv, (count, pointer) => bound.convert('gpxtrack', count, pointer, '')));
  });
}

function gpxtrackPart(convertIt, args, input, part, write) {
  return withFile(input, (path) => running(write, () => withArguments(gpxtrackArguments(args, path),
    (count, pointer) => convertIt(count, pointer, part.firstBlock, part.blockCount, part.index, part.count))));
}

// gpxtrack's document or trip table of the part of the file (protocol.js's part).
export function convertPart(args, input, part, write) {
  return gpxtrackPart(bound.convertPart, args, input, part, write);
}

// The page's map of the part (web/core/map_document.h) in the place of gpxtrack's document.
export function convertForMap(args, input, part, write) {
  return gpxtrackPart(bound.convertForMap, args, input, part, write);
}

// Every track point of the whole file, for tagging photos, in the place of the document.
export function convertForPoints(args, input, write) {
  return withFile(input, (path) => running(write, () => withArguments(gpxtrackArguments(args, path),
    (count, pointer) => bound.convertForPoints(count, pointer))));
}

// The first block of each part of a drive log cut for at most `most` workers.
export function driveLogParts(input, most) {
  const bytes = Int32Array.BYTES_PER_ELEMENT;
  return withFile(input, (path) => {
    const pointer = core._malloc(most * bytes);
    try {
      const count = bound.driveLogParts(path, most, pointer);
      return Array.from(core.HEAP32.subarray(pointer / bytes, pointer / bytes + count));
    } finally {
      core._free(pointer);
    }
  });
}

// `use` with each of `arrays` in the core's memory (a pointer each, in their
// order), and `size` bytes more for the answer, copied out where `use` says.
function withBytes(arrays, size, use) {
  const total = arrays.reduce((sum, bytes) => sum + bytes.length, 0) + size;
  const pointer = core._malloc(Math.max(total, 1));
  try {
    const pointers = [];
    let at = pointer;
    for (const bytes of arrays) {
      core.HEAPU8.set(bytes, at);
      pointers.push(at);
      at += bytes.length;
    }
    return use(pointers, at, (length) => core.HEAPU8.slice(at, at + length));
  } finally {
    core._free(pointer);
  }
}

// A text file's plan of at most `most` parts side by side (gpxtrack's text
// parts): the cuts' bytes as the core wrote them, and how many parts; one
// part, the whole, where the file cannot be cut.
export function textParts(input, most) {
  return withFile(input, (path) => withBytes([], most * bound.textCutSize(), (_none, room, copy) => {
    const count = bound.textParts(path, most, room);
    return { count, cuts: copy(count * bound.textCutSize()) };
  }));
}

// Part `index` of a text file's `count` parts of the plan `cuts`, run side
// by side with the others, on the carry `carry` (null: the one the core
// guesses for it), or the closing part (index = count) on the carry of the
// last part: its exit status, the carry it ran on and the one it gave out.
// With `forMap`, the page's map of the part's lines in the place of the document.
export function convertTextPart(args, input, cuts, index, count, carry, write, forMap = false) {
  const size = bound.textCarrySize();
  return withFile(input, (path) => running(write, () => withArguments(gpxtrackArguments(args, path),
    (argc, argv) => withBytes([cuts], size, ([plan], room, copy) => {
      if (carry) core.HEAPU8.set(carry, room);
      else if (index > 0 && !bound.textGuess(plan, index, count, room)) throw new Error(`no part ${index} of ${count}`);
      const ranOn = copy(size);
      const status = (forMap ? bound.convertTextMapPartBeside : bound.convertTextPartBeside)(argc, argv, plan, index,
        count, room);
      return { status, ranOn, carry: copy(size) };
    }))));
}

// The carry a part gives out on `actual`, the carry the part before gave out,
// where its run on `ranOn`, which gave out `gaveOut`, wrote the same bytes;
// null where it did not, and the part is to run again on `actual`.
export function carryAfter(ranOn, actual, gaveOut) {
  const size = bound.textCarrySize();
  return withBytes([ranOn, actual, gaveOut], size, ([guessed, real, out], room, copy) =>
    (bound.textCarryAfter(guessed, real, out, room) ? copy(size) : null));
}

// The file's format by name, as gpxtrack tells it from the first bytes it reads.
export function formatOf(file) {
  const bytes = bytesOf(file.slice(0, bound.firstBytesSize()));
  const pointer = core._malloc(Math.max(bytes.length, 1));
  core.HEAPU8.set(bytes, pointer);
  const format = bound.formatOf(pointer, bytes.length);
  core._free(pointer);
  return format;
}

// What a file taken for a drive log holds, as the walk finds it: its kind
// by name ("empty", "no drive log", "cut short", "drive log"), its bytes and
// the bytes its blocks need (0: not known).
export function contentOf(input) {
  const bytes = Float64Array.BYTES_PER_ELEMENT;
  return withFile(input, (path) => {
    const pointer = core._malloc(2 * bytes);
    try {
      const kind = bound.contentOf(path, pointer);
      const [fileBytes, neededBytes] = core.HEAPF64.subarray(pointer / bytes, pointer / bytes + 2);
      return { kind, fileBytes, neededBytes };
    } finally {
      core._free(pointer);
    }
  });
}

// The bytes of the core's memory, which grows as runs need it and never shrinks.
export const memoryBytes = () => (core ? core.HEAPU8.length : 0);

// Whether a zone applies to a file of the format (not to a drive log, whose records carry UTC).
export const zoneApplies = (format) => bound.zoneApplies(format) !== 0;

// The zone a file of the format is read in when none is given, in seconds east of UTC.
export const defaultZoneSeconds = (format) => bound.defaultZoneSeconds(format);

// Block texts' bytes as UTF-8 text by the core's own CP932 table, as the
// programs read them; null where the bytes are not CP932.
export function cp932Text(bytes) {
  const capacity = bytes.length * 3 + 1;
  const pointer = core._malloc(bytes.length + capacity);
  core.HEAPU8.set(bytes, pointer);
  const length = bound.cp932ToUtf8(pointer, bytes.length, pointer + bytes.length, capacity);
  const text = length >= 0
    ? new TextDecoder('utf-8').decode(core.HEAPU8.subarray(pointer + bytes.length, pointer + bytes.length + length))
    : null;
  core._free(pointer);
  return text;
}
