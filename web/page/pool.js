// The workers: one to a core, up to WORKERS_AT_MOST (each holds a core of
// some tens of megabytes). Each takes one request at a time from the queue,
// so that a folder of files keeps every worker busy and none waits behind a
// long file. Each is started from a Blob of its script (worker/, bundled
// into the page by web/bundle.mjs), for a page opened from the disk may
// start no worker from a file.
import workerScript from 'track-worker-script';
import { protocol } from './protocol.js';

const WORKERS_AT_MOST = 16;

const workers = [];        // each: its Worker and the request it has in hand, if any
const queue = [];          // requests no worker has taken yet, in the order they were made
const inFlight = new Map();  // the request's number → the request, its hearers, and its promise's resolve and reject
let lastNumber = 0;        // the number of the last request made
let workerSource = { before: '', after: '' };  // the browser test's changes to the workers, if any

function startWorker(slot) {
  const { before, after } = workerSource;
  const source = new Blob([before, '\n;\n', workerScript, '\n;\n', after], { type: 'text/javascript' });
  const worker = { worker: new Worker(URL.createObjectURL(source)), request: null };
  // A worker that was let go of says no more.
  worker.worker.onmessage = (event) => { if (workers[slot] === worker) received(slot, event.data); };
  workers[slot] = worker;
}

export function startWorkers() {
  const cores = navigator.hardwareConcurrency || 2;
  for (let slot = 0; slot < Math.max(1, Math.min(cores, WORKERS_AT_MOST)); slot++) startWorker(slot);
}

export const workerCount = () => workers.length;

// Every free worker takes the next request that may go to it: a request
// for what a worker keeps (a drive log's track text) goes to that worker.
function pump() {
  for (const [slot, worker] of workers.entries()) {
    if (worker.request !== null) continue;
    const next = queue.findIndex((waiting) => waiting.slot === null || waiting.slot === slot);
    if (next < 0) continue;
    const [waiting] = queue.splice(next, 1);
    worker.request = waiting.request;
    worker.worker.postMessage(waiting.request);
    const waiter = inFlight.get(protocol.replyKey(waiting.request));
    if (waiter && waiter.taken) waiter.taken();
  }
}

// The request's reply, from whichever worker takes it (or from `slot`, the
// worker that keeps the file's track text); `taken()` hears that a worker
// has taken it, `progress(reply)` how far it has come. Each request is
// numbered here, once, so that each reply answers the request that asked it.
// `owner` names what the request is for, so that withdraw can drop it.
export function send(request, { slot = null, progress = null, taken = null, owner = null } = {}) {
  const numbered = protocol.numbered(request, ++lastNumber);
  return new Promise((resolve, reject) => {
    inFlight.set(protocol.replyKey(numbered), { request: numbered, progress, taken, resolve, reject });
    queue.push({ request: numbered, slot, owner });
    pump();
  });
}

// The requests of `owner` that no worker has taken yet are dropped: their
// promises fail with `why`. Those in hand run on, and their replies answer
// only themselves.
export function withdraw(owner, why) {
  for (let i = queue.length - 1; i >= 0; i--) {
    if (queue[i].owner !== owner) continue;
    const [dropped] = queue.splice(i, 1);
    const key = protocol.replyKey(dropped.request);
    const waiter = inFlight.get(key);
    inFlight.delete(key);
    if (waiter) waiter.reject(new Error(why));
  }
}

// The worker that keeps a file's track text.
export const ownWorker = (id) => id % workers.length;

// The workers' requests in hand go back to the queue's front, and each
// worker starts again, with these texts before and after its own (the
// browser test breaks them so), as does a worker that takes another's place
// after a failure, until the next call.
export function restartWorkers(before = '', after = '') {
  workerSource = { before, after };
  const taken = workers.filter((worker) => worker.request !== null)
    .map((worker) => ({ request: worker.request, slot: null, owner: null }));
  for (const worker of workers) worker.worker.terminate();
  queue.unshift(...taken);
  for (let slot = 0; slot < workers.length; slot++) startWorker(slot);
  pump();
}

function received(slot, message) {
  const key = protocol.replyKey(message);
  const waiter = inFlight.get(key);
  if (message.kind === protocol.replies.progress) {
    if (waiter && waiter.progress) waiter.progress(message);
    return;
  }
  inFlight.delete(key);
  workers[slot].request = null;
  if (message.kind === protocol.replies.failed && message.error.where === 'core') {
    // The core could not go on: a new worker takes this one's place.
    workers[slot].worker.terminate();
    startWorker(slot);
  }
  pump();
  if (message.kind === protocol.replies.failed) {
    if (waiter) waiter.reject(new Error(message.error.message));
    return;
  }
  if (waiter) waiter.resolve(message);
}
