// The page: takes the user's files, has the worker convert them with the
// suite's programs, and shows each file's messages, tracks and downloads.
/* global L */
'use strict';

const COLOURS = ['#0b5cad', '#c0392b', '#1e8449', '#8e44ad', '#b9770e', '#117a8b', '#a93226', '#2e4053'];
const JST_OFFSET_MS = 9 * 3600 * 1000;

// The other programs' outputs a file of each format allows, and which time
// their stamps carry (the suite's time conventions).
const DOWNLOADS = {
  'drive log': [
    { program: 'gpxtrack', label: 'GPX', extension: '.gpx', time: 'Times in UTC.' },
    { program: 'logtrack', label: 'Track text', extension: '.txt',
      time: 'Times in Japan Standard Time (UTC+9), as logtrack writes them.' },
    { program: 'pcxtrack', label: 'PCX5', extension: '.pcx',
      time: 'Times 9 hours after Japan Standard Time (UTC+18): pcxtrack takes track text as UTC.' },
    { program: 'dmslist', label: 'DMS listing', extension: '.lst',
      time: 'Times 9 hours after Japan Standard Time (UTC+18): dmslist takes track text as UTC.' },
    { program: 'unitlist', label: 'Unit list', extension: '.units', time: 'No times: the first 750 points.' },
  ],
  'track text': [
    { program: 'gpxtrack', label: 'GPX', extension: '.gpx', time: 'Times in UTC, from the time zone given above.' },
    { program: 'pcxtrack', label: 'PCX5', extension: '.pcx',
      time: 'Times 9 hours after the track text\'s (UTC+9 for a receiver\'s UTC text).' },
    { program: 'dmslist', label: 'DMS listing', extension: '.lst',
      time: 'Times 9 hours after the track text\'s (UTC+9 for a receiver\'s UTC text).' },
    { program: 'unitlist', label: 'Unit list', extension: '.units', time: 'No times: the first 750 points.' },
  ],
  PCX5: [
    { program: 'gpxtrack', label: 'GPX', extension: '.gpx', time: 'Times in UTC, from the time zone given above.' },
  ],
};

const page = {
  worker: null,
  entries: new Map(),  // id → the file, its card and what the worker said
  waiting: new Map(),  // id:program → the promise's resolve and reject
  nextId: 1,
  map: null,
  layers: null,
  colour: 0,
};

function element(tag, attributes = {}, children = []) {
  const node = document.createElement(tag);
  for (const [name, value] of Object.entries(attributes)) {
    if (name === 'text') node.textContent = value;
    else node.setAttribute(name, value);
  }
  for (const child of children) node.append(child);
  return node;
}

function startWorker() {
  const source = new Blob([self.trackWorkerSource], { type: 'text/javascript' });
  page.worker = new Worker(URL.createObjectURL(source));
  page.worker.onmessage = (event) => received(event.data);
}

function received(message) {
  const entry = page.entries.get(message.id);
  if (message.type === 'progress') {
    entry.status.textContent = `Converting (${message.step}): ${(message.written / 1e6).toFixed(1)} MB written so far…`;
    return;
  }
  const key = `${message.id}:${message.program || 'gpxtrack'}`;
  const waiter = page.waiting.get(key);
  page.waiting.delete(key);
  if (message.type === 'failed') {
    // The core could not go on: a new worker takes the next files.
    page.worker.terminate();
    startWorker();
    entry.status.textContent = `The conversion failed in the browser: ${message.error}`;
    entry.status.className = 'status-failed';
    if (waiter) waiter.reject(new Error(message.error));
    return;
  }
  if (waiter) waiter.resolve(message);
}

function ask(entry, program, message) {
  return new Promise((resolve, reject) => {
    page.waiting.set(`${entry.id}:${program}`, { resolve, reject });
    page.worker.postMessage(message);
  });
}

function utcText(stamp) { return stamp.replace('T', ' ').replace('Z', ' UTC'); }

function jstText(stamp) {
  const shifted = new Date(Date.parse(stamp) + JST_OFFSET_MS).toISOString();
  return `${shifted.substring(0, 10)} ${shifted.substring(11, 19)} JST`;
}

function timeCell(stamp) {
  if (!stamp) return element('td', { text: '—' });
  return element('td', {}, [utcText(stamp), element('br'), jstText(stamp)]);
}

function drawTracks(entry, tracks) {
  const bounds = [];
  const rows = [];
  for (const track of tracks) {
    const colour = COLOURS[page.colour++ % COLOURS.length];
    for (const segment of track.segments) {
      if (segment.length === 0) continue;
      L.polyline(segment, { color: colour, weight: 3, className: 'track-line' }).bindTooltip(track.name)
        .addTo(page.layers);
      L.circleMarker(segment[0], { radius: 4, color: colour, className: 'segment-start' }).addTo(page.layers);
      bounds.push(...segment);
    }
    rows.push(element('tr', {}, [
      element('td', {}, [element('span', { class: 'swatch', style: `background:${colour}`, 'aria-hidden': 'true' }),
        track.name]),
      element('td', { text: track.description }),
      element('td', { text: String(track.points) }),
      element('td', { text: String(track.segments.length) }),
      timeCell(track.first),
      timeCell(track.last),
    ]));
  }
  if (bounds.length > 0) page.map.fitBounds(L.latLngBounds(bounds), { padding: [20, 20], animate: false });
  if (rows.length === 0) return;
  const head = element('tr', {}, ['Track', 'Description', 'Points', 'Segments', 'First point', 'Last point']
    .map((title) => element('th', { scope: 'col', text: title })));
  entry.card.append(element('div', { class: 'table-scroll' }, [
    element('table', { class: 'tracks' }, [element('caption', { text: 'Tracks on the map' }),
      element('thead', {}, [head]), element('tbody', {}, rows)]),
  ]));
}

