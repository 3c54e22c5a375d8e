// What the page asks the workers about a file (protocol.js), and where
// each request's progress shows; a conversion begun again drops the one before. A drive log of several blocks is cut at
// its blocks into parts that convert side by side, up to PARTS_PER_WORKER a
// worker, and so is a text file's GPX at its lines; their replies are joined in order into the reply of the whole.
import { downloadKey } from './download_table.js';
import { send, ownWorker, withdraw, workerCount } from './pool.js';
import { protocol } from './protocol.js';
import { restoreWords, say, wordsOf } from './words.js';

const PARTS_PER_WORKER = 2;

// Where a download's progress shows: beside its button, which its outcome
// replaces (downloads.js); the opening's shows on the card (cards.js, by
// `hear`), so that the card's line keeps what the opening gave.
function downloadLine(entry, message) {
  if (message.asked !== protocol.requests.output) return null;
  return entry.downloadLines.get(downloadKey(message.program, message.document)) || null;
}

// What a download's line says while its parts convert: what they have written together.
function showDownloadProgress(line, message) {
  if (!line.written) {
    line.written = new Map();
    line.before = { words: wordsOf(line.note), className: line.note.className };
  }
  line.written.set(message.number, message.written);
  const written = [...line.written.values()].reduce((sum, bytes) => sum + bytes, 0);
  line.note.className = 'help';
  say(line.note, 'writtenSoFar', message.step, written);
}

// A download's line once its conversion is done: as it was, unless the download says what came of it.
function endDownloadProgress(entry, key) {
  const line = entry.downloadLines.get(key);
  if (!line || !line.written) return;
  restoreWords(line.note, line.before.words);
  line.note.className = line.before.className;
  line.written = null;
}

// A request about the entry's file for its conversion of the moment; the
// replies of a conversion begun again since are not heard, and those no
// worker has taken are dropped (withdrawable). The opening's
// requests tell `hear` that a worker took them and how much of the file they read.
function sendFor(entry, request, { slot = null, hear = null, withdrawable = true } = {}) {
  const owner = entry.conversion;
  return send(request, { slot, owner: withdrawable ? owner : null,
    taken: () => { if (hear && owner === entry.conversion) hear.taken(); },
    progress: (message) => {
      if (owner !== entry.conversion) return;
      if (hear && [protocol.requests.open, protocol.requests.textMapPart].includes(message.asked)) {
        hear.read(message.number, message.read, message.size);
      }
      const line = downloadLine(entry, message);
      if (line) showDownloadProgress(line, message);
    } });
}

// The parts of a file's conversion (one for all but a drive log of several
// blocks), the plan of a text file's GPX in parts (null: it is one), and whether a zone applies to it.
export async function partsOf(entry, hear) {
  const reply = await sendFor(entry, protocol.partsRequest(entry.id, entry.file, workerCount() * PARTS_PER_WORKER),
    { hear });
  const starts = reply.firstBlocks;
  return { zoneApplies: reply.zoneApplies, parts: starts.map((first, i) => (starts.length === 1 ? protocol.wholeFile
    : protocol.part(i, starts.length, first, i + 1 < starts.length ? starts[i + 1] - first : -1))),
  textPlan: reply.textCuts ? { cuts: reply.textCuts, count: reply.textParts } : null };
}

// The parts' blobs as one, made when it is first read: most are never read
// (a folder's messages, its downloads not asked for), and each Blob made
// costs the page's thread a call to the browser's registry of blobs.
function joinedBlob(joined, key, blobs, type) {
  if (blobs.length === 1 && blobs[0].type === type) {
    joined[key] = blobs[0];
    return;
  }
  let made = null;
  Object.defineProperty(joined, key, { enumerable: true, configurable: true,
    get: () => { made ??= new Blob(blobs, { type }); return made; } });
}

// The replies of a conversion's parts as the reply of the whole: the parts
// up to the first that failed, for the whole run stops there, and how many they are.
function joinParts(replies) {
  const failed = replies.findIndex((reply) => reply.status !== 0);
  const kept = failed < 0 ? replies : replies.slice(0, failed + 1);
  const last = kept[kept.length - 1];
  const joined = { ...last, joinedFrom: kept.length };
  if (last.out) joinedBlob(joined, 'out', kept.map((reply) => reply.out), last.out.type);
  if (typeof last.err === 'string') joined.err = kept.map((reply) => reply.err).join('');
  if (last.tracks) {
    // The first lines of the whole are the first of the parts' first lines, for each part sends all its lines up to them.
    const head = kept.map((reply) => reply.messagesHead).join('').split('\n');
    joined.messagesHead = head.length > protocol.messageLinesShown
      ? `${head.slice(0, protocol.messageLinesShown).join('\n')}\n` : head.join('\n');
    joined.messageLines = kept.reduce((sum, reply) => sum + reply.messageLines, 0);
    joinedBlob(joined, 'messages', kept.map((reply) => reply.messages), last.messages.type);
    joinedBlob(joined, 'messageBytes', kept.map((reply) => reply.messageBytes), 'text/plain');
    joined.tracks = joinedTracks(kept.map((reply) => reply.tracks));
    joined.waypoints = kept.flatMap((reply) => reply.waypoints);
    joined.routes = joinedRoutes(kept.map((reply) => reply.routes));
  }
  return joined;
}

// Two packed segments (protocol.js) as one, the second's points behind the first's.
function joinedSegment(first, second) {
  const joined = (a, b) => {
    const both = new Float64Array(a.length + b.length);
    both.set(a);
    both.set(b, a.length);
    return both;
  };
  const [one, two] = [first.bounds, second.bounds];
  const bounds = one && two ? [Math.min(one[0], two[0]), Math.min(one[1], two[1]), Math.max(one[2], two[2]),
    Math.max(one[3], two[3])] : one || two;
  return { positions: joined(first.positions, second.positions), times: joined(first.times, second.times), bounds };
}

