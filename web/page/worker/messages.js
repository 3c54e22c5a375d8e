// A run's messages (its standard error) as the page shows them. A text
// file's messages carry its name, UTF-8. A drive log's carry its block texts,
// which are read as the programs read them, CP932 by the core's own table,
// and, in the messages about the file, its name, UTF-8 as the user gave it
// (upper-cased in the message about an NYP file): a line that holds the name
// and is UTF-8 is read so, and every other line as CP932. Either way a line
// that is neither keeps its printable ASCII and has U+FFFD for every other byte.
import { protocol } from '../protocol.js';
import { cp932Text } from './core.js';
import { bytesOf } from './held_files.js';

// The core's block texts are converted in its own memory: at most this many bytes at once.
const WHOLE_CP932_BYTES = 4 << 20;
const LINE_FEED = 10;
const CARRIAGE_RETURN = 13;

function utf8Text(bytes) {
  try {
    return new TextDecoder('utf-8', { fatal: true }).decode(bytes);
  } catch {
    return null;
  }
}

// Whether `part`'s bytes are among `bytes`.
function holds(bytes, part) {
  for (let at = bytes.indexOf(part[0]); at >= 0 && at + part.length <= bytes.length; at = bytes.indexOf(part[0], at + 1)) {
    let i = 1;
    while (i < part.length && bytes[at + i] === part[i]) i++;
    if (i === part.length) return true;
  }
  return false;
}

// The forms of a file's name that the messages show, as UTF-8 bytes, where the name is not all ASCII
// (an ASCII name reads the same either way).
function nameForms(name) {
  // eslint-disable-next-line no-control-regex
  if (!name || /^[\x00-\x7f]*$/.test(name)) return [];
  const upper = name.replace(/[a-z]+/g, (letters) => letters.toUpperCase());
  return [...new Set([name, upper])].map((form) => new TextEncoder().encode(form));
}

// How a line is read: `names`, the forms of the file's name, mark a drive log's lines read as UTF-8.
function lineText(bytes, blockTexts, names) {
  const asName = !blockTexts || names.some((form) => holds(bytes, form));
  return (asName ? utf8Text(bytes) : null) ?? (blockTexts ? cp932Text(bytes) : null) ??
    Array.from(bytes, (b) => (b >= 0x20 && b < 0x7f ? String.fromCharCode(b) : '\uFFFD')).join('');
}

// The messages line by line, each CR LF kept as it is. Nearly always the
// whole text is read at once, as its lines would be (UTF-8, or CP932 where
// the file's name is not in it): a million warnings are read in a moment,
// not a line at a time.
export function messageText(blob, blockTexts, name = '') {
  const bytes = bytesOf(blob);
  const names = blockTexts ? nameForms(name).filter((form) => holds(bytes, form)) : [];
  if (!blockTexts || (names.length === 0 && bytes.length <= WHOLE_CP932_BYTES)) {
    const whole = blockTexts ? cp932Text(bytes) : utf8Text(bytes);
    if (whole !== null) return whole;
  }
  const lines = [];
  let start = 0;
  while (start < bytes.length) {
    let end = bytes.indexOf(LINE_FEED, start);
    if (end < 0) end = bytes.length;
    const lineEnd = end > start && bytes[end - 1] === CARRIAGE_RETURN ? end - 1 : end;
    lines.push(lineText(bytes.subarray(start, lineEnd), blockTexts, names), lineEnd < end ? '\r' : '',
      end < bytes.length ? '\n' : '');
    start = end + 1;
  }
  return lines.join('');
}

// An opening's messages: their first lines as the page shows them, how many
// lines there are, the whole text and the bytes it was read from.
export function messagesOf(blob, blockTexts, name = '') {
  const text = messageText(blob, blockTexts, name);
  let lines = 0;
  let headEnd = text.length;
  for (let at = text.indexOf('\n'); at >= 0; at = text.indexOf('\n', at + 1)) {
    if (++lines === protocol.messageLinesShown) headEnd = at + 1;
  }
  if (text.length > 0 && !text.endsWith('\n')) lines++;
  return { messagesHead: text.substring(0, headEnd), messageLines: lines,
    messages: new Blob([text], { type: 'text/plain;charset=utf-8' }), messageBytes: blob };
}
