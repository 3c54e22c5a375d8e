// The trip table: gpxtrack --summary's rows of every file, in the order the
// files were opened, shown sorted and filtered as the user asks; its CSV is
// the program's bytes, byte for byte, less the rows of trips outside the days
// chosen. Its columns are read by the names in the summary's header.
import { csvFields } from './csv.js';
import { element, keepChildren, save } from './dom.js';
import { allEntries } from './files.js';
import { outputOf } from './outputs.js';
import { protocol } from './protocol.js';
import { clockText, two } from './times.js';
import { inDates } from './trip_filter.js';
import { chooseTrip, renderTripList } from './trip_list.js';
import { onLanguage, phrase, t, worded } from './words.js';

// The columns shown, by the summary's header names, in the order shown.
// A column's title is the key of its words; a time's cell is written as the page writes times.
const TRIP_COLUMNS = [
  { key: 'file', title: 'fileFigure' },
  { key: 'name', title: 'nameColumn' },
  { key: 'start_jst', title: 'startJstColumn', time: true },
  { key: 'end_jst', title: 'endJstColumn', time: true },
  { key: 'start_utc', title: 'startUtcColumn', time: true },
  { key: 'end_utc', title: 'endUtcColumn', time: true },
  { key: 'duration', title: 'durationFigure', kind: 'duration' },
  { key: 'driving_time', title: 'drivingFigure', kind: 'duration' },
  { key: 'distance_km', title: 'distanceColumn', kind: 'number' },
  { key: 'average_kmh', title: 'averageColumn', kind: 'number' },
  { key: 'max_kmh', title: 'topColumn', kind: 'number' },
  { key: 'points', title: 'pointsColumn', kind: 'number' },
  { key: 'segments', title: 'segmentsColumn', kind: 'number' },
];
// The column whose cell is the trip's own: its name, which shows it on the map.
const NAME_KEY = 'name';
const CSV_BYTE_ORDER_MARK = '\uFEFF';
// The table shows this many trips at a time, with buttons to the others: a
// table of thousands of rows takes the page half a second to lay out at
// every change. The total row and the CSV hold every trip.
const TRIP_ROWS_SHOWN = 200;
const trips = { header: '', sortKey: null, descending: false, first: 0 };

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
  return `${Math.floor(whole / 3600)}:${two(Math.floor(whole / 60) % 60)}:${two(whole % 60)}`;
}

// Where each shown column is among the header's fields.
function columnPlaces(header) {
  const names = csvFields(header);
  return TRIP_COLUMNS.map((column) => {
    const place = names.indexOf(column.key);
    if (place < 0) throw new Error(`the trip table has no column ${column.key}`);
    return place;
  });
}

// A file's rows from its summary: the header first, which every file's output repeats.
export async function loadTrips(entry) {
  entry.trips = [];
  const output = await outputOf(entry, protocol.openProgram, protocol.tripTable);
  const lines = (await output.out.text()).replace(CSV_BYTE_ORDER_MARK, '').split('\r\n').filter((l) => l !== '');
  const places = columnPlaces(lines[0]);
  trips.header = lines[0];
  entry.trips = lines.slice(1).map((line, track) => {
    const fields = csvFields(line);
    return { line, entry, track, values: Object.fromEntries(TRIP_COLUMNS.map((column, i) =>
      [column.key, column.kind ? fields[places[i]] : withoutTextMark(fields[places[i]])])) };
  });
}

function tripRows() {
  const rows = [...allEntries()].flatMap((entry) => entry.trips || []).filter(inDates);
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
  row.element = element('tr', {}, TRIP_COLUMNS.map((column) => {
    if (column.key !== NAME_KEY) {
      const value = row.values[column.key];
      return element('td', { 'data-label': t(column.title), text: column.time ? clockText(value) : value });
    }
    // The trip's name chooses it, as the trip list does: the map shows it whole.
    const show = element('button', { type: 'button', class: 'trip', text: row.values.name,
      'aria-label': t('showTrip', row.values.name, clockText(row.values.start_jst)) });
    show.addEventListener('click', () => chooseTrip(row));
    const colour = row.entry.trackDrawn?.[row.track]?.colour ?? row.entry.colour;
    return element('th', { scope: 'row' }, [
      element('span', { class: 'swatch', style: `background:${colour}`, 'aria-hidden': 'true' }), show]);
  }));
  return row.element;
}

