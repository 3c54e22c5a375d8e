// The trip list beside the map: every file's trips in the days chosen,
// sorted by their start and grouped by the day they start, each in its
// line's colour, as a diary: each day's stops among its trips, each month's
// totals above its days (diary.js); the trip chosen (in the list, or by a click on its line) is
// drawn above the others dimmed, shown whole, and its figures and its file's
// downloads are shown above the list. Escape clears the choice.
import { monthHeader, setUpDiary, stopsByDay, stopsNote } from './diary.js';
import { element, keepChildren } from './dom.js';
import { downloadList } from './downloads.js';
import { allEntries } from './files.js';
import { emphasise, onLineChosen, showBounds, showTrip } from './map.js';
import { showSpeedChart } from './speed_chart.js';
import { clockText } from './times.js';
import { inDates } from './trip_filter.js';
import { onLanguage, t, worded } from './words.js';

// The figures of the chosen trip, by the summary's header names, each with its words' key.
const times = (jst, utc) => (jst ? [`${clockText(jst)} ${t('jst')}`, `${clockText(utc)} ${t('utc')}`] : ['—']);
const FIGURES = [
  { label: 'fileFigure', value: (v) => [v.file] },
  { label: 'startFigure', value: (v) => times(v.start_jst, v.start_utc) },
  { label: 'endFigure', value: (v) => times(v.end_jst, v.end_utc) },
  { label: 'distanceFigure', value: (v) => [`${v.distance_km} ${t('km')}`] },
  { label: 'durationFigure', value: (v) => [v.duration] },
  { label: 'drivingFigure', value: (v) => [v.driving_time] },
  { label: 'averageFigure', value: (v) => [v.average_kmh ? `${v.average_kmh} ${t('kmh')}` : '—'] },
  { label: 'topFigure', value: (v) => [v.max_kmh ? `${v.max_kmh} ${t('kmh')}` : '—'] },
  { label: 'pointsFigure', value: (v) => [t('pointsInSegments', v.points, v.segments)] },
];

// The day sections are made once each (by their headings' texts) and kept
// while their day has trips shown, like the trips' buttons.
const list = { chosen: null, sort: 'start', days: new Map(), flat: null };

const drawnOf = (row) => (row.entry.trackDrawn || [])[row.track] || null;
const allRows = () => [...allEntries()].flatMap((entry) => entry.trips || []);
const allDrawn = () => [...allEntries()].flatMap((entry) => entry.trackDrawn || []);
// Trips without a time go last; trips that start together keep the files' order.
const startOf = (row) => row.values.start_utc || '\uffff';
const secondsOf = (text) => text.split(':').reduce((sum, part) => sum * 60 + Number(part), 0) || 0;
// The list's orders, by the figures each trip's button shows: the longest first, trips alike by their start.
const byStart = (a, b) => (startOf(a) < startOf(b) ? -1 : startOf(a) > startOf(b) ? 1 : 0);
const ORDERS = {
  start: byStart,
  distance: (a, b) => (Number(b.values.distance_km) || 0) - (Number(a.values.distance_km) || 0) || byStart(a, b),
  duration: (a, b) => secondsOf(b.values.duration) - secondsOf(a.values.duration) || byStart(a, b),
};

// A trip's button in the list, made once.
function itemOf(row) {
  if (row.listItem) return row.listItem;
  const drawn = drawnOf(row);
  const v = row.values;
  const times = v.start_jst ? `${v.start_jst.substring(11, 16)}–${v.end_jst.substring(11, 16)}, ` : '';
  const button = element('button', { type: 'button', class: 'trip-item', 'aria-pressed': 'false',
    'data-trip': `${row.entry.id}-${row.track}` }, [
    element('span', { class: 'swatch', style: `background:${drawn ? drawn.colour : row.entry.colour}`,
      'aria-hidden': 'true' }),
    element('span', { class: 'trip-name', text: v.name }),
    // Its day, which its heading says where the list is by day.
    element('span', { class: 'trip-date', text: clockText(v.start_jst).substring(0, 10) }),
    element('span', { class: 'trip-when', text: `${times}${v.distance_km} ${t('km')}, ${v.duration}` }),
  ]);
  button.addEventListener('click', () => chooseTrip(list.chosen === row ? null : row));
  row.listItem = element('li', {}, [button]);
  row.listButton = button;
  return row.listItem;
}

