// The page's worker: runs the suite's own programs (core.js) on the user's
// files, which it reads where they lie, and hands each output back as a
// Blob, answering the page's requests (protocol.js) one at a time; the page
// stays free while a long conversion runs.
import { protocol } from '../protocol.js';
import { Collected, Counted } from './collectors.js';
import * as core from './core.js';
import { datums } from './datums.js';
import { dropHeld, heldFile } from './held_files.js';
import { MapTracks, TrackPoints } from './map_reader.js';
import { messageText, messagesOf } from './messages.js';

const PROGRESS_INTERVAL_MS = 200;

// The media types of gpxtrack's documents, for their downloads.
const MEDIA_TYPES = {
  gpx: 'application/gpx+xml',
  kml: 'application/vnd.google-earth.kml+xml',
  geojson: 'application/geo+json',
  csv: 'text/csv',
  [protocol.tripTable]: 'text/csv',
  [protocol.stopsTable]: 'text/csv',
};

let inHand = null;  // the request being answered

// A run's collectors of its two streams, which say how far the run has come
// (its output's bytes, and how much of its file it has read) at its first
// write and then now and then. With a reader (the map's tracks, or every
// track point) the output's bytes go to it instead and are not kept. The
// run reads the file through `input`, which counts what it reads.
function collectors(request, step, type, reader = null) {
  const out = reader ? new Counted() : new Collected(type);
  const err = new Collected('text/plain');
  const file = request.file;
  let read = 0;
  const counted = { size: file ? file.size : 0, slice: (start, end, kind) => {
    const piece = file.slice(start, end, kind);
    read += piece.size;
    return piece;
  } };
  let lastProgress = 0;
  const write = (stream, view) => {
    if (stream !== 'out') {
      err.add(view);
      return;
    }
    out.add(view);
    if (reader) reader.add(view);
    const now = Date.now();
    if (now - lastProgress >= PROGRESS_INTERVAL_MS) {
      lastProgress = now;
      self.postMessage(protocol.progressReply(request, step, out.size, Math.min(read, counted.size), counted.size));
    }
  };
  return { write, input: { name: file ? file.name : '', blob: counted },
    result: (status) => ({ status, out: out.blob(), err: err.blob() }) };
}

// gpxtrack's --time-zone for the file, where a zone applies to its format.
function zoneArguments(format, zone) {
  return core.zoneApplies(format) && zone ? [`--time-zone=${zone}`] : [];
}

function open(request) {
  const file = request.file;
  const format = core.formatOf(file);
  const reader = new MapTracks();
  const run = collectors(request, 'map', '', reader);
  const started = performance.now();
  const gpx = run.result(core.convertForMap(zoneArguments(format, request.zone), run.input,
    request.part || protocol.wholeFile, run.write));
  return openedReply(request, format, gpx, reader, (performance.now() - started) / 1000);
}

// A text file's opening in a part of its plan beside the others (or its closing part): the map of the part's lines,
// with the carries it ran on and gave out, as the page's textGpx runs GPX's parts.
function textMapPart(request) {
  const format = core.formatOf(request.file);
  const reader = new MapTracks();
  const run = collectors(request, 'map', '', reader);
  const started = performance.now();
  const ran = core.convertTextPart(zoneArguments(format, request.zone), run.input, request.textCuts, request.index,
    request.count, request.carry, run.write, true);
  return { ...openedReply(request, format, run.result(ran.status), reader, (performance.now() - started) / 1000),
    ranOn: ran.ranOn, carry: ran.carry };
}

// An opening's reply: the file's format, its zone, the run's status and messages, and the map's tracks.
function openedReply(request, format, gpx, reader, seconds) {
  const file = request.file;
  const zoneApplies = core.zoneApplies(format);
  return protocol.reply(protocol.replies.opened, request, {
    format,
    zoneApplies,
    zone: zoneApplies ? request.zone : '',
    defaultZoneSeconds: core.defaultZoneSeconds(format),
    status: gpx.status,
    // What a drive log that did not convert holds, in plain words on its card.
    content: format === 'drive log' && gpx.status !== 0 ? core.contentOf({ name: file.name, blob: file }) : null,
    ...messagesOf(gpx.err, format === 'drive log', file.name),
    tracks: reader.packedTracks(),
    waypoints: reader.waypoints,
    routes: reader.routes,
    seconds,
  });
}

