// The opening's progress over all the files being opened: one line, "Opening
// 52 of 202 files", and a progress bar that moves with each file's share read,
// so that a folder of files shows how far it has come while any converts.
import { say } from './words.js';

const opening = { shares: new Map(), done: 0, total: 0 };  // the files in hand: id → share read (0 to 1)

// News of progress is drawn ten times a second, once for all the news
// that came meanwhile: a folder's thousand files send thousands, and each
// drawing lays out and paints the page again.
const NEWS_MS = 100;
const news = new Map();  // what to draw by what it draws: the latest of each
let newsAsked = false;

export function drawSoon(key, draw) {
  news.set(key, draw);
  if (newsAsked) return;
  newsAsked = true;
  setTimeout(() => {
    newsAsked = false;
    const drawing = [...news.values()];
    news.clear();
    for (const each of drawing) each();
  }, NEWS_MS);
}

function show() {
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

const showSoon = () => drawSoon('opening', show);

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
