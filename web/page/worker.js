// The page's worker: runs the suite's own programs (the WebAssembly core)
// on the user's files, which it reads where they lie, and hands each output
// back as a Blob. Outputs arrive piece by piece and are folded into Blobs as
// they come, so that a file of hundreds of megabytes never sits whole in
// memory; the page stays free while a long conversion runs.
'use strict';

const FOLD_BYTES = 32 << 20;       // output pieces are folded into a Blob at this size
const PROGRESS_INTERVAL_MS = 200;

// The datum shifts the core asks for: proj4 behind the core's datum interface,
// EPSG:15484's parameters for the Tokyo datum, a file's own for any other.
const WGS84_A = 6378137;
const WGS84_F = 1 / 298.257223563;
self.trackDatums = {
  converters: new Map(),  // road name → its proj4 converter
  setUp(road, da, df, dx, dy, dz) {
    const source = road === 'tokyo'
      ? '+proj=longlat +ellps=bessel +towgs84=-146.414,507.337,680.507 +no_defs'
      : `+proj=longlat +a=${WGS84_A - da} +rf=${1 / (WGS84_F - df)} +towgs84=${dx},${dy},${dz} +no_defs`;
    try {
      this.converters.set(road, proj4(source, 'EPSG:4326'));
      return true;
    } catch {
      return false;
    }
  },
  // Metres between two positions on the WGS 84 ellipsoid, by GeographicLib's algorithm as the programs' PROJ.
  metres(latitude1, longitude1, latitude2, longitude2) {
    return geodesic.Geodesic.WGS84.Inverse(latitude1, longitude1, latitude2, longitude2, geodesic.Geodesic.DISTANCE).s12;
  },
  shift(road, heap, latitudes, longitudes, count) {
    const converter = this.converters.get(road);
    for (let i = 0; i < count; i++) {
      const moved = converter.forward([heap[longitudes + i], heap[latitudes + i]]);
      heap[longitudes + i] = moved[0];
      heap[latitudes + i] = moved[1];
    }
  },
};

// What a stream has written, where its bytes are not kept: the opening's
// map, which the map reads as it comes.
class Counted {
  constructor() {
    this.size = 0;
  }
  add(view) {
    this.size += view.length;
  }
  blob() {
    return null;
  }
}

// One stream's bytes.
class Collected {
  constructor(type) {
    this.type = type;
    this.parts = [];
    this.pending = [];
    this.pendingBytes = 0;
    this.size = 0;
  }
  add(view) {
    const copy = view.slice();
    this.pending.push(copy);
    this.pendingBytes += copy.length;
    this.size += copy.length;
    if (this.pendingBytes >= FOLD_BYTES) this.fold();
  }
  fold() {
    if (this.pending.length === 0) return;
    this.parts.push(new Blob(this.pending));
    this.pending = [];
    this.pendingBytes = 0;
  }
  blob() {
    this.fold();
    return new Blob(this.parts, { type: this.type });
  }
}

