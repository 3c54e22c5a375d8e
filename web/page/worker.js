// The page's worker: runs the suite's own programs (the WebAssembly core)
// on the user's files, which it reads where they lie, and hands each output
// back as a Blob. Outputs arrive piece by piece and are folded into Blobs as
// they come, so that a file of hundreds of megabytes never sits whole in
// memory; the page stays free while a long conversion runs.
/* global proj4, createTrackCore, FileReaderSync */
'use strict';

const FOLD_BYTES = 32 << 20;       // output pieces are folded into a Blob at this size
const PROGRESS_INTERVAL_MS = 200;
const MAP_POINT_LIMIT = 200000;    // the map draws at most about this many points of a file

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
    } catch (error) {
      return false;
    }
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

// The tracks, segments and times of a GPX document as it is written, for the
// map: every point while there are few, every second one (then fourth …)
// once the file has many.
class MapTracks {
  constructor() {
    this.decoder = new TextDecoder('utf-8');
    this.rest = '';
    this.tracks = [];
    this.stride = 1;
    this.seen = 0;
    this.kept = 0;
    this.inName = false;
  }
  add(view) {
    const text = this.rest + this.decoder.decode(view, { stream: true });
    let start = 0;
    for (let end = text.indexOf('\n', start); end >= 0; end = text.indexOf('\n', start)) {
      this.line(text.substring(start, end));
      start = end + 1;
    }
    this.rest = text.substring(start);
  }
  line(line) {
    const trimmed = line.trim();
    if (trimmed.startsWith('<trkpt ')) {
      const track = this.tracks[this.tracks.length - 1];
      const segment = track.segments[track.segments.length - 1];
      const time = trimmed.substring(trimmed.indexOf('<time>') + 6, trimmed.indexOf('</time>'));
      if (track.first === null) track.first = time;
      track.last = time;
      track.points++;
      if (this.seen++ % this.stride !== 0 && segment.length > 0) return;
      const lat = parseFloat(trimmed.substring(12));
      const lon = parseFloat(trimmed.substring(trimmed.indexOf('lon="') + 5));
      segment.push([lat, lon]);
      if (++this.kept > MAP_POINT_LIMIT) this.thin();
    } else if (trimmed === '<trk>') {
      this.tracks.push({ name: '', description: '', segments: [], first: null, last: null, points: 0 });
    } else if (trimmed === '<trkseg>') {
      this.tracks[this.tracks.length - 1].segments.push([]);
    } else if (trimmed.startsWith('<name>')) {
      this.tracks[this.tracks.length - 1].name = unescapeXml(trimmed.slice(6, -7));
    } else if (trimmed.startsWith('<desc>')) {
      this.tracks[this.tracks.length - 1].description = unescapeXml(trimmed.slice(6, -7));
    }
  }
  // Every second point goes, each segment's first and last stay.
  thin() {
    this.stride *= 2;
    this.kept = 0;
    for (const track of this.tracks) {
      for (let s = 0; s < track.segments.length; s++) {
        const segment = track.segments[s];
        const thinned = segment.filter((point, i) => i % 2 === 0 || i === segment.length - 1);
        track.segments[s] = thinned;
        this.kept += thinned.length;
      }
    }
  }
}

function unescapeXml(text) {
  return text.replace(/&lt;/g, '<').replace(/&gt;/g, '>').replace(/&quot;/g, '"').replace(/&apos;/g, "'")
    .replace(/&amp;/g, '&');
}

let core = null;
let current = null;  // the collectors of the run in hand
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
        self.postMessage({ type: 'progress', id: current.id, written: current.out.size, step: current.step });
      }
    } else {
      current.err.add(view);
    }
  },
};

const ready = createTrackCore({
  print: () => {},
  printErr: () => {},
}).then((module) => {
  core = module;
  core.FS.mkdir('/in');
});

// Runs a program on a file (or with the file as its standard input) and
// returns its status and its two streams.
function run(id, step, program, args, input, asStandardInput, mapped) {
  // The program runs in the file's folder and is given its bare name, as
  // from a shell in that folder: its messages name the file as the user does.
  core.FS.mount(core.WORKERFS, { blobs: [{ name: input.name, data: input.blob }] }, '/in');
  core.FS.chdir('/in');
  const path = input.name;
  current = {
    id,
    step,
    out: new Collected(program === 'gpxtrack' ? 'application/gpx+xml' : 'text/plain'),
    err: new Collected('text/plain'),
    map: mapped ? new MapTracks() : null,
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
  let status;
  try {
    status = core.ccall('web_run', 'number', ['string', 'number', 'number', 'string'],
      [program, argv.length, argumentsPointer, asStandardInput ? path : '']);
  } finally {
    core._free(argumentsPointer);
    core.FS.chdir('/');
    core.FS.unmount('/in');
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

// Block texts in messages are the drive log's own bytes, Shift_JIS in the
// navigation software; file names are UTF-8.
function messageText(blob) {
  const bytes = messageBytes(blob);
  try {
    return new TextDecoder('utf-8', { fatal: true }).decode(bytes);
  } catch (error) {
    return new TextDecoder('shift_jis').decode(bytes);
  }
}

const trackTexts = new Map();  // logtrack's output for a drive log, kept for the filters

function open(message) {
  const file = message.file;
  const format = formatOf(file);
  const zone = format !== 'drive log' && message.zone ? [`--time-zone=${message.zone}`] : [];
  const started = performance.now();
  const gpx = run(message.id, 'GPX', 'gpxtrack', zone, { name: file.name, blob: file }, false, true);
  const seconds = (performance.now() - started) / 1000;
  return {
    type: 'opened',
    id: message.id,
    format,
    status: gpx.status,
    summary: messageText(gpx.err),
    summaryBytes: messageBytes(gpx.err),
    gpx: gpx.out,
    tracks: gpx.map.tracks,
    seconds,
  };
}

// Another program's output for the file: logtrack's track text of a drive
// log, or a filter's output of the track text (logtrack's, or the file itself).
function download(message) {
  const file = message.file;
  const format = formatOf(file);
  const input = { name: file.name, blob: file };
  if (message.program === 'logtrack') {
    const log = run(message.id, 'track text', 'logtrack', [], input, false, false);
    trackTexts.set(message.id, log.out);
    return { type: 'downloaded', id: message.id, program: message.program, status: log.status, out: log.out,
      err: messageText(log.err) };
  }
  let text = input;
  if (format === 'drive log') {
    if (!trackTexts.has(message.id)) {
      trackTexts.set(message.id, run(message.id, 'track text', 'logtrack', [], input, false, false).out);
    }
    text = { name: 'track.txt', blob: trackTexts.get(message.id) };
  }
  const result = run(message.id, message.program, message.program, [], text, true, false);
  return { type: 'downloaded', id: message.id, program: message.program, status: result.status, out: result.out,
    err: messageText(result.err) };
}

self.onmessage = async (event) => {
  await ready;
  const message = event.data;
  try {
    self.postMessage(message.type === 'open' ? open(message) : download(message));
  } catch (error) {
    // The core itself failed (out of memory, a bug): the page says so and goes on.
    self.postMessage({ type: 'failed', id: message.id, program: message.program, error: String(error) });
  }
};
