// A card's downloads: a button for each output the file's format allows,
// and beside it which time its stamps carry and, after the download, what
// came of it.
import { DOWNLOADS, FAILED_STATUS, downloadKey } from './download_table.js';
import { element, save } from './dom.js';
import { outputOf } from './outputs.js';
import { say, t, worded } from './words.js';

// The last line of a failed program's output: pcxtrack and unitlist write their errors there.
function lastLine(text) {
  const lines = text.split(/\r?\n/).filter((line) => line.trim() !== '');
  return lines.length > 0 ? lines[lines.length - 1] : '';
}

// A download: the program's output is saved only where the program did its
// job; otherwise its message shows beside the button, and nothing is saved.
// `line` is the button and note it was asked from: the card's, or the chosen trip's.
export async function download(entry, item, line = entry.downloadLines.get(downloadKey(item.program, item.format))) {
  line.busy = true;
  line.button.disabled = true;
  try {
    const output = await outputOf(entry, item.program, item.format);
    if (output.status === FAILED_STATUS) {
      const said = item.program === 'pcxtrack' || item.program === 'unitlist'
        ? lastLine(await output.out.text()) : lastLine(output.err);
      say(line.note, 'notAvailable', item.program, output.status, said);
      line.note.className = 'status-failed';
      return { saved: false, note: line.note.textContent };
    }
    save(output.out, entry.base + item.extension);
    // unitlist's status 2: the file holds the first 750 points, and its message says so.
    const extra = output.status !== 0 ? ` ${item.program}: ${lastLine(output.err)}` : '';
    say(line.note, 'saved', `${entry.base}${item.extension}`, `${t(...item.time)}${extra}`);
    line.note.className = 'help';
    return { saved: true, note: line.note.textContent };
  } catch (error) {
    say(line.note, 'failedInBrowser', error.message);
    line.note.className = 'status-failed';
    return { saved: false, note: line.note.textContent };
  } finally {
    line.busy = false;
    line.button.disabled = false;
  }
}

// A download's label: a format's own name, or words of the page.
const labelOf = (item) => (item.labelWords ? t(item.label) : item.label);

export function addDownloads(entry, opened) {
  entry.downloadLines = new Map();
  const points = opened.tracks.reduce((total, track) => total + track.points, 0) + opened.waypoints.length +
    opened.routes.reduce((total, route) => total + route.points.length, 0);
  if (points === 0) {
    // Nothing was read: no program's output would be more than its error.
    entry.body.append(element('p', { class: 'help', ...worded('noDownloads') }));
    return;
  }
  entry.body.append(downloadList(entry, entry.downloadLines));
}

// The file's downloads as a list, each button's line kept in `lines` by its program and format.
export function downloadList(entry, lines) {
  const list = element('ul', { class: 'downloads' });
  for (const item of DOWNLOADS[entry.format]) {
    const note = element('span', { class: 'help', ...worded(...item.time), role: 'status' });
    const button = element('button', { type: 'button', ...worded('download', labelOf(item)) });
    const line = { button, note, busy: false };
    lines.set(downloadKey(item.program, item.format), line);
    button.addEventListener('click', () => download(entry, item, line));
    list.append(element('li', {}, [button, note]));
  }
  return list;
}
