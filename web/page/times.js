// Times as the page writes them: UTC and Japan Standard Time.
export const JST_OFFSET_MS = 9 * 3600 * 1000;

// "YYYY-MM-DD HH:MM:SS" of a UTC stamp moved by `offset` ms; years beyond 9999 as they are.
export function stampText(stamp, offset) {
  const moved = new Date(Date.parse(stamp) + offset);
  const two = (n) => String(n).padStart(2, '0');
  return `${String(moved.getUTCFullYear()).padStart(4, '0')}-${two(moved.getUTCMonth() + 1)}-` +
    `${two(moved.getUTCDate())} ${two(moved.getUTCHours())}:${two(moved.getUTCMinutes())}:` +
    `${two(moved.getUTCSeconds())}`;
}