// The chosen trip's figures, its speed chart and its file's downloads.
function showDetails(row) {
  const details = document.getElementById('trip-details');
  details.hidden = row === null;
  if (row === null) {
    showSpeedChart(null);
    details.replaceChildren();
    return;
  }
  const clear = element('button', { type: 'button', text: t('showAllTrips') });
  clear.addEventListener('click', () => chooseTrip(null));
  const figures = element('dl', { class: 'figures' },
    FIGURES.flatMap((figure) => [element('dt', { text: t(figure.label) }), element('dd', {},
      figure.value(row.values).flatMap((line, i) => (i === 0 ? [line] : [element('br'), line])))]));
  const speedChart = element('section', { class: 'speed-chart', 'aria-labelledby': 'speed-chart-heading' });
  const parts = [element('h3', { id: 'trip-details-heading', text: t('trip', row.values.name) }), figures, speedChart];
  if (row.entry.opened && row.entry.downloadLines.size > 0) {
    parts.push(element('h4', { text: t('downloadsOf', row.entry.file.name) }), downloadList(row.entry, new Map()));
  }
  parts.push(element('p', {}, [clear]));
  details.replaceChildren(...parts);
  showSpeedChart(speedChart, row, drawnOf(row));
}

// Chooses a trip (or none): its line above the others dimmed, the map on it, its details shown.
export function chooseTrip(row) {
  if (list.chosen?.listButton) list.chosen.listButton.setAttribute('aria-pressed', 'false');
  list.chosen = row;
  const drawn = row ? drawnOf(row) : null;
  emphasise(allDrawn(), drawn);
  if (row?.listButton) row.listButton.setAttribute('aria-pressed', 'true');
  if (drawn?.bounds) showBounds(drawn.bounds);
  showDetails(row);
}

export const chosenTrip = () => list.chosen;