// The page's map of a file as the core writes it (web/core/map_document.h):
// its tracks with some of their points, and its waypoints and routes, a
// line each, behind its kind's letter.
class MapTracks {
  constructor() {
    this.decoder = new TextDecoder('utf-8');
    this.rest = '';
    this.tracks = [];
    this.waypoints = [];
    this.routes = [];
    this.name = '';     // the texts of the waypoint, route point or route whose line follows
    this.comment = '';
  }
  add(view) {
    const text = this.rest + this.decoder.decode(view, { stream: true });
    let start = 0;
    for (let end = text.indexOf('\n', start); end >= 0; end = text.indexOf('\n', start)) {
      this.line(text[start], text.substring(start + 2, text[end - 1] === '\r' ? end - 1 : end));
      start = end + 1;
    }
    this.rest = text.substring(start);
  }
  line(kind, rest) {
    const track = this.tracks[this.tracks.length - 1];
    switch (kind) {
      case 't':
        this.tracks.push({ name: unescapeXml(rest), description: '', segments: [], first: null, last: null, points: 0 });
        return;
      case 'd':
        track.description = unescapeXml(rest);
        return;
      case 's':
        track.segments.push([]);
        return;
      case 'p':
        track.segments[track.segments.length - 1].push(position(rest));
        return;
      case 'h':
        this.thin();
        return;
      case 'e': {
        const [points, first, last] = rest.split(' ');
        Object.assign(track, { points: Number(points), first, last });
        return;
      }
      case 'n':
        this.name = unescapeXml(rest);
        return;
      case 'c':
        this.comment = unescapeXml(rest);
        return;
      case 'w':
      case 'q': {
        const point = { name: this.name, description: this.comment, position: position(rest) };
        if (kind === 'w') this.waypoints.push(point);
        else this.routes[this.routes.length - 1].points.push(point);
        break;
      }
      case 'r':
        this.routes.push({ name: this.name, description: this.comment, points: [] });
        break;
      default:
        return;
    }
    this.name = '';
    this.comment = '';
  }
  // Every second point goes, each segment's first and last stay.
  thin() {
    for (const track of this.tracks) {
      track.segments = track.segments.map((segment) =>
        segment.filter((point, i) => i % 2 === 0 || i === segment.length - 1));
    }
  }
}

// Every track point of a file as the core writes them for tagging photos
// (web/core/map_document.h): each segment's times (ms since 1970 UTC),
// latitudes and longitudes, as the GPX has them.
class TrackPoints {
  constructor() {
    this.decoder = new TextDecoder('utf-8');
    this.rest = '';
    this.segments = [];
  }
  add(view) {
    const text = this.rest + this.decoder.decode(view, { stream: true });
    let start = 0;
    for (let end = text.indexOf('\n', start); end >= 0; end = text.indexOf('\n', start)) {
      if (text[start] === 's') {
        this.segments.push({ times: [], latitudes: [], longitudes: [] });
      } else if (text[start] === 'p') {
        const [, lat, lon, time] = text.substring(start, text[end - 1] === '\r' ? end - 1 : end).split(' ');
        const segment = this.segments[this.segments.length - 1];
        segment.times.push(Date.parse(time));
        segment.latitudes.push(Number(lat));
        segment.longitudes.push(Number(lon));
      }
      start = end + 1;
    }
    this.rest = text.substring(start);
  }
  arrays() {
    return this.segments.map((segment) => ({ times: Float64Array.from(segment.times),
      latitudes: Float64Array.from(segment.latitudes), longitudes: Float64Array.from(segment.longitudes) }));
  }
}

// "LAT LON" as numbers.
function position(text) {
  const [lat, lon] = text.split(' ');
  return [Number(lat), Number(lon)];
}

function unescapeXml(text) {
  return text.replace(/&lt;/g, '<').replace(/&gt;/g, '>').replace(/&quot;/g, '"').replace(/&apos;/g, "'")
    .replace(/&amp;/g, '&');
}

let core = null;
let startError = null;  // why the module could not start, if it could not
let current = null;     // the collectors of the run in hand
let lastProgress = 0;

self.trackCore = {
  write(stream, view) {
    if (current === null) return;
    if (stream === 'out') {
      current.out.add(view);
      if (current.map !== null) current.map.add(view);
      const now = Date.now();
      if (now - lastProgress >= PROGRESS_INTERVAL_MS) {
        lastProgress = now;
        self.postMessage(trackProtocol.progressReply(current.request, current.step, current.out.size));
      }
    } else {
      current.err.add(view);
    }
  },
};

// A module that cannot start (no WebAssembly, too little memory) still
// leaves a worker that answers every request, with the reason.
let ready;
try {
  ready = createTrackCore({ print: () => {}, printErr: () => {} });
} catch (error) {
  ready = Promise.reject(error);
}
ready = ready.then((module) => {
  core = module;
  core.FS.mkdir('/in');
}, (error) => {
  startError = String(error && error.message ? error.message : error);
});

