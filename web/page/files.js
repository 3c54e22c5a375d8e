// The files open on the page, in the order they were opened: id → the
// file, its card and what the workers said of it (cards.js makes them).
const entries = new Map();
let nextId = 1;
let colour = 0;
const COLOURS = ['#0b5cad', '#c0392b', '#1e8449', '#8e44ad', '#b9770e', '#117a8b', '#a93226', '#2e4053'];

// The next file's id, and its colour, the page's palette in turn.
export function newFile() {
  return { id: nextId++, colour: COLOURS[colour++ % COLOURS.length] };
}

export const upcomingId = () => nextId;
export const addEntry = (entry) => { entries.set(entry.id, entry); };
export const dropEntry = (entry) => { entries.delete(entry.id); };
export const entryOf = (id) => entries.get(id);
export const allEntries = () => entries.values();
