// The stops of the files open: gpxtrack --stops of them all in one run, so
// that a stop across two files of one archive (a log a day, the car parked
// overnight) is one stop, as on the command line. They are asked for once
// every file has its trips, the files in the order of their first trips'
// starts, so that each day's log follows the day before whatever order the
// browser handed them in. Its CSV is the program's bytes, less the rows of
// stops that begin outside the days chosen.
import { csvFields } from './csv.js';
import { save } from './dom.js';
import { allEntries } from './files.js';
import { send, withdraw } from './pool.js';
import { protocol } from './protocol.js';
import { dayChosen } from './trip_filter.js';

const CSV_BYTE_ORDER_MARK = '\uFEFF';
const LAST = '\uffff';
// The files' runs asked for (their ids and zones, as a text), what they are asked for by, and what came of them.
const stops = { key: null, owner: null, header: '', rows: [], failure: null, hearers: [] };

// The files that the stops are of: every file opened (one that failed in the
// program costs only its own rows, as on the command line).
const openedEntries = () => [...allEntries()].filter((entry) => !entry.failed && entry.file instanceof Blob);
// Whether every file has come to its end, its trips in hand.
const allIn = (entries) => entries.every((entry) => !entry.converting && (!entry.opened || entry.tripsDone));

const firstStart = (entry) => (entry.trips || []).reduce((first, row) =>
  (row.values.start_utc && row.values.start_utc < first ? row.values.start_utc : first), LAST);

// The runs for the files: one for them all, in the zone their text files are
// read in (a drive log's records carry UTC, so any zone is its); only where a
// card reads its text file in a zone of its own do its files run apart, in
// each zone one run, the drive logs in the first.
function runsOf(entries) {
  const ordered = entries.map((entry, place) => ({ entry, place, start: firstStart(entry) }))
    .sort((a, b) => (a.start < b.start ? -1 : a.start > b.start ? 1 : a.place - b.place)).map((item) => item.entry);
  const zoneOf = (entry) => (entry.zoneApplies ? entry.zone : null);
  const zones = [...new Set(ordered.map(zoneOf).filter((zone) => zone !== null))];
  if (zones.length === 0) zones.push('');
  return zones.map((zone, i) => ({ zone,
    entries: ordered.filter((entry) => zoneOf(entry) === zone || (i === 0 && zoneOf(entry) === null)) }));
}

// One run's rows, each with its fields by the header's names.
function rowsOf(text) {
  const lines = text.replace(CSV_BYTE_ORDER_MARK, '').split('\r\n').filter((line) => line !== '');
  const names = csvFields(lines[0] || '');
  return { header: lines[0] || '', rows: lines.slice(1).map((line) => {
    const fields = csvFields(line);
    return { line, values: Object.fromEntries(names.map((name, i) => [name, fields[i] ?? ''])) };
  }) };
}

function heard() {
  for (const hearer of stops.hearers) hearer();
}

// The runs the files open want and their key (their zones and ids), or null while a file has yet to come to its end.
function wanted() {
  const entries = openedEntries();
  if (!allIn(entries)) return null;
  const runs = runsOf(entries.filter((entry) => entry.opened));
  return { runs, key: JSON.stringify(runs.map((run) => [run.zone, run.entries.map((entry) => entry.id)])) };
}

// Asks for the stops of the files open, where every file has its trips and
// they are not the files (or zones) last asked for; the request before, if no
// worker has taken it yet, is dropped.
export function askStops() {
  const want = wanted();
  if (!want || want.key === stops.key) return;
  const { runs, key } = want;
  if (stops.owner) withdraw(stops.owner, 'other files are open now');
  const owner = {};
  Object.assign(stops, { key, owner, failure: null });
  const asked = runs.filter((run) => run.entries.length > 0).map((run) => send(protocol.stopsRequest(
    run.entries.map((entry) => entry.id), run.entries.map((entry) => entry.file), run.zone), { owner }));
  Promise.all(asked).then(async (replies) => {
    const tables = await Promise.all(replies.map(async (reply) => rowsOf(await reply.out.text())));
    if (stops.owner !== owner) return;
    stops.owner = null;
    stops.header = tables.find((table) => table.header !== '')?.header ?? '';
    stops.rows = tables.flatMap((table) => table.rows);
    // A run that wrote not even its header did not run (more files than the core takes at once): the diary says so.
    const none = replies.find((reply, i) => tables[i].header === '' && reply.status !== 0);
    if (none) stops.failure = { status: none.status };
    heard();
  }, (error) => {
    if (stops.owner !== owner) return;
    stops.owner = null;
    stops.failure = error.message;
    stops.rows = [];
    heard();
  });
}

// The stops, each with its fields by the table's names (file, track, arrival_jst, arrival_utc, …).
export const allStops = () => stops.rows;
export const stopsFailure = () => stops.failure;
// Whether the stops of the files open are in hand (or their failure).
export const stopsSettled = () => stops.owner === null && wanted()?.key === stops.key;

export const stopInDates = (stop) => dayChosen(stop.values.arrival_jst.substring(0, 10));

// The table as the program writes it, less the rows of stops outside the days chosen.
export function stopsBlob() {
  const lines = [stops.header, ...stops.rows.filter(stopInDates).map((row) => row.line)];
  return new Blob([CSV_BYTE_ORDER_MARK, lines.map((line) => `${line}\r\n`).join('')], { type: 'text/csv' });
}

// What hears of the stops' arrival (the diary, the map's marks).
export function onStops(hearer) {
  stops.hearers.push(hearer);
}

// The download beside the trip table's, offered once the stops are in hand.
export function setUpStops() {
  const button = document.getElementById('stops-download');
  button.disabled = true;
  button.addEventListener('click', () => save(stopsBlob(), 'stops.csv'));
  onStops(() => { button.disabled = stops.header === ''; });
}