export function renderTrips() {
  renderTripList();
  document.getElementById('trips-sort').value = trips.sortKey ? `${trips.sortKey}:${trips.descending ? 'down' : 'up'}` : '';
  const table = document.getElementById('trips');
  const head = table.tHead.rows[0];
  head.replaceChildren(...TRIP_COLUMNS.map((column) => {
    const sorted = trips.sortKey === column.key;
    const button = element('button', { type: 'button', class: 'sort', text: t(column.title) });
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
    t('tripsShown', trips.first + 1, trips.first + pageRows.length, rows.length);
  document.getElementById('trips-earlier').disabled = trips.first === 0;
  document.getElementById('trips-later').disabled = trips.first + TRIP_ROWS_SHOWN >= rows.length;
  // Each row's element is made once.
  keepChildren(table.tBodies[0], pageRows.map(tripRowElement));
  const total = (key) => rows.reduce((sum, row) => sum + Number(row.values[key] || 0), 0);
  const driving = rows.reduce((sum, row) => sum + durationSeconds(row.values.driving_time), 0);
  const distance = total('distance_km');
  const fastest = rows.reduce((most, row) => (row.values.max_kmh === '' ? most : Math.max(most, Number(row.values.max_kmh))), -1);
  const totals = {
    file: t('tripCount', rows.length), name: t('total'), duration: durationText(rows.reduce((sum, row) =>
      sum + durationSeconds(row.values.duration), 0)), driving_time: durationText(driving), distance_km: distance.toFixed(3),
    average_kmh: driving > 0 ? (distance / driving * 3600).toFixed(1) : '', max_kmh: fastest >= 0 ? fastest.toFixed(1) : '',
    points: String(total('points')), segments: String(total('segments')),
  };
  document.getElementById('trips-download').disabled = trips.header === '';
  table.tFoot.replaceChildren(element('tr', {}, TRIP_COLUMNS.map((column) => (column.key === NAME_KEY
    ? element('th', { scope: 'row', text: totals[column.key] || '' })
    : element('td', { 'data-label': t(column.title), text: totals[column.key] || '' })))));
}

// The table as the program writes it (every file's rows, in the order the
// files were opened), less the rows of trips outside the days chosen.
export function tripTableBlob() {
  const lines = [...allEntries()].flatMap((entry) => (entry.trips || []).filter(inDates).map((row) => row.line));
  return new Blob([CSV_BYTE_ORDER_MARK, [trips.header || '', ...lines].map((line) => `${line}\r\n`).join('')],
    { type: 'text/csv' });
}

// The table's "Sort by", above it, for where its headers are not shown (a phone's width) as well as beside them.
function addSortControl() {
  const options = [element('option', { value: '', ...worded('filesOrder') }), ...TRIP_COLUMNS.flatMap((column) => [
    element('option', { value: `${column.key}:up`, ...worded('ascending', phrase(column.title)) }),
    element('option', { value: `${column.key}:down`, ...worded('descending', phrase(column.title)) })])];
  const select = element('select', { id: 'trips-sort' }, options);
  select.addEventListener('change', () => {
    const [key, way] = select.value.split(':');
    trips.sortKey = key || null;
    trips.descending = way === 'down';
    trips.first = 0;
    renderTrips();
  });
  document.querySelector('#trips').closest('.table-scroll').before(element('p', { class: 'trip-sort' }, [
    element('label', { for: 'trips-sort', ...worded('sortBy') }), ' ', select]));
}

// The table's filters, pages and download.
export function setUpTrips() {
  addSortControl();
  // A date typed digit by digit filters as soon as it is a whole date (Chromium says so by "input").
  for (const id of ['trips-from', 'trips-to']) {
    for (const kind of ['input', 'change']) {
      document.getElementById(id).addEventListener(kind, () => {
        trips.first = 0;
        renderTrips();
      });
    }
  }
  for (const [id, step] of [['trips-earlier', -TRIP_ROWS_SHOWN], ['trips-later', TRIP_ROWS_SHOWN]]) {
    document.getElementById(id).addEventListener('click', () => {
      trips.first += step;
      renderTrips();
    });
  }
  document.getElementById('trips-download').addEventListener('click', () => save(tripTableBlob(), 'trips.csv'));
  // Another language: the rows, made once, are made again in its words.
  onLanguage(() => {
    for (const entry of allEntries()) for (const row of entry.trips || []) row.element = null;
    renderTrips();
  });
  renderTrips();
}
