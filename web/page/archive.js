// "Download all": the chosen outputs of every file, each as its own download
// gives it, in one zip, stored as they are. A file's outputs go under its
// folder's path (a chosen folder's files keep theirs), and a name met twice
// gets its number, so that no entry covers another. Each output is read and
// handed to the zip a piece at a time: only the zip's own pieces are held.
import { Zip, ZipPassThrough } from 'fflate';
import { DOWNLOADS, FAILED_STATUS, downloadKey } from './download_table.js';
import { element, save } from './dom.js';
import { allEntries } from './files.js';
import { outputOf } from './outputs.js';
import { say, worded } from './words.js';

const ALL_CHOICES = [
  { key: 'gpxtrack', label: 'GPX', checked: true },
  { key: 'gpxtrack:kml', label: 'KML' },
  { key: 'gpxtrack:geojson', label: 'GeoJSON' },
  { key: 'gpxtrack:csv', label: 'CSV' },
  { key: 'logtrack', words: 'archiveTrackText' },
  { key: 'pcxtrack', words: 'archivePcx5' },
  { key: 'dmslist', words: 'archiveDms' },
  { key: 'unitlist', words: 'archiveUnits' },
];

const choiceId = (choice) => `all-${choice.key.replace(':', '-')}`;

function chosenForAll() {
  return ALL_CHOICES.filter((choice) => document.getElementById(choiceId(choice)).checked).map((choice) => choice.key);
}

// The zip of these outputs (keys as downloadKey gives them) and how many files it holds.
export async function zipOfAll(keys) {
  const pieces = [];
  let failure = null;
  const zip = new Zip((error, piece) => {
    if (error) failure = error;
    else pieces.push(piece);
  });
  const taken = new Set();
  let files = 0;
  for (const entry of allEntries()) {
    if (!entry.opened || entry.downloadLines.size === 0) continue;
    const folder = (entry.file.webkitRelativePath || entry.file.name).replace(/[^/]*$/, '');
    for (const item of DOWNLOADS[entry.format]) {
      if (!keys.includes(downloadKey(item.program, item.format))) continue;
      const output = await outputOf(entry, item.program, item.format);
      if (output.status === FAILED_STATUS) continue;
      let name = `${folder}${entry.base}${item.extension}`;
      for (let n = 2; taken.has(name); n++) name = `${folder}${entry.base} (${n})${item.extension}`;
      taken.add(name);
      const stored = new ZipPassThrough(name);
      zip.add(stored);
      const reader = output.out.stream().getReader();
      for (;;) {
        const { done, value } = await reader.read();
        if (done) break;
        stored.push(value);
      }
      stored.push(new Uint8Array(0), true);
      files++;
    }
  }
  zip.end();
  if (failure) throw failure;
  return { blob: new Blob(pieces, { type: 'application/zip' }), files };
}

// "Download all" is offered once some file offers a download, and until none does.
export function offerArchive() {
  const button = document.getElementById('download-all');
  if (button.getAttribute('aria-busy') === 'true') return;
  button.disabled = ![...allEntries()].some((entry) => entry.opened && entry.downloadLines.size > 0);
}

async function downloadAll() {
  const note = document.getElementById('download-all-note');
  const button = document.getElementById('download-all');
  button.disabled = true;
  button.setAttribute('aria-busy', 'true');
  say(note, 'converting');
  try {
    const { blob, files } = await zipOfAll(chosenForAll());
    save(blob, 'drivelog-tracks.zip');
    say(note, 'archiveSaved', files);
  } catch (error) {
    say(note, 'archiveFailed', error.message);
  } finally {
    button.removeAttribute('aria-busy');
    offerArchive();
  }
}

// A box for each output, and the button.
export function setUpArchive() {
  const formats = document.getElementById('all-formats');
  for (const choice of ALL_CHOICES) {
    const id = choiceId(choice);
    formats.append(element('span', { class: 'choice' }, [
      element('input', { type: 'checkbox', id, ...(choice.checked ? { checked: '' } : {}) }),
      element('label', { for: id, ...(choice.words ? worded(choice.words) : { text: choice.label }) })]));
  }
  document.getElementById('download-all').addEventListener('click', downloadAll);
  offerArchive();
}
