// The files open on the page, in the order they were opened: id → the
// file, its card and what the workers said of it (cards.js makes them).
const entries = new Map();
let nextId = 1;
let colours = 0;
// Each trip's colour: hues a golden angle apart, so that no two trips opened
// near each other look alike and the hues never come round again in the
// same order; saturated and dark enough to stand out on the map's light
// background, dimmed or not.
const GOLDEN_ANGLE_DEGREES = 137.508;
const FIRST_HUE_DEGREES = 210;
const SATURATION = 0.8;
const LIGHTNESS = 0.4;

// HSL as "#rrggbb", so that the line's stroke and the list's swatch are one text.
function hexOfHue(hue) {
  const chroma = (1 - Math.abs(2 * LIGHTNESS - 1)) * SATURATION;
  const channel = (n) => {
    const k = (n + hue / 30) % 12;
    const value = LIGHTNESS - chroma / 2 * Math.max(-1, Math.min(k - 3, 9 - k, 1));
    return Math.round(value * 255).toString(16).padStart(2, '0');
  };
  return `#${channel(0)}${channel(8)}${channel(4)}`;
}

const nextColour = () => hexOfHue((FIRST_HUE_DEGREES + GOLDEN_ANGLE_DEGREES * colours++) % 360);

// The next file's id, and its colour (its first trip's, its waypoints' and routes').
export function newFile() {
  return { id: nextId++, colour: nextColour() };
}

// A trip's colour, given when it is first drawn and kept while its file is open.
export function tripColour(entry, track) {
  while (entry.trackColours.length <= track) entry.trackColours.push(nextColour());
  return entry.trackColours[track];
}

export const upcomingId = () => nextId;
export const addEntry = (entry) => { entries.set(entry.id, entry); };
export const dropEntry = (entry) => { entries.delete(entry.id); };
export const entryOf = (id) => entries.get(id);
export const allEntries = () => entries.values();