// logtrack's output for a drive log, kept for the filters until its card goes.
const trackTexts = new Map();

// A program's whole run on `input`, as its output reply's body.
function wholeRun(request, step, program, input, asStandardInput) {
  const run = collectors(request, step, 'text/plain');
  return run.result(core.convert(program, [], input.blob === request.file ? run.input : input, asStandardInput,
    run.write));
}

// Another program's output for the file: gpxtrack's documents, logtrack's
// track text of a drive log, or a filter's output of the track text
// (logtrack's, or the file itself).
function output(request) {
  const file = request.file;
  const format = core.formatOf(file);
  const input = { name: file.name, blob: file };
  // Only logtrack's messages name the drive log's blocks; the filters read the text on their input.
  const answer = (result, blockTexts) => protocol.reply(protocol.replies.output, request,
    { status: result.status, out: result.out, err: messageText(result.err, blockTexts, file.name) });
  if (request.program === protocol.openProgram) {
    const trips = request.document === protocol.tripTable;
    if (!trips && request.document !== '' && !protocol.documentFormats.includes(request.document)) {
      throw new Error(`no document '${request.document}'`);
    }
    const args = [trips ? '--summary' : `--format=${request.document || 'gpx'}`, ...zoneArguments(format, request.zone)];
    const run = collectors(request, trips ? 'trips' : (request.document || 'gpx').toUpperCase(),
      MEDIA_TYPES[request.document || 'gpx']);
    return answer(run.result(core.convertPart(args, run.input, request.part || protocol.wholeFile, run.write)),
      format === 'drive log');
  }
  if (request.program === 'logtrack') {
    const log = wholeRun(request, 'track text', 'logtrack', input, false);
    trackTexts.set(request.id, log.out);
    return answer(log, true);
  }
  let text = input;
  if (format === 'drive log') {
    if (!trackTexts.has(request.id)) trackTexts.set(request.id, wholeRun(request, 'track text', 'logtrack', input, false).out);
    text = { name: 'track.txt', blob: trackTexts.get(request.id) };
  }
  return answer(wholeRun(request, request.program, request.program, text, true), false);
}

// A text file's GPX is cut into parts of at least this many bytes: a part
// costs a request, and a small file is converted sooner whole.
const TEXT_PART_BYTES = 64 << 10;

// How the file's conversion is cut for `request.most` workers: a drive log at
// its blocks, as evenly as their sizes allow; a text file's GPX at its lines
// (textCuts, the core's plan; null where it is one part); no other file.
function parts(request) {
  const file = request.file;
  const format = core.formatOf(file);
  const input = { name: file.name, blob: file };
  const firstBlocks = format === 'drive log' && request.most > 1 ? core.driveLogParts(input, request.most) : [0];
  const most = Math.min(request.most, Math.ceil(file.size / TEXT_PART_BYTES));
  const plan = format !== 'drive log' && most > 1 ? core.textParts(input, most) : null;
  return protocol.reply(protocol.replies.parts, request, { format, zoneApplies: core.zoneApplies(format), firstBlocks,
    textCuts: plan && plan.count > 1 ? plan.cuts : null, textParts: plan ? plan.count : 1 });
}

// A part of a text file's GPX beside the others (or its closing part), with the carries it ran on and gave out.
function textPart(request) {
  const file = request.file;
  const run = collectors(request, 'GPX', MEDIA_TYPES.gpx);
  const ran = core.convertTextPart(['--format=gpx', ...zoneArguments(core.formatOf(file), request.zone)], run.input,
    request.textCuts, request.index, request.count, request.carry, run.write);
  const result = run.result(ran.status);
  return protocol.reply(protocol.replies.textPart, request, { status: result.status, out: result.out,
    err: messageText(result.err, false, file.name), ranOn: ran.ranOn, carry: ran.carry });
}