// The media types of gpxtrack's documents, for their downloads.
const MEDIA_TYPES = {
  gpx: 'application/gpx+xml',
  kml: 'application/vnd.google-earth.kml+xml',
  geojson: 'application/geo+json',
  csv: 'text/csv',
  [trackProtocol.tripTable]: 'text/csv',
};

// The flags of web_run for a part of a drive log's run, and for the map in the place of gpxtrack's document.
const PART_FIRST = 1;
const PART_LAST = 2;
const MAP_INSTEAD = 4;
const POINTS_INSTEAD = 8;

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

// Runs a program on a file (or with the file as its standard input) and
// returns its status and its two streams. With a reader (`read`: the map's
// tracks, or every track point), gpxtrack writes the page's own document
// for it in the place of its own, and the reader comes back instead of the
// output's bytes. gpxtrack runs the request's part of a drive log.
function run(request, step, program, args, input, asStandardInput, read = null) {
  return withFile(input, (path) => runOn(path, request, step, program, args, asStandardInput, read));
}

function runOn(path, request, step, program, args, asStandardInput, read) {
  const part = request.part || trackProtocol.wholeFile;
  // Each run says how far it has come at its first write, and then now and then.
  lastProgress = 0;
  current = {
    request,
    step,
    out: read ? new Counted() : new Collected(program === 'gpxtrack' ? MEDIA_TYPES[request.document || 'gpx'] : 'text/plain'),
    err: new Collected('text/plain'),
    map: read ? read.reader : null,
  };
  // gpxtrack takes "--" before the file, so that no file name reads as an
  // option; logtrack takes its one argument as the file whatever it is.
  const fileArguments = asStandardInput ? [] : program === 'gpxtrack' ? ['--', path] : [path];
  const argv = [program, ...args, ...fileArguments];
  const encoded = argv.map((argument) => new TextEncoder().encode(argument));
  const size = encoded.reduce((total, bytes) => total + bytes.length + 1, 0);
  const argumentsPointer = core._malloc(size);
  let at = argumentsPointer;
  for (const bytes of encoded) {
    core.HEAPU8.set(bytes, at);
    core.HEAPU8[at + bytes.length] = 0;
    at += bytes.length + 1;
  }
  const flags = (part.index === 0 ? PART_FIRST : 0) | (part.index === part.count - 1 ? PART_LAST : 0) |
    (read ? read.flag : 0);
  let status;
  try {
    status = core.ccall('web_run', 'number', ['string', 'number', 'number', 'string', 'number', 'number', 'number'],
      [program, argv.length, argumentsPointer, asStandardInput ? path : '', part.firstBlock, part.blockCount, flags]);
  } finally {
    core._free(argumentsPointer);
  }
  const result = { status, out: current.out.blob(), err: current.err.blob(), map: current.map };
  current = null;
  return result;
}

// The file's format by name, as gpxtrack tells it from the first bytes it reads.
function formatOf(file) {
  const firstBytes = core._web_first_bytes_size();
  const bytes = new Uint8Array(new FileReaderSync().readAsArrayBuffer(file.slice(0, firstBytes)));
  const pointer = core._malloc(Math.max(bytes.length, 1));
  core.HEAPU8.set(bytes, pointer);
  const format = core.UTF8ToString(core._web_format_of(pointer, bytes.length));
  core._free(pointer);
  return format;
}

function messageBytes(blob) {
  return new Uint8Array(new FileReaderSync().readAsArrayBuffer(blob));
}

