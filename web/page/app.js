// The page: takes the user's files, has its workers convert them with the
// suite's programs, and shows each file's messages, tracks and downloads.
// It speaks to the workers only through trackProtocol (protocol.js).
'use strict';

const COLOURS = ['#0b5cad', '#c0392b', '#1e8449', '#8e44ad', '#b9770e', '#117a8b', '#a93226', '#2e4053'];
const JST_OFFSET_MS = 9 * 3600 * 1000;
const ZONE_PATTERN = /^[+-][0-9]{2}:[0-9]{2}$/;

// gpxtrack's other documents, for every file, and which times each carries.
function documentDownloads(read) {
  return [
    { program: 'gpxtrack', format: 'kml', label: 'KML', extension: '.kml',
      time: `Times in UTC: each segment's time span, each waypoint's time${read}.` },
    { program: 'gpxtrack', format: 'geojson', label: 'GeoJSON', extension: '.geojson',
      time: `Times in UTC: each track's start and end, and every point's in coordinateProperties.times${read}.` },
    { program: 'gpxtrack', format: 'csv', label: 'CSV', extension: '.csv',
      time: `Times in UTC and in Japan Standard Time (UTC+9), a column each${read}.` },
  ];
}
const READ_IN_ZONE = ', read in the zone named on this card';

// The other programs' outputs a file of each format allows, and which time
// their stamps carry (the suite's time conventions).
const DOWNLOADS = {
  'drive log': [
    { program: 'gpxtrack', label: 'GPX', extension: '.gpx', time: 'Times in UTC.' },
    ...documentDownloads(''),
    { program: 'logtrack', label: 'Track text', extension: '.txt',
      time: 'Times in Japan Standard Time (UTC+9), as logtrack writes them.' },
    { program: 'pcxtrack', label: 'PCX5', extension: '.pcx',
      time: 'Times 9 hours after Japan Standard Time (UTC+18): pcxtrack takes track text as UTC.' },
    { program: 'dmslist', label: 'DMS listing', extension: '.lst',
      time: 'Times 9 hours after Japan Standard Time (UTC+18): dmslist takes track text as UTC.' },
    { program: 'unitlist', label: 'Unit list', extension: '.units', time: 'No times: the first 750 points.' },
  ],
  'track text': [
    { program: 'gpxtrack', label: 'GPX', extension: '.gpx', time: 'Times in UTC, read in the zone named on this card.' },
    ...documentDownloads(READ_IN_ZONE),
    { program: 'pcxtrack', label: 'PCX5', extension: '.pcx',
      time: 'Times 9 hours after the track text\'s (UTC+9 for a receiver\'s UTC text).' },
    { program: 'dmslist', label: 'DMS listing', extension: '.lst',
      time: 'Times 9 hours after the track text\'s (UTC+9 for a receiver\'s UTC text).' },
    { program: 'unitlist', label: 'Unit list', extension: '.units', time: 'No times: the first 750 points.' },
  ],
  PCX5: [
    { program: 'gpxtrack', label: 'GPX', extension: '.gpx', time: 'Times in UTC, read in the zone named on this card.' },
    ...documentDownloads(READ_IN_ZONE),
  ],
};

// A download's name among a card's: the program's, and the format's for gpxtrack's other documents.
function downloadKey(program, format = '') {
  return format ? `${program}:${format}` : program;
}

// A program's exit status when it could not do its job; unitlist's 2 (cut at 750 points) still gives a file.
const FAILED_STATUS = 1;

// The workers: one to a core, up to WORKERS_AT_MOST (each holds a core of
// some tens of megabytes). Each takes one request at a time from the queue,
// so that a folder of files keeps every worker busy and none waits behind a
// long file; a drive log is cut into up to PARTS_PER_WORKER parts a worker.
const WORKERS_AT_MOST = 16;
const PARTS_PER_WORKER = 2;

const page = {
  workers: [],          // each: its Worker and the request it has in hand, if any
  queue: [],            // requests no worker has taken yet, in the order they were made
  entries: new Map(),   // id → the file, its card and what the workers said
  inFlight: new Map(),  // replyKey → the request, its worker, and its promise's resolve and reject
  nextId: 1,
  map: null,
  colour: 0,
  workerSource: { before: '', after: '' },  // the browser test's changes to the workers, if any
  soon: new Set(),      // the tasks waiting to be done once for many files (see soon)
  fitted: null,         // the bounds the map was last fitted to
};

// A text for Leaflet's tooltips as text: Leaflet puts a string in as HTML,
// and names come from the files (a waypoint named "<img onerror=…>").
function textOf(text) {
  return element('span', { text });
}

function element(tag, attributes = {}, children = []) {
  const node = document.createElement(tag);
  for (const [name, value] of Object.entries(attributes)) {
    if (name === 'text') node.textContent = value;
    else node.setAttribute(name, value);
  }
  for (const child of children) node.append(child);
  return node;
}

function startWorker(slot) {
  const { before, after } = page.workerSource;
  const source = new Blob([before, '\n;\n', self.trackWorkerSource, '\n;\n', after], { type: 'text/javascript' });
  const worker = { worker: new Worker(URL.createObjectURL(source)), request: null };
  // A worker that was let go of says no more.
  worker.worker.onmessage = (event) => { if (page.workers[slot] === worker) received(slot, event.data); };
  page.workers[slot] = worker;
}

function startWorkers() {
  const cores = navigator.hardwareConcurrency || 2;
  for (let slot = 0; slot < Math.max(1, Math.min(cores, WORKERS_AT_MOST)); slot++) startWorker(slot);
}

// Every free worker takes the next request that may go to it: a request
// for what a worker keeps (a drive log's track text) goes to that worker.
function pump() {
  for (const [slot, worker] of page.workers.entries()) {
    if (worker.request !== null) continue;
    const next = page.queue.findIndex((waiting) => waiting.slot === null || waiting.slot === slot);
    if (next < 0) continue;
    const [waiting] = page.queue.splice(next, 1);
    worker.request = waiting.request;
    worker.worker.postMessage(waiting.request);
  }
}

// The request's reply, from whichever worker takes it (or from the file's own, `slot`).
function send(request, slot = null) {
  return new Promise((resolve, reject) => {
    page.inFlight.set(trackProtocol.replyKey(request), { request, resolve, reject });
    page.queue.push({ request, slot });
    pump();
  });
}

// The worker that keeps a file's track text.
function ownWorker(entry) {
  return entry.id % page.workers.length;
}

// Where a request's progress shows: the opening's on the file's card, a
// download's beside its button, so that the card's line keeps what it says.
function progressLine(message) {
  const entry = page.entries.get(message.id);
  if (!entry) return null;
  if (message.program === trackProtocol.openProgram && !message.document) return entry.status;
  const line = entry.downloadLines.get(downloadKey(message.program, message.document));
  return line ? line.note : null;
}

// The workers' requests in hand go back to the queue's front, and each worker starts again.
function restartWorkers() {
  const taken = page.workers.filter((worker) => worker.request !== null)
    .map((worker) => ({ request: worker.request, slot: null }));
  for (const worker of page.workers) worker.worker.terminate();
  page.queue.unshift(...taken);
  for (let slot = 0; slot < page.workers.length; slot++) startWorker(slot);
  pump();
}

