// Times as the page writes them: UTC and Japan Standard Time, as
// "1998/03/26 09:12:06" in either language (the form Japanese users read,
// and plain to others), never ISO's texts with a "T".
export const JST_OFFSET_MS = 9 * 3600 * 1000;

// A number of two digits or more, as clocks and zones write them.
export const two = (n) => String(n).padStart(2, '0');
const written = (year, month, day, clock) => `${year}/${month}/${day}${clock === undefined ? '' : ` ${clock}`}`;

// A UTC stamp moved by `offset` ms; years beyond 9999 as they are.
export function stampText(stamp, offset) {
  const moved = new Date(Date.parse(stamp) + offset);
  return written(String(moved.getUTCFullYear()).padStart(4, '0'), two(moved.getUTCMonth() + 1), two(moved.getUTCDate()),
    `${two(moved.getUTCHours())}:${two(moved.getUTCMinutes())}:${two(moved.getUTCSeconds())}`);
}

// A time as the trip table writes it ("1998-03-26T14:40:30+09:00", "1998-03-26"), on its own clock; any other text as it is.
export function clockText(stamp) {
  const parts = /^(\d{4,})-(\d\d)-(\d\d)(?:[T ](\d\d:\d\d:\d\d(?:\.\d+)?))?/.exec(stamp);
  return parts ? written(parts[1], parts[2], parts[3], parts[4]) : stamp;
}