// The core's messages as text. A drive log's messages carry its block
// texts, which are read as the programs read them: CP932 by the core's own
// table where the line is that; a text file's messages carry its name,
// UTF-8. Either way a line that is neither keeps its printable ASCII and
// has U+FFFD for every other byte. Null where the bytes are not all that.
function decodedText(bytes, blockTexts) {
  if (!blockTexts) {
    try {
      return new TextDecoder('utf-8', { fatal: true }).decode(bytes);
    } catch {
      return null;
    }
  }
  const capacity = bytes.length * 3 + 1;
  const pointer = core._malloc(bytes.length + capacity);
  core.HEAPU8.set(bytes, pointer);
  const length = core._web_cp932_to_utf8(pointer, bytes.length, pointer + bytes.length, capacity);
  const text = length >= 0
    ? new TextDecoder('utf-8').decode(core.HEAPU8.subarray(pointer + bytes.length, pointer + bytes.length + length))
    : null;
  core._free(pointer);
  return text;
}

function lineText(bytes, blockTexts) {
  return decodedText(bytes, blockTexts) ??
    Array.from(bytes, (b) => (b >= 0x20 && b < 0x7f ? String.fromCharCode(b) : '\uFFFD')).join('');
}

// The core's block texts are converted in its own memory: at most this many bytes at once.
const WHOLE_CP932_BYTES = 4 << 20;

// The messages line by line, each CR LF kept as it is. Nearly always the
// whole text is UTF-8 (or CP932) and is read at once, as its lines would be:
// a million warnings are read in a moment, not a line at a time.
function messageText(blob, blockTexts) {
  const bytes = messageBytes(blob);
  if (!blockTexts || bytes.length <= WHOLE_CP932_BYTES) {
    const whole = decodedText(bytes, blockTexts);
    if (whole !== null) return whole;
  }
  const lines = [];
  let start = 0;
  while (start < bytes.length) {
    let end = bytes.indexOf(10, start);
    if (end < 0) end = bytes.length;
    const lineEnd = end > start && bytes[end - 1] === 13 ? end - 1 : end;
    lines.push(lineText(bytes.subarray(start, lineEnd), blockTexts), lineEnd < end ? '\r' : '',
      end < bytes.length ? '\n' : '');
    start = end + 1;
  }
  return lines.join('');
}

// A text's first lines as the page shows them, how many lines it has, the
// whole text and the bytes it was read from.
function messagesOf(text, bytes) {
  let lines = 0;
  let headEnd = text.length;
  for (let at = text.indexOf('\n'); at >= 0; at = text.indexOf('\n', at + 1)) {
    if (++lines === trackProtocol.messageLinesShown) headEnd = at + 1;
  }
  if (text.length > 0 && !text.endsWith('\n')) lines++;
  return { messagesHead: text.substring(0, headEnd), messageLines: lines,
    messages: new Blob([text], { type: 'text/plain;charset=utf-8' }), messageBytes: bytes };
}

// logtrack's output for a drive log, kept for the filters until its card goes.
const trackTexts = new Map();

function open(request) {
  const file = request.file;
  const format = formatOf(file);
  // The zone is for text files: a drive log's records carry UTC.
  const zoneApplies = format !== 'drive log' && Boolean(request.zone);
  const zone = zoneApplies ? [`--time-zone=${request.zone}`] : [];
  const started = performance.now();
  const gpx = run(request, 'map', 'gpxtrack', zone, { name: file.name, blob: file }, false,
    { reader: new MapTracks(), flag: MAP_INSTEAD });
  const seconds = (performance.now() - started) / 1000;
  return trackProtocol.reply(trackProtocol.replies.opened, request, {
    format,
    zone: zoneApplies ? request.zone : '',
    status: gpx.status,
    ...messagesOf(messageText(gpx.err, format === 'drive log'), gpx.err),
    tracks: gpx.map.tracks,
    waypoints: gpx.map.waypoints,
    routes: gpx.map.routes,
    seconds,
  });
}