// A program's output for the file, converted once and kept.
async function outputOf(entry, program) {
  if (!entry.outputs.has(program)) {
    const message = await ask(entry, program, { type: 'download', id: entry.id, program, file: entry.file });
    entry.outputs.set(program, message);
  }
  return entry.outputs.get(program);
}

function save(blob, name) {
  const link = element('a', { href: URL.createObjectURL(blob), download: name });
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 60000);
}

function addDownloads(entry) {
  const list = element('ul', { class: 'downloads' });
  const base = entry.file.name.replace(/\.[^.]*$/, '');
  for (const download of DOWNLOADS[entry.format]) {
    const note = element('span', { class: 'help', text: download.time });
    const button = element('button', { type: 'button', text: `Download ${download.label}` });
    button.addEventListener('click', async () => {
      button.disabled = true;
      try {
        const output = await outputOf(entry, download.program);
        if (output.err && output.status !== 0) note.textContent = `${download.time} ${output.err.trim()}`;
        save(output.out, base + download.extension);
      } finally {
        button.disabled = false;
      }
    });
    list.append(element('li', {}, [button, note]));
  }
  entry.card.append(list);
}

async function openFile(file) {
  const id = page.nextId++;
  const status = element('p', { text: 'Waiting for the converter…', role: 'status' });
  const card = element('article', { class: 'result', 'aria-labelledby': `file-${id}` },
    [element('h3', { id: `file-${id}`, text: file.name }), status]);
  document.getElementById('results').append(card);
  const entry = { id, file, card, status, outputs: new Map(), format: null, opened: null };
  page.entries.set(id, entry);
  const zone = document.getElementById('time-zone').value.trim();
  const opened = await ask(entry, 'gpxtrack', { type: 'open', id, file, zone });
  entry.opened = opened;
  entry.format = opened.format;
  entry.outputs.set('gpxtrack', { status: opened.status, out: opened.gpx, err: opened.summary });
  status.textContent = `${opened.format}, ${opened.status === 0 ? 'converted' : 'stopped with an error (exit status 1); what was converted so far is kept'} in ${opened.seconds.toFixed(1)} s.`;
  if (opened.status !== 0) status.className = 'status-failed';
  card.append(element('pre', { class: 'summary', 'aria-label': `Messages for ${file.name}`, text: opened.summary }));
  drawTracks(entry, opened.tracks);
  addDownloads(entry);
  return entry;
}

async function openFiles(files) {
  const entries = await Promise.all(Array.from(files, (file) => openFile(file)));
  return entries.map((entry) => entry.id);
}

function setUp() {
  page.map = L.map('map', { keyboard: true }).setView([35.0, 135.76], 10);
  L.tileLayer('https://tile.openstreetmap.org/{z}/{x}/{y}.png', {
    maxZoom: 19,
    attribution: '&copy; <a href="https://www.openstreetmap.org/copyright">OpenStreetMap</a> contributors',
  }).addTo(page.map);
  page.layers = L.layerGroup().addTo(page.map);
  startWorker();
  const input = document.getElementById('file-input');
  input.addEventListener('change', () => { openFiles(input.files); input.value = ''; });
  const zone = document.getElementById('drop-zone');
  zone.addEventListener('dragover', (event) => { event.preventDefault(); zone.classList.add('over'); });
  zone.addEventListener('dragleave', () => zone.classList.remove('over'));
  zone.addEventListener('drop', (event) => {
    event.preventDefault();
    zone.classList.remove('over');
    openFiles(event.dataTransfer.files);
  });
}

// For the browser test: the same roads the buttons take.
window.trackPage = {
  openFiles,
  async output(id, program) {
    const output = await outputOf(page.entries.get(id), program);
    const base64 = await new Promise((resolve) => {
      const reader = new FileReader();
      reader.onload = () => resolve(reader.result.substring(reader.result.indexOf(',') + 1));
      reader.readAsDataURL(output.out);
    });
    return { status: output.status, err: output.err, base64 };
  },
  entry(id) {
    const entry = page.entries.get(id);
    return { format: entry.format, status: entry.opened.status, summary: entry.opened.summary,
      summaryBase64: btoa(Array.from(entry.opened.summaryBytes, (b) => String.fromCharCode(b)).join('')),
      tracks: entry.opened.tracks.map((track) => ({ name: track.name, points: track.points,
        segments: track.segments.length })) };
  },
  lineCount: () => document.querySelectorAll('path.track-line').length,
};

setUp();