function received(slot, message) {
  const key = trackProtocol.replyKey(message);
  if (message.kind === trackProtocol.replies.progress) {
    const line = progressLine(message);
    const entry = page.entries.get(message.id);
    if (line && entry) {
      // A drive log cut in parts: what all its parts have written.
      entry.written.set(key, message.written);
      const written = [...entry.written.values()].reduce((sum, bytes) => sum + bytes, 0);
      line.textContent = `Converting (${message.step}): ${(written / 1e6).toFixed(1)} MB written so far…`;
    }
    return;
  }
  const waiter = page.inFlight.get(key);
  page.inFlight.delete(key);
  page.workers[slot].request = null;
  if (message.kind === trackProtocol.replies.failed && message.error.where === 'core') {
    // The core could not go on: a new worker takes this one's place.
    page.workers[slot].worker.terminate();
    startWorker(slot);
  }
  pump();
  if (message.kind === trackProtocol.replies.failed) {
    if (waiter) waiter.reject(new Error(message.error.message));
    return;
  }
  if (waiter) waiter.resolve(message);
}

// The parts of a file's conversion (one for all but a drive log of several blocks).
async function partsOf(entry) {
  const reply = await send(trackProtocol.partsRequest(entry.id, entry.file, page.workers.length * PARTS_PER_WORKER));
  const starts = reply.firstBlocks;
  return starts.map((first, i) => (starts.length === 1 ? trackProtocol.wholeFile
    : trackProtocol.part(i, starts.length, first, i + 1 < starts.length ? starts[i + 1] - first : -1)));
}

// The replies of a conversion's parts as the reply of the whole: the parts
// up to the first that failed, for the whole run stops there.
function joinParts(replies) {
  const failed = replies.findIndex((reply) => reply.status !== 0);
  const kept = failed < 0 ? replies : replies.slice(0, failed + 1);
  const last = kept[kept.length - 1];
  const joined = { ...last };
  if (last.out) joined.out = new Blob(kept.map((reply) => reply.out), { type: last.out.type });
  if (typeof last.err === 'string') joined.err = kept.map((reply) => reply.err).join('');
  if (last.tracks) {
    // The first lines of the whole are the first of the parts' first lines, for each part sends all its lines up to them.
    const head = kept.map((reply) => reply.messagesHead).join('').split('\n');
    joined.messagesHead = head.length > trackProtocol.messageLinesShown
      ? `${head.slice(0, trackProtocol.messageLinesShown).join('\n')}\n` : head.join('\n');
    joined.messageLines = kept.reduce((sum, reply) => sum + reply.messageLines, 0);
    joined.messages = new Blob(kept.map((reply) => reply.messages), { type: last.messages.type });
    joined.messageBytes = new Blob(kept.map((reply) => reply.messageBytes), { type: 'text/plain' });
    for (const list of ['tracks', 'waypoints', 'routes']) joined[list] = kept.flatMap((reply) => reply[list]);
  }
  return joined;
}

// "YYYY-MM-DD HH:MM:SS" of a UTC stamp moved by `offset` ms; years beyond 9999 as they are.
function stampText(stamp, offset) {
  const moved = new Date(Date.parse(stamp) + offset);
  const two = (n) => String(n).padStart(2, '0');
  return `${String(moved.getUTCFullYear()).padStart(4, '0')}-${two(moved.getUTCMonth() + 1)}-` +
    `${two(moved.getUTCDate())} ${two(moved.getUTCHours())}:${two(moved.getUTCMinutes())}:` +
    `${two(moved.getUTCSeconds())}`;
}

function timeCell(stamp) {
  if (!stamp) return element('td', { text: '—' });
  return element('td', {}, [`${stampText(stamp, 0)} UTC`, element('br'), `${stampText(stamp, JST_OFFSET_MS)} JST`]);
}

// A file's waypoints as marks with their names, its routes as dashed lines
// through their points; a table lists them, the text beside the map.
function drawWaypointsAndRoutes(entry, bounds) {
  const { waypoints, routes } = entry.opened;
  const rows = [];
  const colour = entry.colour;
  for (const waypoint of waypoints) {
    L.circleMarker(waypoint.position, { radius: 5, color: colour, className: 'waypoint' })
      .bindTooltip(textOf(waypoint.name)).addTo(entry.layers);
    bounds.push(waypoint.position);
    rows.push(element('tr', {}, [element('td', { text: 'waypoint' }), element('td', { text: waypoint.name }),
      element('td', { text: waypoint.position.map((degrees) => degrees.toFixed(8)).join(', ') })]));
  }
  for (const route of routes) {
    const line = route.points.map((point) => point.position);
    if (line.length > 0) {
      L.polyline(line, { color: colour, weight: 2, dashArray: '6 4', className: 'route-line' })
        .bindTooltip(textOf(route.name)).addTo(entry.layers);
      bounds.push(...line);
    }
    rows.push(element('tr', {}, [element('td', { text: 'route' }), element('td', { text: route.name }),
      element('td', { text: `${route.points.length} points` })]));
  }
  if (rows.length === 0) return;
  const head = element('tr', {}, ['Kind', 'Name', 'Where']
    .map((title) => element('th', { scope: 'col', text: title })));
  entry.body.append(element('div', { class: 'table-scroll' }, [
    element('table', { class: 'waypoints' }, [element('caption', { text: 'Waypoints and routes on the map' }),
      element('thead', {}, [head]), element('tbody', {}, rows)]),
  ]));
}

// The bounds of points, or null for none.
function boundsOf(points) {
  if (points.length === 0) return null;
  let [south, west] = points[0];
  let [north, east] = points[0];
  for (const [latitude, longitude] of points) {
    south = Math.min(south, latitude);
    north = Math.max(north, latitude);
    west = Math.min(west, longitude);
    east = Math.max(east, longitude);
  }
  return L.latLngBounds([south, west], [north, east]);
}

// Leaflet simplifies a line by a recursion as deep as the line is long,
// and in a time that grows with its square, at worst (a parked receiver's
// jitter): a segment is drawn in pieces of at most this many points, each
// piece beginning where the one before it ends.
const PIECE_POINTS = 1000;

function piecesOf(segment) {
  const pieces = [];
  for (let start = 0; start === 0 || start < segment.length - 1; start += PIECE_POINTS - 1) {
    pieces.push(segment.slice(start, start + PIECE_POINTS));
  }
  return pieces;
}

// A track's segment starts are marked on the map while it has at most this many.
const SEGMENT_MARKS_AT_MOST = 200;

// A track at a time, each in a task of its own, so that a file of many
// long tracks never holds the page.
const nextTask = () => new Promise((resolve) => { setTimeout(resolve, 0); });