// The parts' carries walked in order: part 0 ran on the run's start, and each
// part behind on a guess that held, or on the carry the part before gave
// out, is known right, up to the first that failed; the first part whose
// guess did not hold is to run again on the carry the part before gave out.
function carries(request) {
  const { parts: ran } = request;
  let carry = ran[0].carry;
  let known = 1;
  let failed = ran[0].status !== 0 ? 0 : -1;
  while (failed < 0 && known < ran.length) {
    const held = core.carryAfter(ran[known].ranOn, carry, ran[known].carry);
    if (held === null) break;
    if (ran[known].status !== 0) failed = known;
    carry = held;
    known++;
  }
  return protocol.reply(protocol.replies.carries, request, { known, carry, failed });
}

// Every track point of the file, in the zone of its card, for tagging photos.
function points(request) {
  const file = request.file;
  const reader = new TrackPoints();
  const run = collectors(request, 'points', '', reader);
  const result = run.result(core.convertForPoints(zoneArguments(core.formatOf(file), request.zone), run.input,
    run.write));
  return protocol.reply(protocol.replies.points, request, { status: result.status, segments: reader.arrays() });
}

// Whether a zone applies to each named format, and the zone it is read in when none is given: the core's, said once.
function zones(request) {
  return protocol.reply(protocol.replies.zones, request, { zones: request.formats.map((format) =>
    ({ format, applies: core.zoneApplies(format), seconds: core.defaultZoneSeconds(format) })) });
}

// gpxtrack --stops of the files at once, in their order, as the command line
// gives them: one finder runs across them all, so that a night between two
// daily logs is one stop. The zone is for the text files among them.
function stops(request) {
  const run = collectors(request, 'stops', MEDIA_TYPES[protocol.stopsTable]);
  const zone = request.zone ? [`--time-zone=${request.zone}`] : [];
  const result = run.result(core.convertFiles(['--stops', ...zone],
    request.files.map((file) => ({ name: file.name, blob: file })), run.write));
  return protocol.reply(protocol.replies.stops, request, result);
}

function forget(request) {
  trackTexts.delete(request.id);
  dropHeld(request.id);
  return protocol.reply(protocol.replies.forgotten, request, { kept: trackTexts.size });
}

const handlers = {
  [protocol.requests.open]: open,
  [protocol.requests.output]: output,
  [protocol.requests.forget]: forget,
  [protocol.requests.parts]: parts,
  [protocol.requests.textPart]: textPart,
  [protocol.requests.textMapPart]: textMapPart,
  [protocol.requests.carries]: carries,
  [protocol.requests.points]: points,
  [protocol.requests.zones]: zones,
  [protocol.requests.stops]: stops,
};

self.onmessage = async (event) => {
  const request = event.data;
  const startError = await core.started;
  if (startError !== null) {
    self.postMessage(protocol.failedReply(request, 'start', `the converter could not start: ${startError}`));
    return;
  }
  inHand = request;
  try {
    if (request.file) request.file = heldFile(request.id, request.file);
    if (request.files) request.files = request.files.map((file, i) => heldFile(request.ids[i], file, false));
    self.postMessage(handlers[request.kind](request));
  } catch (error) {
    // The core itself failed (out of memory, a bug): the page says so and goes on.
    self.postMessage(protocol.failedReply(request, 'core', String(error && error.message ? error.message : error)));
  } finally {
    inHand = null;
  }
};

// For the browser test and the benchmarks, as the page's probe.js: the core's
// calls into the script, the request in hand, by which it makes a core fail
// on one file, and the bytes of the core's memory.
self.trackWorkerProbe = Object.freeze({ datums, request: () => inHand, memoryBytes: core.memoryBytes });