// The parts' tracks as the whole's: a track that goes on from the part before
// (a text file's part, map_reader.js) is the track before it, its points'
// count added and its last time the later, and its first segment goes on
// with the last one's unless it starts a segment of its own.
function joinedTracks(lists) {
  const tracks = [];
  for (const track of lists.flat()) {
    const { continues, segmentGoesOn, ...piece } = track;
    const before = tracks[tracks.length - 1];
    if (!continues || !before) {
      tracks.push(piece);
      continue;
    }
    const segments = [...before.segments];
    const more = [...piece.segments];
    if (segmentGoesOn && segments.length > 0 && more.length > 0) segments.push(joinedSegment(segments.pop(), more.shift()));
    tracks[tracks.length - 1] = { ...before, segments: [...segments, ...more], points: before.points + piece.points,
      first: before.first ?? piece.first, last: piece.last ?? before.last };
  }
  return tracks;
}

// The parts' routes as the whole's: a route that goes on from the part before is the route before it.
function joinedRoutes(lists) {
  const routes = [];
  for (const { continues, ...route } of lists.flat()) {
    const before = routes[routes.length - 1];
    if (continues && before) routes[routes.length - 1] = { ...before, points: [...before.points, ...route.points] };
    else routes.push(route);
  }
  return routes;
}

// A text file's GPX in the parts of its plan, side by side: every part at
// once, each but the first on the carry the core guesses for it. Then, in
// order, a part is known right where its guess held, and where it did not it
// runs again on the carry the part before gave out; last, the closing part,
// on the last part's carry, writes the document's end and the summary line.
// Joined up to the first that failed, they are the whole run's bytes.
function textGpx(entry) {
  const { cuts, count } = entry.textPlan;
  return textInParts(entry, (index, carry) =>
    sendFor(entry, protocol.textPartRequest(entry.id, entry.file, entry.zone, cuts, index, count, carry)));
}

// The same for a text file's opening: the parts' maps, joined, are the whole's tracks, waypoints and routes.
function textOpening(entry, hear) {
  const { cuts, count } = entry.textPlan;
  return textInParts(entry, (index, carry) =>
    sendFor(entry, protocol.textMapPartRequest(entry.id, entry.file, entry.zone, cuts, index, count, carry), { hear }));
}

// The parts of the entry's text plan run side by side, `partOn(index, carry)` (carry null: the guess), as textGpx says.
async function textInParts(entry, partOn) {
  const { count } = entry.textPlan;
  const ran = await Promise.all(Array.from({ length: count }, (_, index) => partOn(index, null)));
  for (;;) {
    const walk = await sendFor(entry,
      protocol.carriesRequest(entry.id, ran.map(({ status, ranOn, carry }) => ({ status, ranOn, carry }))));
    if (walk.failed >= 0) return joinParts(ran.slice(0, walk.known));
    if (walk.known === count) return joinParts([...ran, await partOn(count, walk.carry)]);
    ran[walk.known] = await partOn(walk.known, walk.carry);
  }
}

// The opening: gpxtrack's map of the file in its parts, in the entry's zone.
export function opening(entry, hear) {
  if (entry.textPlan) return textOpening(entry, hear);
  return Promise.all(entry.parts.map((part) =>
    sendFor(entry, protocol.openRequest(entry.id, entry.file, entry.zone, part), { hear }))).then(joinParts);
}

// A conversion of the entry's file begun again (the zone changed): what no
// worker has taken yet of the one before is dropped, and its replies are not heard.
export function supersede(entry, why) {
  const before = entry.conversion;
  entry.conversion = { number: (before ? before.number : 0) + 1 };
  if (before) withdraw(before, why);
}

// A program's output for the file, converted once it is asked for and then
// kept; the trip table comes with the opening. A drive log's GPX and trip
// table are converted in the opening's parts, a text file's GPX in the parts
// of its plan (textGpx). The programs that read a drive log's track text run
// in the worker that keeps it.
export function outputOf(entry, program, format = '') {
  const key = downloadKey(program, format);
  if (!entry.outputs.has(key)) {
    const inParts = program === protocol.openProgram && (format === '' || format === protocol.tripTable);
    const parts = inParts ? entry.parts : [protocol.wholeFile];
    const slot = program === protocol.openProgram ? null : ownWorker(entry.id);
    const asked = program === protocol.openProgram && format === '' && entry.textPlan ? textGpx(entry)
      : Promise.all(parts.map((part) =>
        sendFor(entry, protocol.outputRequest(entry.id, program, entry.file, entry.zone, format, part), { slot })))
        .then(joinParts);
    entry.outputs.set(key, asked);
    asked.then(() => endDownloadProgress(entry, key), () => {
      endDownloadProgress(entry, key);
      // A failure is not kept: the next click asks again.
      if (entry.outputs.get(key) === asked) entry.outputs.delete(key);
    });
  }
  return entry.outputs.get(key);
}

// Every track point of the file, asked of the workers once: the segments for tagging photos.
export function pointsOf(entry) {
  if (!entry.points) {
    // Not dropped when the zone changes: the photos placed by them are placed again once the file is converted anew.
    entry.points = sendFor(entry, protocol.pointsRequest(entry.id, entry.file, entry.zone), { withdrawable: false })
      .then((reply) => reply.segments);
  }
  return entry.points;
}

// The worker that keeps the file's track text lets it go.
export function forget(entry) {
  return sendFor(entry, protocol.forgetRequest(entry.id), { slot: ownWorker(entry.id) });
}