// The list drawn anew, and the map's lines of trips outside the days chosen taken off it.
export function renderTripList() {
  const rows = allRows();
  const shown = [];
  for (const row of rows) {
    const inside = inDates(row);
    const drawn = drawnOf(row);
    if (drawn) showTrip(drawn, inside);
    if (inside) shown.push(row);
  }
  shown.sort(ORDERS[list.sort]);
  if (list.chosen && !shown.includes(list.chosen)) chooseTrip(null);
  else emphasise(allDrawn(), list.chosen ? drawnOf(list.chosen) : null);
  const days = new Map();
  for (const row of shown) {
    const day = clockText(row.values.start_jst.substring(0, 10)) || t('withoutTimes');
    if (!days.has(day)) days.set(day, []);
    days.get(day).push(row);
  }
  // Every file's trips in hand, the stops of them all are asked for (diary.js); those in hand by their days.
  const stopDays = stopsByDay();
  const container = document.getElementById('trip-list');
  // Where the stops could not be found, the list says so first.
  const note = stopsNote();
  const noted = note ? [note] : [];
  if (shown.length === 0 && stopDays.size === 0) {
    container.replaceChildren(...noted,
      element('p', { class: 'help', text: t(rows.length === 0 ? 'noTrips' : 'noTripsInDates') }));
    return;
  }
  // By their start the trips are grouped by day; by a figure, one list.
  container.classList.toggle('by-day', list.sort === 'start');
  if (list.sort !== 'start') {
    list.flat ??= element('ul');
    keepChildren(list.flat, shown.map(itemOf));
    keepChildren(container, [...noted, list.flat]);
    return;
  }
  // The days in order (a day of stops alone among them), those without times last; a month's totals before its first day.
  for (const day of stopDays.keys()) if (!days.has(day)) days.set(day, []);
  const withoutTimes = t('withoutTimes');
  const order = (day) => (day === withoutTimes ? '\uffff' : `${String(day.length).padStart(3, '0')}${day}`);
  const dayKeys = [...days.keys()].sort((a, b) => (order(a) < order(b) ? -1 : order(a) > order(b) ? 1 : 0));
  const sections = new Map();
  const children = [...noted];
  let lastMonth = null;
  for (const day of dayKeys) {
    const month = day === withoutTimes ? null : day.substring(0, day.lastIndexOf('/'));
    if (month && month !== lastMonth) {
      const monthDays = dayKeys.filter((other) => other !== withoutTimes && other.startsWith(`${month}/`));
      children.push(monthHeader(month, monthDays.flatMap((other) => days.get(other)),
        monthDays.reduce((sum, other) => sum + (stopDays.get(other)?.length ?? 0), 0)));
      lastMonth = month;
    }
    const section = list.days.get(day) ?? { element: element('section', { class: 'trip-day' }, [element('h3', { text: day }),
      element('ul')]) };
    // The day's trips and stops in time order (UTC): a trip by its start, a stop by its arrival.
    const items = [...days.get(day).map((row) => ({ at: startOf(row), item: itemOf(row) })), ...(stopDays.get(day) ?? [])];
    items.sort((a, b) => (a.at < b.at ? -1 : a.at > b.at ? 1 : 0));
    keepChildren(section.element.lastChild, items.map((entry) => entry.item));
    sections.set(day, section);
    children.push(section.element);
  }
  list.days = sections;
  keepChildren(container, children);
}

// The list's orders, by the words' keys of their names.
const TRIP_LIST_SORTS = { start: 'sortStart', distance: 'sortDistance', duration: 'sortDuration' };

// The list's "Sort by", above it.
function addSortControl() {
  const select = element('select', { id: 'trip-sort' }, Object.entries(TRIP_LIST_SORTS).map(([value, key]) =>
    element('option', { value, ...worded(key) })));
  select.addEventListener('change', () => {
    list.sort = select.value;
    renderTripList();
  });
  document.getElementById('trip-list').before(element('p', { class: 'trip-sort' }, [
    element('label', { for: 'trip-sort', ...worded('sortBy') }), ' ', select]));
}

export function setUpTripList() {
  addSortControl();
  setUpDiary(() => renderTripList());
  onLineChosen((drawn) => {
    const row = allRows().find((candidate) => drawnOf(candidate) === drawn);
    if (!row) return;
    chooseTrip(row);
    document.getElementById('trip-details').scrollIntoView({ block: 'nearest' });
    row.listButton?.scrollIntoView({ block: 'nearest' });
  });
  // Up and down the list by the arrows as well as by Tab.
  document.getElementById('trip-list').addEventListener('keydown', (event) => {
    const step = { ArrowDown: 1, ArrowUp: -1 }[event.key];
    if (!step) return;
    const buttons = [...document.querySelectorAll('#trip-list button.trip-item, #trip-list button.stop-item')];
    const next = buttons[buttons.indexOf(document.activeElement) + step];
    if (!next) return;
    event.preventDefault();
    next.focus();
  });
  document.addEventListener('keydown', (event) => {
    if (event.key !== 'Escape' || list.chosen === null) return;
    const button = list.chosen.listButton;
    const inDetails = document.getElementById('trip-details').contains(document.activeElement);
    chooseTrip(null);
    if (inDetails && button?.isConnected) button.focus();
  });
  // Another language: the chosen trip's figures in its words (the list is drawn anew with the trip table).
  onLanguage(() => showDetails(list.chosen));
  renderTripList();
}
