// What the page asks the workers about a file (protocol.js), and where
// each request's progress shows. A drive log of several blocks is cut at
// its blocks into parts that convert side by side, up to PARTS_PER_WORKER a
// worker; their replies are joined in order into the reply of the whole.
import { downloadKey } from './download_table.js';
import { send, ownWorker, workerCount } from './pool.js';
import { protocol } from './protocol.js';

const PARTS_PER_WORKER = 2;

// Where a request's progress shows: the opening's on the file's card, a
// download's beside its button, so that the card's line keeps what it says.
function progressLine(entry, message) {
  if (message.program === protocol.openProgram && !message.document) return entry.status;
  const line = entry.downloadLines.get(downloadKey(message.program, message.document));
  return line ? line.note : null;
}

// A request about the entry's file, its progress shown; what all the
// requests of a conversion have written (a drive log's parts) together.
function sendFor(entry, request, slot = null) {
  return send(request, { slot, progress: (message, key) => {
    const line = progressLine(entry, message);
    if (!line) return;
    entry.written.set(key, message.written);
    const written = [...entry.written.values()].reduce((sum, bytes) => sum + bytes, 0);
    line.textContent = `Converting (${message.step}): ${(written / 1e6).toFixed(1)} MB written so far…`;
  } });
}

// The parts of a file's conversion (one for all but a drive log of several blocks).
export async function partsOf(entry) {
  const reply = await sendFor(entry, protocol.partsRequest(entry.id, entry.file, workerCount() * PARTS_PER_WORKER));
  const starts = reply.firstBlocks;
  return starts.map((first, i) => (starts.length === 1 ? protocol.wholeFile
    : protocol.part(i, starts.length, first, i + 1 < starts.length ? starts[i + 1] - first : -1)));
}

// The replies of a conversion's parts as the reply of the whole: the parts
// up to the first that failed, for the whole run stops there.
function joinParts(replies) {
  const failed = replies.findIndex((reply) => reply.status !== 0);
  const kept = failed < 0 ? replies : replies.slice(0, failed + 1);
  const last = kept[kept.length - 1];
  const joined = { ...last };
  if (last.out) joined.out = new Blob(kept.map((reply) => reply.out), { type: last.out.type });
  if (typeof last.err === 'string') joined.err = kept.map((reply) => reply.err).join('');
  if (last.tracks) {
    // The first lines of the whole are the first of the parts' first lines, for each part sends all its lines up to them.
    const head = kept.map((reply) => reply.messagesHead).join('').split('\n');
    joined.messagesHead = head.length > protocol.messageLinesShown
      ? `${head.slice(0, protocol.messageLinesShown).join('\n')}\n` : head.join('\n');
    joined.messageLines = kept.reduce((sum, reply) => sum + reply.messageLines, 0);
    joined.messages = new Blob(kept.map((reply) => reply.messages), { type: last.messages.type });
    joined.messageBytes = new Blob(kept.map((reply) => reply.messageBytes), { type: 'text/plain' });
    for (const list of ['tracks', 'waypoints', 'routes']) joined[list] = kept.flatMap((reply) => reply[list]);
  }
  return joined;
}

// The opening: gpxtrack's map of the file in its parts, in the entry's zone.
export function opening(entry) {
  return Promise.all(entry.parts.map((part) =>
    sendFor(entry, protocol.openRequest(entry.id, entry.file, entry.zone, part)))).then(joinParts);
}

// A program's output for the file, converted once it is asked for and then
// kept; the trip table comes with the opening. GPX and the trip table are
// converted in the opening's parts. The programs that read a drive log's
// track text run in the worker that keeps it.
export function outputOf(entry, program, format = '') {
  const key = downloadKey(program, format);
  if (!entry.outputs.has(key)) {
    const inParts = program === protocol.openProgram && (format === '' || format === protocol.tripTable);
    const parts = inParts ? entry.parts : [protocol.wholeFile];
    const slot = program === protocol.openProgram ? null : ownWorker(entry.id);
    const asked = Promise.all(parts.map((part) =>
      sendFor(entry, protocol.outputRequest(entry.id, program, entry.file, entry.zone, format, part), slot)))
      .then(joinParts);
    entry.outputs.set(key, asked);
    // A failure is not kept: the next click asks again.
    asked.catch(() => { if (entry.outputs.get(key) === asked) entry.outputs.delete(key); });
  }
  return entry.outputs.get(key);
}

// Every track point of the file, asked of the workers once: the segments for tagging photos.
export function pointsOf(entry) {
  if (!entry.points) {
    entry.points = sendFor(entry, protocol.pointsRequest(entry.id, entry.file, entry.zone)).then((reply) => reply.segments);
  }
  return entry.points;
}

// The worker that keeps the file's track text lets it go.
export function forget(entry) {
  return sendFor(entry, protocol.forgetRequest(entry.id), ownWorker(entry.id));
}