async function drawTracks(entry, tracks) {
  const bounds = [];
  const rows = [];
  for (const track of tracks) {
    await nextTask();
    const colour = entry.colour;
    const trackBounds = [];
    // One line for the track, its segments apart in it: a damaged log of a
    // hundred thousand short segments is one path on the map, not a hundred thousand.
    const segments = track.segments.filter((segment) => segment.length > 0);
    if (segments.length > 0) {
      const line = L.polyline(segments.flatMap(piecesOf), { color: colour, weight: 3, className: 'track-line' })
        .bindTooltip(textOf(track.name)).addTo(entry.layers);
      line.segmentCount = segments.length;
      // The trip table is the keyboard's way to a trip: the lines are no Tab stops.
      line.getElement()?.setAttribute('tabindex', '-1');
    }
    // Where the segments start, while a track has few enough for the marks to tell anything.
    if (segments.length <= SEGMENT_MARKS_AT_MOST) {
      for (const segment of segments) {
        L.circleMarker(segment[0], { radius: 4, color: colour, className: 'segment-start' }).addTo(entry.layers);
      }
    }
    for (const segment of segments) {
      const segmentBounds = boundsOf(segment);
      trackBounds.push(segmentBounds.getSouthWest(), segmentBounds.getNorthEast());
    }
    const drawn = trackBounds.length > 0 ? L.latLngBounds(trackBounds) : null;
    if (drawn) bounds.push(drawn.getSouthWest(), drawn.getNorthEast());
    entry.trackBounds.push(drawn);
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
  drawWaypointsAndRoutes(entry, bounds);
  entry.bounds = bounds.length > 0 ? L.latLngBounds(bounds) : null;
  soon(fitArchive);
  if (rows.length === 0) return;
  const head = element('tr', {}, ['Track', 'Description', 'Points', 'Segments', 'First point', 'Last point']
    .map((title) => element('th', { scope: 'col', text: title })));
  entry.body.append(element('div', { class: 'table-scroll' }, [
    element('table', { class: 'tracks' }, [element('caption', { text: 'Tracks on the map' }),
      element('thead', {}, [head]), element('tbody', {}, rows)]),
  ]));
}

// A program's output for the file, converted once it is asked for and then
// kept; the trip table comes with the opening. GPX and the trip table are
// converted in the opening's parts. The programs that read a drive log's
// track text run in the worker that keeps it.
async function outputOf(entry, program, format = '') {
  const key = downloadKey(program, format);
  if (!entry.outputs.has(key)) {
    const inParts = program === trackProtocol.openProgram && (format === '' || format === trackProtocol.tripTable);
    const parts = inParts ? entry.parts : [trackProtocol.wholeFile];
    const slot = program === trackProtocol.openProgram ? null : ownWorker(entry);
    const asked = Promise.all(parts.map((part) =>
      send(trackProtocol.outputRequest(entry.id, program, entry.file, entry.zone, format, part), slot))).then(joinParts);
    entry.outputs.set(key, asked);
    // A failure is not kept: the next click asks again.
    asked.catch(() => { if (entry.outputs.get(key) === asked) entry.outputs.delete(key); });
  }
  return entry.outputs.get(key);
}

function save(blob, name) {
  const link = element('a', { href: URL.createObjectURL(blob), download: name });
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 60000);
}

// The last line of a failed program's output: pcxtrack and unitlist write their errors there.
function lastLine(text) {
  const lines = text.split(/\r?\n/).filter((line) => line.trim() !== '');
  return lines.length > 0 ? lines[lines.length - 1] : '';
}

// A download: the program's output is saved only where the program did its
// job; otherwise its message shows beside the button, and nothing is saved.
async function download(entry, item) {
  const line = entry.downloadLines.get(downloadKey(item.program, item.format));
  line.busy = true;
  line.button.disabled = true;
  try {
    const output = await outputOf(entry, item.program, item.format);
    if (output.status === FAILED_STATUS) {
      const said = item.program === 'pcxtrack' || item.program === 'unitlist'
        ? lastLine(await output.out.text()) : lastLine(output.err);
      line.note.textContent = `Not available: ${item.program} stopped (exit status ${output.status}): ${said}`;
      line.note.className = 'status-failed';
      return { saved: false, note: line.note.textContent };
    }
    save(output.out, entry.base + item.extension);
    // unitlist's status 2: the file holds the first 750 points, and its message says so.
    const extra = output.status !== 0 ? ` ${item.program}: ${lastLine(output.err)}` : '';
    line.note.textContent = `Saved ${entry.base}${item.extension}. ${item.time}${extra}`;
    line.note.className = 'help';
    return { saved: true, note: line.note.textContent };
  } catch (error) {
    line.note.textContent = `The conversion failed in the browser: ${error.message}`;
    line.note.className = 'status-failed';
    return { saved: false, note: line.note.textContent };
  } finally {
    line.busy = false;
    line.button.disabled = false;
  }
}

function addDownloads(entry, opened) {
  entry.downloadLines = new Map();
  const points = opened.tracks.reduce((total, track) => total + track.points, 0) + opened.waypoints.length +
    opened.routes.reduce((total, route) => total + route.points.length, 0);
  if (points === 0) {
    // Nothing was read: no program's output would be more than its error.
    entry.body.append(element('p', { class: 'help', text: 'No downloads: no points were read from this file.' }));
    return;
  }
  const list = element('ul', { class: 'downloads' });
  for (const item of DOWNLOADS[entry.format]) {
    const note = element('span', { class: 'help', text: item.time, role: 'status' });
    const button = element('button', { type: 'button', text: `Download ${item.label}` });
    entry.downloadLines.set(downloadKey(item.program, item.format), { button, note, busy: false });
    button.addEventListener('click', () => download(entry, item));
    list.append(element('li', {}, [button, note]));
  }
  entry.body.append(list);
}

// The trip table: gpxtrack --summary's rows of every file, in the order the
// files were opened, shown sorted and filtered as the user asks; its CSV is
// the program's, byte for byte.
const TRIP_COLUMNS = [
  { key: 'file', title: 'File' },
  { key: 'name', title: 'Name' },
  { key: 'start_jst', title: 'Start (JST)' },
  { key: 'end_jst', title: 'End (JST)' },
  { key: 'start_utc', title: 'Start (UTC)' },
  { key: 'end_utc', title: 'End (UTC)' },
  { key: 'duration', title: 'Duration', kind: 'duration' },
  { key: 'driving_time', title: 'Driving time', kind: 'duration' },
  { key: 'distance_km', title: 'Distance (km)', kind: 'number' },
  { key: 'average_kmh', title: 'Average speed (km/h)', kind: 'number' },
  { key: 'max_kmh', title: 'Top speed (km/h)', kind: 'number' },
  { key: 'points', title: 'Points', kind: 'number' },
  { key: 'segments', title: 'Segments', kind: 'number' },
];
const CSV_BYTE_ORDER_MARK = '\uFEFF';
// The table shows this many trips at a time, with buttons to the others: a
// table of thousands of rows takes the page half a second to lay out at
// every change. The total row and the CSV hold every trip.
const TRIP_ROWS_SHOWN = 200;
const trips = { header: '', sortKey: null, descending: false, first: 0 };

