// What every file's arrival or going would do again (the table drawn anew,
// the map fitted to every file, which redraws every line): done once for
// all that come within a while, so that a folder of a thousand files costs
// no thousand redrawings. The while is SOON_MS, or longer where the task
// took long the last time: a task waits WAIT_BY_TAKEN times what it took,
// so that redrawing takes a small share of the page's time however much
// there is to draw. It grows with what the drawing costs, not with what is
// drawn: a table that moves only its changed rows costs little however many
// it holds, and the last file of a folder is not kept waiting seconds for it.
const SOON_MS = 300;
const WAIT_BY_TAKEN = 5;
const waiting = new Set();
const taken = new Map();  // each task → the milliseconds its last run took

export function soon(task) {
  if (waiting.has(task)) return;
  waiting.add(task);
  setTimeout(() => {
    waiting.delete(task);
    const started = performance.now();
    try {
      task();
    } finally {
      taken.set(task, performance.now() - started);
    }
  }, Math.max(SOON_MS, WAIT_BY_TAKEN * (taken.get(task) || 0)));
}

// Whether any task waits.
export const anySoon = () => waiting.size > 0;
