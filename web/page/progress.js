// The opening's progress over all the files being opened: one line, "Opening
// 52 of 202 files", and a progress bar that moves with each file's share read,
// so that a folder of files shows how far it has come while any converts.
import { say } from './words.js';

const opening = { shares: new Map(), done: 0, total: 0 };  // the files in hand: id → share read (0 to 1)

let frameAsked = false;

function show() {
  frameAsked = false;
  const line = document.getElementById('opening');
  const bar = document.getElementById('opening-progress');
  const text = document.getElementById('opening-text');
  line.hidden = opening.total === 0;
  if (opening.total === 0) return;
  const inHand = [...opening.shares.values()].reduce((sum, share) => sum + share, 0);
  bar.max = opening.total;
  bar.value = opening.done + inHand;
  if (opening.shares.size > 0) say(text, 'opening', opening.done, opening.total);
  else say(text, 'opened', opening.total);
}

// The line drawn at the next frame, once for all the files' news of that
// frame: a folder's thousand files send thousands, each of which would sum
// the shares of every file in hand and restyle the line.
function showSoon() {
  if (frameAsked) return;
  frameAsked = true;
  requestAnimationFrame(show);
}

// A file begins to open; once every file in hand has come to its end, the next begin starts a new count.
export function beginOpening(id) {
  if (opening.shares.size === 0) {
    opening.done = 0;
    opening.total = 0;
  }
  opening.shares.set(id, 0);
  opening.total++;
  showSoon();
}

// How much of the file its opening has read.
export function shareRead(id, share) {
  if (!opening.shares.has(id)) return;
  opening.shares.set(id, Math.min(1, Math.max(0, share)));
  showSoon();
}

// The file's opening came to its end (converted, failed or taken away).
export function endOpening(id) {
  if (!opening.shares.delete(id)) return;
  opening.done++;
  // The last file's end is said at once: the line then says that the files are opened.
  if (opening.shares.size === 0) show();
  else showSoon();
}