// Another program's output for the file: logtrack's track text of a drive
// log, or a filter's output of the track text (logtrack's, or the file itself).
function output(request) {
  const file = request.file;
  const format = formatOf(file);
  const input = { name: file.name, blob: file };
  // Only logtrack's messages name the drive log's blocks; the filters read the text on their input.
  const answer = (result) => trackProtocol.reply(trackProtocol.replies.output, request,
    { status: result.status, out: result.out, err: messageText(result.err, request.program === 'logtrack') });
  if (request.program === trackProtocol.openProgram) {
    // gpxtrack's documents, from the file itself as the opening reads it.
    const trips = request.document === trackProtocol.tripTable;
    if (!trips && request.document !== '' && !trackProtocol.documentFormats.includes(request.document)) {
      throw new Error(`no document '${request.document}'`);
    }
    const zoneApplies = format !== 'drive log' && Boolean(request.zone);
    const args = [trips ? '--summary' : `--format=${request.document || 'gpx'}`,
      ...(zoneApplies ? [`--time-zone=${request.zone}`] : [])];
    return trackProtocol.reply(trackProtocol.replies.output, request, (() => {
      const step = trips ? 'trips' : (request.document || 'gpx').toUpperCase();
      const result = run(request, step, 'gpxtrack', args, input, false, false);
      return { status: result.status, out: result.out, err: messageText(result.err, format === 'drive log') };
    })());
  }
  if (request.program === 'logtrack') {
    const log = run(request, 'track text', 'logtrack', [], input, false, false);
    trackTexts.set(request.id, log.out);
    return answer(log);
  }
  let text = input;
  if (format === 'drive log') {
    if (!trackTexts.has(request.id)) {
      trackTexts.set(request.id, run(request, 'track text', 'logtrack', [], input, false, false).out);
    }
    text = { name: 'track.txt', blob: trackTexts.get(request.id) };
  }
  return answer(run(request, request.program, request.program, [], text, true, false));
}

// How the file's conversion is cut for `request.most` workers: a drive log at
// its blocks, as evenly as their sizes allow; any other file not at all.
function parts(request) {
  const file = request.file;
  const format = formatOf(file);
  let firstBlocks = [0];
  if (format === 'drive log' && request.most > 1) {
    firstBlocks = withFile({ name: file.name, blob: file }, (path) => {
      const pointer = core._malloc(request.most * 4);
      try {
        const count = core.ccall('web_drive_log_parts', 'number', ['string', 'number', 'number'],
          [path, request.most, pointer]);
        return Array.from(core.HEAP32.subarray(pointer / 4, pointer / 4 + count));
      } finally {
        core._free(pointer);
      }
    });
  }
  return trackProtocol.reply(trackProtocol.replies.parts, request, { format, firstBlocks });
}

// Every track point of the file, in the zone of its card, for tagging photos.
function points(request) {
  const file = request.file;
  const format = formatOf(file);
  const zone = format !== 'drive log' && request.zone ? [`--time-zone=${request.zone}`] : [];
  const reader = new TrackPoints();
  const result = run(request, 'points', 'gpxtrack', zone, { name: file.name, blob: file }, false,
    { reader, flag: POINTS_INSTEAD });
  return trackProtocol.reply(trackProtocol.replies.points, request, { status: result.status, segments: reader.arrays() });
}

function forget(request) {
  trackTexts.delete(request.id);
  return trackProtocol.reply(trackProtocol.replies.forgotten, request, { kept: trackTexts.size });
}

const handlers = {
  [trackProtocol.requests.open]: open,
  [trackProtocol.requests.output]: output,
  [trackProtocol.requests.forget]: forget,
  [trackProtocol.requests.parts]: parts,
  [trackProtocol.requests.points]: points,
};

self.onmessage = async (event) => {
  const request = event.data;
  await ready;
  if (startError !== null) {
    self.postMessage(trackProtocol.failedReply(request, 'start', `the converter could not start: ${startError}`));
    return;
  }
  try {
    self.postMessage(handlers[request.kind](request));
  } catch (error) {
    // The core itself failed (out of memory, a bug): the page says so and goes on.
    current = null;
    self.postMessage(trackProtocol.failedReply(request, 'core', String(error && error.message ? error.message : error)));
  }
};