// One CSV line's fields (RFC 4180: a quoted field doubles its quotes).
function csvFields(line) {
  const fields = [];
  let at = 0;
  while (at <= line.length) {
    if (line[at] === '"') {
      let value = '';
      let i = at + 1;
      for (;;) {
        const quote = line.indexOf('"', i);
        value += line.substring(i, quote);
        if (line[quote + 1] === '"') {
          value += '"';
          i = quote + 2;
        } else {
          at = quote + 2;
          break;
        }
      }
      fields.push(value);
    } else {
      const comma = line.indexOf(',', at);
      const end = comma < 0 ? line.length : comma;
      fields.push(line.substring(at, end));
      at = end + 1;
    }
  }
  return fields;
}

// The core marks a name that starts like a spreadsheet's formula with a "'"
// before it, so that a spreadsheet shows it as text; the page's own table
// shows the name itself.
const TEXT_MARKED = /^'[=+\-@\t\r]/;
const withoutTextMark = (text) => (TEXT_MARKED.test(text) ? text.substring(1) : text);

// "H:MM:SS[.f]" as seconds.
function durationSeconds(text) {
  const [hours, minutes, seconds] = text.split(':');
  return Number(hours) * 3600 + Number(minutes) * 60 + Number(seconds);
}

function durationText(seconds) {
  const whole = Math.round(seconds);
  const two = (n) => String(n).padStart(2, '0');
  return `${Math.floor(whole / 3600)}:${two(Math.floor(whole / 60) % 60)}:${two(whole % 60)}`;
}

// A file's rows from its summary: the header first, which every file's output repeats.
async function loadTrips(entry) {
  entry.trips = [];
  const output = await outputOf(entry, trackProtocol.openProgram, trackProtocol.tripTable);
  const lines = (await output.out.text()).replace(CSV_BYTE_ORDER_MARK, '').split('\r\n').filter((l) => l !== '');
  trips.header = lines[0];
  entry.trips = lines.slice(1).map((line, track) => {
    const fields = csvFields(line);
    return { line, entry, track, values: Object.fromEntries(TRIP_COLUMNS.map((column, i) =>
      [column.key, column.kind ? fields[i] : withoutTextMark(fields[i])])) };
  });
}

function tripRows() {
  const from = document.getElementById('trips-from').value;
  const to = document.getElementById('trips-to').value;
  const rows = [...page.entries.values()].flatMap((entry) => entry.trips || []).filter((row) => {
    const day = row.values.start_jst.substring(0, 10);
    return (!from || day >= from) && (!to || day <= to);
  });
  const column = TRIP_COLUMNS.find((c) => c.key === trips.sortKey);
  if (column) {
    const value = (row) => {
      const text = row.values[column.key];
      if (column.kind === 'duration') return durationSeconds(text);
      if (column.kind === 'number') return text === '' ? -Infinity : Number(text);
      return text;
    };
    rows.sort((a, b) => {
      const x = value(a);
      const y = value(b);
      const order = x < y ? -1 : x > y ? 1 : 0;
      return trips.descending ? -order : order;
    });
  }
  return rows;
}

// A trip's row, made the first time it is shown.
function tripRowElement(row) {
  if (row.element) return row.element;
  row.element = element('tr', {}, TRIP_COLUMNS.map((column, i) => {
    if (i !== 1) return element('td', { 'data-label': column.title, text: row.values[column.key] });
    // The trip's name selects it: the map shows it whole.
    const show = element('button', { type: 'button', class: 'trip', text: row.values.name,
      'aria-label': `Show ${row.values.name} (${row.values.start_jst}) on the map` });
    show.addEventListener('click', () => {
      const bounds = row.entry.trackBounds[row.track];
      if (bounds) page.map.fitBounds(bounds, { padding: [20, 20], animate: false });
    });
    return element('th', { scope: 'row' }, [
      element('span', { class: 'swatch', style: `background:${row.entry.colour}`, 'aria-hidden': 'true' }), show]);
  }));
  return row.element;
}

function renderTrips() {
  const table = document.getElementById('trips');
  const head = table.tHead.rows[0];
  head.replaceChildren(...TRIP_COLUMNS.map((column) => {
    const sorted = trips.sortKey === column.key;
    const button = element('button', { type: 'button', class: 'sort', text: column.title });
    button.addEventListener('click', () => {
      trips.descending = sorted ? !trips.descending : false;
      trips.sortKey = column.key;
      trips.first = 0;
      renderTrips();
      document.querySelector(`#trips th[data-key="${column.key}"] button`).focus();
    });
    return element('th', { scope: 'col', 'data-key': column.key,
      'aria-sort': sorted ? (trips.descending ? 'descending' : 'ascending') : 'none' }, [button]);
  }));
  const rows = tripRows();
  trips.first = Math.max(0, Math.min(trips.first, Math.floor((rows.length - 1) / TRIP_ROWS_SHOWN) * TRIP_ROWS_SHOWN));
  const pageRows = rows.slice(trips.first, trips.first + TRIP_ROWS_SHOWN);
  const pages = document.querySelector('.trip-pages');
  pages.hidden = rows.length <= TRIP_ROWS_SHOWN;
  document.getElementById('trips-shown').textContent =
    `Trips ${trips.first + 1} to ${trips.first + pageRows.length} of ${rows.length}`;
  document.getElementById('trips-earlier').disabled = trips.first === 0;
  document.getElementById('trips-later').disabled = trips.first + TRIP_ROWS_SHOWN >= rows.length;
  // Each row's element is made once; where the rows shown so far lead the
  // rows to show (files arriving, in the order they were opened), only the
  // new ones are added.
  const body = table.tBodies[0];
  const elements = pageRows.map(tripRowElement);
  const shown = body.children;
  const leading = shown.length <= elements.length && elements.every((tr, i) => i >= shown.length || shown[i] === tr);
  if (leading) body.append(...elements.slice(shown.length));
  else body.replaceChildren(...elements);
  const total = (key) => rows.reduce((sum, row) => sum + Number(row.values[key] || 0), 0);
  const driving = rows.reduce((sum, row) => sum + durationSeconds(row.values.driving_time), 0);
  const distance = total('distance_km');
  const fastest = rows.reduce((most, row) => (row.values.max_kmh === '' ? most : Math.max(most, Number(row.values.max_kmh))), -1);
  const totals = {
    file: `${rows.length} trips`, name: 'Total', duration: durationText(rows.reduce((sum, row) =>
      sum + durationSeconds(row.values.duration), 0)), driving_time: durationText(driving), distance_km: distance.toFixed(3),
    average_kmh: driving > 0 ? (distance / driving * 3600).toFixed(1) : '', max_kmh: fastest >= 0 ? fastest.toFixed(1) : '',
    points: String(total('points')), segments: String(total('segments')),
  };
  document.getElementById('trips-download').disabled = trips.header === '';
  table.tFoot.replaceChildren(element('tr', {}, TRIP_COLUMNS.map((column, i) =>
    element(i === 1 ? 'th' : 'td', i === 1 ? { scope: 'row', text: totals[column.key] || '' }
      : { 'data-label': column.title, text: totals[column.key] || '' }))));
}

// The whole table as the program writes it: every file's rows, in the order the files were opened.
function tripTableBlob() {
  const lines = [...page.entries.values()].flatMap((entry) => (entry.trips || []).map((row) => row.line));
  return new Blob([CSV_BYTE_ORDER_MARK, [trips.header || '', ...lines].map((line) => `${line}\r\n`).join('')],
    { type: 'text/csv' });
}

