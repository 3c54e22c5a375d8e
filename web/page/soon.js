// What every file's arrival or going would do again (the table drawn anew,
// the map fitted to every file, which redraws every line): done once for
// all that come within a while, so that a folder of a thousand files costs
// no thousand redrawings. The while grows with what is drawn, a
// millisecond a trip row or map line, so that redrawing takes a small share
// of the page's time however many files there are.
import { allEntries } from './files.js';

const SOON_MS = 300;
const waiting = new Set();

export function soon(task) {
  if (waiting.has(task)) return;
  waiting.add(task);
  let drawn = 0;
  for (const entry of allEntries()) drawn += entry.trips.length + entry.trackBounds.length;
  setTimeout(() => {
    waiting.delete(task);
    task();
  }, Math.max(SOON_MS, drawn));
}

// Whether any task waits.
export const anySoon = () => waiting.size > 0;
