// A run's messages (its standard error) as the page shows them. A drive
// log's messages carry its block texts, which are read as the programs read
// them: CP932 by the core's own table where the line is that; a text file's
// messages carry its name, UTF-8. Either way a line that is neither keeps
// its printable ASCII and has U+FFFD for every other byte.
import { protocol } from '../protocol.js';
import { cp932Text } from './core.js';

// The core's block texts are converted in its own memory: at most this many bytes at once.
const WHOLE_CP932_BYTES = 4 << 20;

function messageBytes(blob) {
  return new Uint8Array(new FileReaderSync().readAsArrayBuffer(blob));
}

// The bytes as text, or null where they are not all UTF-8 (or CP932).
function decodedText(bytes, blockTexts) {
  if (blockTexts) return cp932Text(bytes);
  try {
    return new TextDecoder('utf-8', { fatal: true }).decode(bytes);
  } catch {
    return null;
  }
}

function lineText(bytes, blockTexts) {
  return decodedText(bytes, blockTexts) ??
    Array.from(bytes, (b) => (b >= 0x20 && b < 0x7f ? String.fromCharCode(b) : '\uFFFD')).join('');
}

// The messages line by line, each CR LF kept as it is. Nearly always the
// whole text is UTF-8 (or CP932) and is read at once, as its lines would be:
// a million warnings are read in a moment, not a line at a time.
export function messageText(blob, blockTexts) {
  const bytes = messageBytes(blob);
  if (!blockTexts || bytes.length <= WHOLE_CP932_BYTES) {
    const whole = decodedText(bytes, blockTexts);
    if (whole !== null) return whole;
  }
  const lines = [];
  let start = 0;
  while (start < bytes.length) {
    let end = bytes.indexOf(10, start);
    if (end < 0) end = bytes.length;
    const lineEnd = end > start && bytes[end - 1] === 13 ? end - 1 : end;
    lines.push(lineText(bytes.subarray(start, lineEnd), blockTexts), lineEnd < end ? '\r' : '',
      end < bytes.length ? '\n' : '');
    start = end + 1;
  }
  return lines.join('');
}

// An opening's messages: their first lines as the page shows them, how many
// lines there are, the whole text and the bytes it was read from.
export function messagesOf(blob, blockTexts) {
  const text = messageText(blob, blockTexts);
  let lines = 0;
  let headEnd = text.length;
  for (let at = text.indexOf('\n'); at >= 0; at = text.indexOf('\n', at + 1)) {
    if (++lines === protocol.messageLinesShown) headEnd = at + 1;
  }
  if (text.length > 0 && !text.endsWith('\n')) lines++;
  return { messagesHead: text.substring(0, headEnd), messageLines: lines,
    messages: new Blob([text], { type: 'text/plain;charset=utf-8' }), messageBytes: blob };
}