function currentZone() {
  const zone = document.getElementById('time-zone').value.trim();
  return ZONE_PATTERN.test(zone) ? zone : '';
}

// A file's messages: the first of them and how many more there are, and
// the whole list as a download; a damaged archive's hundreds of thousands of
// warnings would hold the page for seconds.
function showMessages(entry, opened) {
  const more = opened.messageLines - trackProtocol.messageLinesShown;
  const shown = more > 0 ? `${opened.messagesHead}… and ${more} more lines` : opened.messagesHead;
  // It scrolls: the keyboard reaches it.
  entry.body.append(element('pre', { class: 'summary', tabindex: '0', 'aria-label': `Messages for ${entry.file.name}`,
    text: shown }));
  if (more <= 0) return;
  const all = element('button', { type: 'button', text: 'Download all the messages' });
  all.addEventListener('click', () => save(opened.messageBytes, `${entry.base}.messages.txt`));
  entry.body.append(element('p', {}, [all]));
}

// Converts the file to GPX in the zone of the moment and shows what came of it.
async function convert(entry) {
  entry.zone = currentZone();
  entry.outputs.clear();
  entry.points = null;
  entry.trips = [];
  entry.trackBounds = [];
  entry.bounds = null;
  entry.layers.clearLayers();
  entry.body.replaceChildren();
  entry.status.className = '';
  entry.status.textContent = 'Waiting for the converter…';
  entry.written.clear();
  let opened;
  const started = performance.now();
  try {
    entry.parts = await partsOf(entry);
    // The trip table is asked for at once, in the same parts, and first: its
    // geodesics make it the longer conversion.
    outputOf(entry, trackProtocol.openProgram, trackProtocol.tripTable).catch(() => null);
    const opening = Promise.all(entry.parts.map((part) =>
      send(trackProtocol.openRequest(entry.id, entry.file, entry.zone, part)))).then(joinParts);
    opened = await opening;
    opened.seconds = (performance.now() - started) / 1000;
  } catch (error) {
    entry.status.textContent = `The conversion failed in the browser: ${error.message}`;
    entry.status.className = 'status-failed';
    return entry;
  }
  entry.opened = opened;
  entry.format = opened.format;
  const outcome = opened.status === 0 ? 'converted'
    : 'stopped with an error (exit status 1); what was converted so far is kept';
  entry.status.textContent = `${opened.format}, ${outcome} in ${opened.seconds.toFixed(1)} s.`;
  if (opened.status !== 0) entry.status.className = 'status-failed';
  const zoneNote = opened.format === 'drive log'
    ? (entry.zone ? `The time zone ${entry.zone} does not apply to drive logs: their records carry UTC.` : '')
    : `Times read in the zone ${opened.zone || (opened.format === 'PCX5' ? '+09:00 (PCX5 when none is given)' : 'UTC (track text when none is given)')}; changing the zone above converts the file again.`;
  if (zoneNote) entry.body.append(element('p', { class: 'zone-note', text: zoneNote }));
  showMessages(entry, opened);
  entry.drawn = false;
  try {
    await drawTracks(entry, opened.tracks);
  } catch (error) {
    // The file is converted whatever the map makes of it: its downloads and trips stay.
    entry.body.append(element('p', { class: 'status-failed', text: `The map could not draw this file: ${error.message}` }));
  }
  entry.drawn = true;
  addDownloads(entry, opened);
  entry.tripsDone = false;
  try {
    await loadTrips(entry);
  } catch (error) {
    entry.trips = [];
    entry.body.append(element('p', { class: 'status-failed', text: `The trip table failed in the browser: ${error.message}` }));
  }
  entry.tripsDone = true;
  soon(renderTrips);
  // Photos chosen before the drives were opened find their places on them now.
  if (photos.list.length > 0) soon(placePhotos);
  return entry;
}

// The card goes, with its lines on the map and what the worker keeps for it.
function removeEntry(entry) {
  entry.layers.remove();
  entry.card.remove();
  page.entries.delete(entry.id);
  soon(renderTrips);
  soon(fitArchive);
  if (photos.list.length > 0) soon(placePhotos);
  return send(trackProtocol.forgetRequest(entry.id), ownWorker(entry)).catch(() => null);
}

async function openFile(file) {
  const id = page.nextId++;
  const status = element('p', { text: 'Waiting for the converter…', role: 'status' });
  const remove = element('button', { type: 'button', class: 'remove', text: 'Remove', 'aria-label': `Remove ${file.name}` });
  const body = element('div');
  const card = element('article', { class: 'result', 'aria-labelledby': `file-${id}` },
    [element('h3', { id: `file-${id}`, text: file.name }), status, body, remove]);
  document.getElementById('results').append(card);
  // Each file in a colour of its own, in the page's palette in turn.
  const colour = COLOURS[page.colour++ % COLOURS.length];
  const entry = { id, file, card, status, body, outputs: new Map(), format: null, opened: null, zone: '', trips: [],
    parts: [trackProtocol.wholeFile], written: new Map(),
    colour, bounds: null, trackBounds: [],
    base: file.name.replace(/\.[^.]*$/, ''), layers: L.layerGroup().addTo(page.map), downloadLines: new Map() };
  page.entries.set(id, entry);
  remove.addEventListener('click', () => removeEntry(entry));
  return convert(entry);
}

// A folder's files are given their cards a few dozen to a task, so that the page answers while a thousand arrive.
const CARDS_AT_ONCE = 50;

async function openFiles(files) {
  const converting = [];
  for (const [i, file] of Array.from(files).entries()) {
    if (i > 0 && i % CARDS_AT_ONCE === 0) await nextTask();
    converting.push(openFile(file));
  }
  const entries = await Promise.all(converting);
  return entries.map((entry) => entry.id);
}

// A zone typed after opening: the text files are converted again in it.
function zoneChanged() {
  const zone = currentZone();
  const converting = [];
  for (const entry of page.entries.values()) {
    if (entry.opened && entry.format !== 'drive log' && entry.zone !== zone) converting.push(convert(entry));
  }
  return Promise.all(converting);
}

// "Download all": the chosen outputs of every file, each as its own download
// gives it, in one zip, stored as they are. A file's outputs go under its
// folder's path (a chosen folder's files keep theirs), and a name met twice
// gets its number, so that no entry covers another. Each output is read and
// handed to the zip a piece at a time: only the zip's own pieces are held.
const ALL_CHOICES = [
  { key: 'gpxtrack', label: 'GPX', checked: true },
  { key: 'gpxtrack:kml', label: 'KML' },
  { key: 'gpxtrack:geojson', label: 'GeoJSON' },
  { key: 'gpxtrack:csv', label: 'CSV' },
  { key: 'logtrack', label: 'Track text (drive logs)' },
  { key: 'pcxtrack', label: 'PCX5 (drive logs and track text)' },
  { key: 'dmslist', label: 'DMS listing (drive logs and track text)' },
  { key: 'unitlist', label: 'Unit list (drive logs and track text)' },
];

function chosenForAll() {
  return ALL_CHOICES.filter((choice) => document.getElementById(`all-${choice.key.replace(':', '-')}`).checked)
    .map((choice) => choice.key);
}

async function zipOfAll(keys) {
  const pieces = [];
  let failure = null;
  const zip = new fflate.Zip((error, piece) => {
    if (error) failure = error;
    else pieces.push(piece);
  });
  const taken = new Set();
  let files = 0;
  for (const entry of page.entries.values()) {
    if (!entry.opened || entry.downloadLines.size === 0) continue;
    const folder = (entry.file.webkitRelativePath || entry.file.name).replace(/[^/]*$/, '');
    for (const item of DOWNLOADS[entry.format]) {
      if (!keys.includes(downloadKey(item.program, item.format))) continue;
      const output = await outputOf(entry, item.program, item.format);
      if (output.status === FAILED_STATUS) continue;
      let name = `${folder}${entry.base}${item.extension}`;
      for (let n = 2; taken.has(name); n++) name = `${folder}${entry.base} (${n})${item.extension}`;
      taken.add(name);
      const stored = new fflate.ZipPassThrough(name);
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

async function downloadAll() {
  const note = document.getElementById('download-all-note');
  const button = document.getElementById('download-all');
  button.disabled = true;
  note.textContent = 'Converting…';
  try {
    const { blob, files } = await zipOfAll(chosenForAll());
    save(blob, 'drivelog-tracks.zip');
    note.textContent = `Saved drivelog-tracks.zip: ${files} files.`;
  } catch (error) {
    note.textContent = `The zip failed in the browser: ${error.message}`;
  } finally {
    button.disabled = false;
  }
}

// What every file's arrival or going would do again (the table drawn anew,
// the map fitted to every file, which redraws every line): done once for
// all that come within a while, so that a folder of a thousand files costs
// no thousand redrawings. The while grows with what is drawn, a
// millisecond a trip row or map line, so that redrawing takes a small share
// of the page's time however many files there are.
const SOON_MS = 300;

function soon(task) {
  if (page.soon.has(task)) return;
  page.soon.add(task);
  let drawn = 0;
  for (const entry of page.entries.values()) drawn += entry.trips.length + entry.trackBounds.length;
  setTimeout(() => {
    page.soon.delete(task);
    task();
  }, Math.max(SOON_MS, drawn));
}

// The map shows every file's tracks at once.
function fitArchive() {
  let all = null;
  for (const entry of page.entries.values()) {
    if (!entry.bounds) continue;
    all = all ? all.extend(entry.bounds) : L.latLngBounds(entry.bounds.getSouthWest(), entry.bounds.getNorthEast());
  }
  // Fitting redraws every line: only where the archive's bounds have grown.
  if (all && !(page.fitted && page.fitted.equals(all))) page.map.fitBounds(all, { padding: [20, 20], animate: false });
  page.fitted = all;
}

// The files of a drop, those in dropped folders too, however deep.
async function filesDropped(transfer) {
  const entries = [...transfer.items].map((item) => item.webkitGetAsEntry && item.webkitGetAsEntry()).filter(Boolean);
  if (entries.length === 0) return [...transfer.files];
  const files = [];
  const walk = async (entry) => {
    if (entry.isFile) {
      files.push(await new Promise((resolve, reject) => entry.file(resolve, reject)));
      return;
    }
    const reader = entry.createReader();
    for (;;) {
      const batch = await new Promise((resolve, reject) => reader.readEntries(resolve, reject));
      if (batch.length === 0) break;
      for (const child of batch) await walk(child);
    }
  };
  for (const entry of entries) await walk(entry);
  return files;
}

function setUp() {
  page.map = L.map('map', { keyboard: true }).setView([35.0, 135.76], 10);
  trackBackground.setUpBackground(L, page.map, document.getElementById('map-background'));
  const folder = document.getElementById('folder-input');
  folder.addEventListener('change', () => { openFiles(folder.files); folder.value = ''; });
  startWorkers();
  setUpPhotos();
  for (const id of ['trips-from', 'trips-to']) {
    document.getElementById(id).addEventListener('change', () => {
      trips.first = 0;
      renderTrips();
    });
  }
  for (const [id, step] of [['trips-earlier', -TRIP_ROWS_SHOWN], ['trips-later', TRIP_ROWS_SHOWN]]) {
    document.getElementById(id).addEventListener('click', () => {
      trips.first += step;
      renderTrips();
    });
  }
  const formats = document.getElementById('all-formats');
  for (const choice of ALL_CHOICES) {
    const id = `all-${choice.key.replace(':', '-')}`;
    formats.append(element('span', { class: 'choice' }, [
      element('input', { type: 'checkbox', id, ...(choice.checked ? { checked: '' } : {}) }),
      element('label', { for: id, text: choice.label })]));
  }
  document.getElementById('download-all').addEventListener('click', downloadAll);
  document.getElementById('trips-download').addEventListener('click', () => save(tripTableBlob(), 'trips.csv'));
  renderTrips();
  const input = document.getElementById('file-input');
  input.addEventListener('change', () => { openFiles(input.files); input.value = ''; });
  document.getElementById('time-zone').addEventListener('change', zoneChanged);
  // Files and folders dropped anywhere on the page are taken; the box shows where.
  const zone = document.getElementById('drop-zone');
  document.addEventListener('dragover', (event) => { event.preventDefault(); zone.classList.add('over'); });
  document.addEventListener('dragleave', (event) => { if (!event.relatedTarget) zone.classList.remove('over'); });
  document.addEventListener('drop', (event) => {
    event.preventDefault();
    zone.classList.remove('over');
    // Photos among the dropped files go to the photos, the rest are tracks.
    filesDropped(event.dataTransfer).then((files) => {
      addPhotos(files.filter(isPhoto));
      return openFiles(files.filter((file) => !isPhoto(file)));
    });
  });
}

// Photos: their times from their EXIF as the camera wrote them, read in the
// camera's zone and set right by its clock offset, and their places on the
// drives (geotag.js) from every track point of the files on the map.
const PHOTO_EXTENSIONS = /\.(jpe?g|heic|heif|tiff?|dng|cr2|cr3|nef|arw|orf|rw2|raf|pef|srw)$/i;
const photos = { list: [], layer: null, seeking: null };

function isPhoto(file) {
  return PHOTO_EXTENSIONS.test(file.name);
}

// A photo's name without its extension, as most programs name its sidecar.
const baseName = (name) => name.replace(/\.[^.]*$/, '');

async function readPhoto(file) {
  try {
    // The date as written: a Date would be read in this computer's zone.
    const tags = await exifr.parse(file, {
      pick: ['DateTimeOriginal', 'SubSecTimeOriginal', 'OffsetTimeOriginal'], reviveValues: false });
    if (!tags || !tags.DateTimeOriginal) return { file, name: file.name, error: 'it has no DateTimeOriginal' };
    return { file, name: file.name, dateTime: String(tags.DateTimeOriginal).trim(),
      subSeconds: String(tags.SubSecTimeOriginal ?? '').trim(), ownZone: String(tags.OffsetTimeOriginal ?? '').trim() };
  } catch (error) {
    return { file, name: file.name, error: `it could not be read (${error.message})` };
  }
}

async function addPhotos(files) {
  if (files.length === 0) return;
  photos.list.push(...await Promise.all(Array.from(files, readPhoto)));
  await placePhotos();
}

// Every track point of every opened file, asked of the workers once a file.
async function trackPoints() {
  const segments = [];
  for (const entry of page.entries.values()) {
    if (!entry.opened) continue;
    if (!entry.points) {
      entry.points = send(trackProtocol.pointsRequest(entry.id, entry.file, entry.zone)).then((reply) => reply.segments);
    }
    segments.push(...await entry.points);
  }
  return segments;
}

function photoSettings() {
  const zone = document.getElementById('camera-zone').value.trim();
  const offset = Number(document.getElementById('camera-offset').value);
  const limit = Number(document.getElementById('gap-limit').value);
  return { zone: trackGeotag.zoneMinutes(zone) === null ? null : zone, offset: Number.isFinite(offset) ? offset : 0,
    limit: Number.isFinite(limit) && limit >= 0 ? limit : 60 };
}

// The zone a photo's time is read in: its own where it says one.
function photoZone(photo, settings) {
  return photo.ownZone && trackGeotag.zoneMinutes(photo.ownZone) !== null ? photo.ownZone : settings.zone;
}

async function placePhotos() {
  const settings = photoSettings();
  const status = document.getElementById('photo-status');
  if (settings.zone === null) {
    status.textContent = 'The camera time zone is none: give it as +09:00.';
    return;
  }
  const segments = await trackPoints();
  for (const photo of photos.list) {
    if (photo.error) continue;
    photo.zone = photoZone(photo, settings);
    photo.utc = trackGeotag.photoTime(photo.dateTime, photo.subSeconds, photo.zone, settings.offset);
    photo.place = photo.utc === null ? { reason: 'its time is no date' }
      : trackGeotag.place(segments, photo.utc, settings.limit);
  }
  const tagged = photos.list.filter((photo) => photo.place && !photo.place.reason).length;
  status.textContent = `${tagged} of ${photos.list.length} photos placed on the drives.`;
  renderPhotos();
}

function renderPhotos() {
  photos.layer.clearLayers();
  const rows = photos.list.map((photo) => {
    const cells = [element('th', { scope: 'row', text: photo.name })];
    if (photo.error) {
      cells.push(element('td', { colspan: '5', text: `Not read: ${photo.error}.` }));
      return element('tr', {}, cells);
    }
    const utc = photo.utc === null ? null : new Date(photo.utc).toISOString();
    cells.push(element('td', { text: `${photo.dateTime}${photo.subSeconds ? `.${photo.subSeconds}` : ''} (${photo.zone})` }),
      element('td', { text: utc ? stampText(utc, JST_OFFSET_MS) : '' }),
      element('td', { text: utc ? stampText(utc, 0) : '' }));
    if (photo.place.reason) {
      cells.push(element('td', { text: `Not tagged: ${photo.place.reason}` }));
    } else {
      cells.push(element('td', { text: `${photo.place.latitude.toFixed(8)}, ${photo.place.longitude.toFixed(8)} ` +
        `(${photo.place.how})` }));
      L.circleMarker([photo.place.latitude, photo.place.longitude], { radius: 6, color: '#111', className: 'photo' })
        .bindTooltip(textOf(photo.name)).addTo(photos.layer);
    }
    const find = element('button', { type: 'button', text: 'Find the offset',
      'aria-label': `Find the camera's clock offset from where ${photo.name} was taken` });
    find.addEventListener('click', () => seekOffset(photo));
    cells.push(element('td', {}, [find]));
    return element('tr', {}, cells);
  });
  document.querySelector('#photos tbody').replaceChildren(...rows);
}

function seekOffset(photo) {
  photos.seeking = photo;
  document.getElementById('photo-status').textContent = `Click the place on the map where ${photo.name} was taken ` +
    '(or move the map there and press Enter on it).';
  document.getElementById('map').focus();
}

// The offset that puts the photo's time at the track point nearest to where it was taken.
async function offsetFrom(photo, latlng) {
  photos.seeking = null;
  const status = document.getElementById('photo-status');
  const segments = await trackPoints();
  let nearest = null;
  const across = Math.cos(latlng.lat * Math.PI / 180);
  for (const { times, latitudes, longitudes } of segments) {
    for (let i = 0; i < times.length; i++) {
      const north = latitudes[i] - latlng.lat;
      const east = (longitudes[i] - latlng.lng) * across;
      const distance = north * north + east * east;
      if (nearest === null || distance < nearest.distance) nearest = { distance, time: times[i] };
    }
  }
  const settings = photoSettings();
  const camera = trackGeotag.photoTime(photo.dateTime, photo.subSeconds, photoZone(photo, settings) ?? '', 0);
  if (nearest === null || camera === null) {
    status.textContent = nearest === null ? 'There are no track points to find the offset by.'
      : `${photo.name}'s time is no date.`;
    return;
  }
  const offset = Math.round(camera - nearest.time) / 1000;
  document.getElementById('camera-offset').value = String(offset);
  await placePhotos();
  status.textContent = `The camera's clock offset is ${offset} s, from ${photo.name} at the track point nearest to ` +
    `its place. ${status.textContent}`;
}

// A position as XMP writes it: degrees, then minutes to eight decimals, and the hemisphere.
function xmpCoordinate(degrees, positive, negative) {
  const magnitude = Math.abs(degrees);
  let whole = Math.floor(magnitude);
  let minutes = ((magnitude - whole) * 60).toFixed(8);
  if (minutes.startsWith('60')) {
    whole += 1;
    minutes = (0).toFixed(8);
  }
  return `${whole},${minutes}${degrees < 0 ? negative : positive}`;
}

const xmlText = (text) => text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');

function sidecar(photo) {
  return ['<?xml version="1.0" encoding="UTF-8"?>',
    '<x:xmpmeta xmlns:x="adobe:ns:meta/">',
    ' <rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">',
    '  <rdf:Description rdf:about="" xmlns:exif="http://ns.adobe.com/exif/1.0/">',
    `   <exif:GPSLatitude>${xmpCoordinate(photo.place.latitude, 'N', 'S')}</exif:GPSLatitude>`,
    `   <exif:GPSLongitude>${xmpCoordinate(photo.place.longitude, 'E', 'W')}</exif:GPSLongitude>`,
    `   <exif:GPSTimeStamp>${xmlText(new Date(photo.utc).toISOString())}</exif:GPSTimeStamp>`,
    '   <exif:GPSMapDatum>WGS-84</exif:GPSMapDatum>',
    '  </rdf:Description>',
    ' </rdf:RDF>',
    '</x:xmpmeta>', ''].join('\n');
}

const taggedPhotos = () => photos.list.filter((photo) => photo.place && !photo.place.reason);

function sidecarsZip() {
  const full = document.getElementById('sidecar-full').checked;
  const files = {};
  for (const photo of taggedPhotos()) {
    files[`${full ? photo.name : baseName(photo.name)}.xmp`] = fflate.strToU8(sidecar(photo));
  }
  return new Blob([fflate.zipSync(files, { level: 0 })], { type: 'application/zip' });
}

const csvField = (text) => (/[",\r\n]/.test(text) ? `"${text.replace(/"/g, '""')}"` : text);

// For exiftool -csv=: the photos by their names in their folder, EXIF's GPS tags.
function exiftoolCsv() {
  const lines = ['SourceFile,GPSLatitude,GPSLatitudeRef,GPSLongitude,GPSLongitudeRef,GPSDateTime,GPSMapDatum'];
  for (const photo of taggedPhotos()) {
    const { latitude, longitude } = photo.place;
    const time = new Date(photo.utc).toISOString().replace(/-/g, ':').replace('T', ' ').replace(/\.000Z$/, 'Z');
    lines.push([csvField(photo.name), Math.abs(latitude).toFixed(9), latitude < 0 ? 'S' : 'N',
      Math.abs(longitude).toFixed(9), longitude < 0 ? 'W' : 'E', time, 'WGS-84'].join(','));
  }
  return new Blob([lines.map((line) => `${line}\n`).join('')], { type: 'text/csv' });
}

function setUpPhotos() {
  photos.layer = L.layerGroup().addTo(page.map);
  const input = document.getElementById('photo-input');
  input.addEventListener('change', () => {
    addPhotos(Array.from(input.files));
    input.value = '';
  });
  for (const id of ['camera-zone', 'camera-offset', 'gap-limit']) {
    document.getElementById(id).addEventListener('change', placePhotos);
  }
  page.map.on('click', (event) => { if (photos.seeking) offsetFrom(photos.seeking, event.latlng); });
  document.getElementById('map').addEventListener('keydown', (event) => {
    if (event.key === 'Enter' && photos.seeking) offsetFrom(photos.seeking, page.map.getCenter());
  });
  document.getElementById('photos-xmp').addEventListener('click', () => save(sidecarsZip(), 'photo-sidecars.zip'));
  document.getElementById('photos-csv').addEventListener('click', () => save(exiftoolCsv(), 'photos.csv'));
}

async function base64Of(blob) {
  return new Promise((resolve) => {
    const reader = new FileReader();
    reader.onload = () => resolve(reader.result.substring(reader.result.indexOf(',') + 1));
    reader.readAsDataURL(blob);
  });
}

// For the browser test: the same roads the buttons take.
window.trackPage = {
  openFiles,
  nextId: () => page.nextId,
  // Whether the file's card has come to its end, converted or failed.
  settled(id) {
    const entry = page.entries.get(id);
    return Boolean(entry) && !/^(Waiting|Converting)/.test(entry.status.textContent) &&
      (!entry.opened || entry.tripsDone) && page.soon.size === 0;
  },
  // Whether the file is converted and on the map, its downloads offered (its trips may still be coming).
  drawn(id) {
    const entry = page.entries.get(id);
    return Boolean(entry) && (entry.drawn || (!/^(Waiting|Converting)/.test(entry.status.textContent) && !entry.opened));
  },
  zoneChanged,
  async output(id, program, format = '') {
    const output = await outputOf(page.entries.get(id), program, format);
    return { status: output.status, err: output.err, base64: await base64Of(output.out) };
  },
  async download(id, program, format = '') {
    const entry = page.entries.get(id);
    const item = DOWNLOADS[entry.format].find((candidate) =>
      downloadKey(candidate.program, candidate.format) === downloadKey(program, format));
    if (!entry.downloadLines.has(downloadKey(program, format))) return { offered: false };
    return { offered: true, ...(await download(entry, item)), status: entry.status.textContent };
  },
  async entry(id) {
    const entry = page.entries.get(id);
    return { format: entry.format, path: entry.file.webkitRelativePath || entry.file.name,
      status: entry.opened ? entry.opened.status : null,
      statusText: entry.status.textContent, cardText: entry.card.textContent,
      summary: entry.opened ? await entry.opened.messages.text() : '',
      summaryBase64: entry.opened ? await base64Of(entry.opened.messageBytes) : '',
      tracks: entry.opened ? entry.opened.tracks.map((track) => ({ name: track.name, points: track.points,
        segments: track.segments.length, first: track.first, last: track.last })) : [],
      waypoints: entry.opened ? entry.opened.waypoints : [],
      routes: entry.opened ? entry.opened.routes.map((route) => ({ name: route.name,
        points: route.points.map((point) => ({ name: point.name, position: point.position })) })) : [],
      waypointMarks: entry.card.isConnected ? document.querySelectorAll('.waypoint').length : 0,
      downloads: [...entry.downloadLines.keys()] };
  },
  async remove(id) {
    const reply = await removeEntry(page.entries.get(id));
    return { kept: reply ? reply.kept : null };
  },
  zonePatternCompiles() {
    try {
      new RegExp(document.getElementById('time-zone').pattern, 'v');
      return true;
    } catch {
      return false;
    }
  },
  // The workers start again with these texts before and after their own (the test breaks them so), and so
  // does a worker that takes another's place after a failure, until the next call.
  restartWorker(before, after) {
    page.workerSource = { before, after };
    restartWorkers();
  },
  timeText: (stamp) => [stampText(stamp, 0), stampText(stamp, JST_OFFSET_MS)],
  // Every tooltip on the map open, and what they show.
  tooltips() {
    const shown = [];
    for (const group of [...[...page.entries.values()].map((entry) => entry.layers), photos.layer]) {
      group.eachLayer((layer) => {
        if (!layer.getTooltip()) return;
        layer.openTooltip(layer.getLatLng ? layer.getLatLng() : layer.getBounds().getCenter());
        shown.push({ text: layer.getTooltip().getElement().textContent,
          elements: layer.getTooltip().getElement().querySelectorAll('img, script').length });
        layer.closeTooltip();
      });
    }
    return shown;
  },
  // The segments drawn as lines on the map, each track's in one line.
  lineCount() {
    let segments = 0;
    for (const entry of page.entries.values()) {
      entry.layers.eachLayer((layer) => {
        if (layer instanceof L.Polyline && layer.options.className === 'track-line') segments += layer.segmentCount;
      });
    }
    return segments;
  },
  mapView() {
    const bounds = page.map.getBounds();
    return { south: bounds.getSouth(), north: bounds.getNorth(), west: bounds.getWest(), east: bounds.getEast() };
  },
  tripTableCsv: async () => base64Of(tripTableBlob()),
  // The zip "Download all" makes of these outputs (keys as downloadKey gives them).
  zipOfAll: async (keys) => base64Of((await zipOfAll(keys)).blob),
  // The photos as the page placed them, and its downloads for them.
  photos: () => photos.list.map((photo) => ({ name: photo.name, error: photo.error || '', utc: photo.utc ?? null,
    place: photo.place || null })),
  // The map moved to a place, close up, and where on the screen the place is.
  showPlace(lat, lon) {
    page.map.setView([lat, lon], 18, { animate: false });
    const box = document.getElementById('map').getBoundingClientRect();
    const point = page.map.latLngToContainerPoint([lat, lon]);
    return { x: box.left + point.x, y: box.top + point.y };
  },
  sidecarsZip: async () => base64Of(sidecarsZip()),
  exiftoolCsv: async () => base64Of(exiftoolCsv()),
  tripRowCount: () => document.querySelectorAll('#trips tbody tr').length,
};

setUp();
