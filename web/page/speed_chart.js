// The chosen trip's speed against the clock (uPlot): the speed at each
// point the map keeps (speed.js, as the map's readout says it), on an axis
// of clock times in the zone chosen, the line broken where a segment ends
// or the record pauses; the pauses and the stops the diary found
// shaded; the photos' times as ticks on the axis. The chart and the map
// follow each other: the chart's cursor marks its point on the map, the
// pointer on the trip's line moves the cursor, and the Left and Right arrows
// step through the points on the chart (a slider to a screen reader).
import uPlot from 'uplot';
import { element } from './dom.js';
import { markChartPoint, onLinePointed } from './map.js';
import { onPhotosPlaced, photoList } from './photos.js';
import { pointSpeed, speedText } from './speed.js';
import { allStops, onStops } from './stops.js';
import { JST_OFFSET_MS, stampText } from './times.js';
import { t } from './words.js';
import { zoneSeconds } from './zone.js';
import { currentZone, zoneWords } from './zone_choice.js';

const MS_PER_SECOND = 1000;
const SECONDS_PER_MINUTE = 60;
// A gap of at least this long between consecutive points is a pause: shaded, and the line broken across it.
const PAUSE_MINUTES = 5;
const PAUSE_MS = PAUSE_MINUTES * SECONDS_PER_MINUTE * MS_PER_SECOND;
const CHART_HEIGHT = 200;
const TIME_AXIS_SIZE = 56;  // two lines of labels: the clock, and the date where the day changes
const STOP_FILL = 'rgba(120, 120, 120, 0.22)';
const PHOTO_STROKE = '#b00060';
const PHOTO_TICK_PX = 8;
// A step of the keys: the arrows one point, Page Up and Down this many.
const PAGE_POINTS = 10;

const chart = {
  plot: null, box: null, observer: null, readout: null, row: null, drawn: null, offset: 0,
  xs: [], ys: [], where: [],  // the chart's data: clock seconds, km/h, and each point's segment and index (null at a break)
  real: [], position: [],     // the data's indices of points, and each index's place among them
  index: 0, forced: null, pending: null, stops: [], axisTexts: [],
};

// The zone's offset in seconds: the one chosen, else (the file's kind decides) Japan time.
const zoneOffset = () => zoneSeconds(currentZone()) ?? JST_OFFSET_MS / MS_PER_SECOND;
const clockOf = (ms) => ms / MS_PER_SECOND + chart.offset;
// A clock's seconds as the page writes the time: "1998/03/26 09:12:06".
const clockText = (seconds) => stampText(new Date(seconds * MS_PER_SECOND).toISOString(), 0);

// The trip's kept points with times as the chart's data, a break (null) between segments and across pauses.
function dataOf(drawn) {
  const xs = [];
  const ys = [];
  const where = [];
  const pauses = [];
  let lastTime = null;
  drawn.segments.forEach((points, segment) => {
    const times = drawn.times[segment];
    let first = true;
    for (let index = 0; index < points.length; index++) {
      const time = times[index];
      if (!Number.isFinite(time)) continue;
      const paused = lastTime !== null && Math.abs(time - lastTime) >= PAUSE_MS;
      if (paused) pauses.push({ start: Math.min(lastTime, time), end: Math.max(lastTime, time) });
      if (xs.length > 0 && (first || paused)) {
        xs.push((xs[xs.length - 1] + clockOf(time)) / 2);
        ys.push(null);
        where.push(null);
      }
      first = false;
      lastTime = time;
      xs.push(clockOf(time));
      ys.push(pointSpeed(points, times, index));
      where.push({ segment, index });
    }
  });
  return { xs, ys, where, pauses };
}

// The time axis's labels: the clock, and under it the date at the first label and wherever the day changes.
function clockLabels(u, splits, axis, space, increment) {
  let day = null;
  chart.axisTexts = splits.map((split) => {
    const [date, clock] = clockText(split).split(' ');
    const shown = increment < SECONDS_PER_MINUTE ? clock : clock.substring(0, 5);
    const text = date === day ? shown : `${shown}\n${date}`;
    day = date;
    return text;
  });
  return chart.axisTexts;
}

// The stops (UTC ms) shaded across the plot, under the line.
function shade(u) {
  const { ctx, bbox } = u;
  ctx.save();
  ctx.fillStyle = STOP_FILL;
  for (const { start, end } of chart.stops) {
    const left = Math.max(bbox.left, u.valToPos(clockOf(start), 'x', true));
    const right = Math.min(bbox.left + bbox.width, u.valToPos(clockOf(end), 'x', true));
    if (right > left) ctx.fillRect(left, bbox.top, right - left, bbox.height);
  }
  ctx.restore();
}

const photoTimes = () => photoList().map((photo) => photo.utc).filter((utc) => Number.isFinite(utc));

// The photos' times as ticks across the time axis's line.
function photoTicks(u) {
  const { ctx, bbox } = u;
  const tick = PHOTO_TICK_PX * devicePixelRatio;
  ctx.save();
  ctx.strokeStyle = PHOTO_STROKE;
  ctx.lineWidth = 2 * devicePixelRatio;
  ctx.beginPath();
  for (const time of photoTimes()) {
    const x = u.valToPos(clockOf(time), 'x', true);
    if (x < bbox.left || x > bbox.left + bbox.width) continue;
    ctx.moveTo(x, bbox.top + bbox.height - tick);
    ctx.lineTo(x, bbox.top + bbox.height + tick);
  }
  ctx.stroke();
  ctx.restore();
}

// The point at the chart's data index `i` in words: its time in the zone, and its speed.
const pointWords = (i) => t('speedChartPoint', clockText(chart.xs[i]), zoneWords(chart.offset, true), speedText(chart.ys[i]));

// The cursor on a point: its words beside the chart and to a screen reader, and its mark on the map.
function cursorMoved(u) {
  const i = chart.forced ?? u.cursor.idx;
  if (i === null || i === undefined || chart.where[i] === null) return;
  chart.index = chart.position[i];
  const words = pointWords(i);
  chart.readout.textContent = words;
  chart.box.setAttribute('aria-valuenow', String(chart.index));
  chart.box.setAttribute('aria-valuetext', words);
  const { segment, index } = chart.where[i];
  markChartPoint(chart.drawn.segments[segment][index], chart.drawn.colour);
}

// The cursor put on the chart's data index `i` (a key, or the pointer on the map's line).
function moveTo(i) {
  const u = chart.plot;
  chart.forced = i;
  u.setCursor({ left: u.valToPos(chart.xs[i], 'x'), top: chart.ys[i] === null ? 0 : u.valToPos(chart.ys[i], 'y') });
  chart.forced = null;
}

// Once drawn (uPlot lays the chart out after its constructor), the point a redrawn chart was on.
function whenReady() {
  const i = chart.pending;
  chart.pending = null;
  if (i !== null) moveTo(i);
}

function keyed(event) {
  const last = chart.real.length - 1;
  const to = { ArrowRight: chart.index + 1, ArrowLeft: chart.index - 1, PageUp: chart.index + PAGE_POINTS,
    PageDown: chart.index - PAGE_POINTS, Home: 0, End: last }[event.key];
  if (to === undefined) return;
  event.preventDefault();
  moveTo(chart.real[Math.max(0, Math.min(last, to))]);
}

function optionsOf(width) {
  const zone = zoneWords(chart.offset, true);
  return {
    width, height: CHART_HEIGHT, legend: { show: false },
    tzDate: (seconds) => uPlot.tzDate(new Date(seconds * MS_PER_SECOND), 'UTC'),
    cursor: { dataIdx: (u, series, closest) => chart.forced ?? closest, drag: { x: false, y: false } },
    scales: { x: { time: true }, y: { range: (u, min, max) => [0, Math.max(10, max * 1.05)] } },
    axes: [{ label: t('speedChartTime', zone), values: clockLabels, size: TIME_AXIS_SIZE },
      { label: t('speedChartSpeed') }],
    series: [{}, { stroke: chart.drawn.colour, width: 2, spanGaps: false, points: { show: false } }],
    hooks: { drawClear: [shade], draw: [photoTicks], setCursor: [cursorMoved], ready: [whenReady] },
  };
}

function figure(value) {
  return value ? `${value} ${t('kmh')}` : '—';
}

function destroy() {
  chart.observer?.disconnect();
  chart.plot?.destroy();
  Object.assign(chart, { plot: null, observer: null, box: null, readout: null, row: null, drawn: null });
  markChartPoint(null);
}

// The chart of the trip `row` (drawn on the map as `drawn`) in `container`, on its point `at` (from the first)
// if given; none for a null row.
export function showSpeedChart(container, row, drawn, at = null) {
  destroy();
  if (!container || !row || !drawn || drawn.segments.length === 0) return;
  chart.row = row;
  chart.drawn = drawn;
  chart.offset = zoneOffset();
  const { xs, ys, where, pauses } = dataOf(drawn);
  Object.assign(chart, { xs, ys, where, pauses, stops: joined([...pauses, ...stopsFound()]), index: 0, real: [], position: [] });
  where.forEach((point, i) => {
    chart.position.push(chart.real.length);
    if (point !== null) chart.real.push(i);
  });
  const parts = [element('h4', { id: 'speed-chart-heading', text: t('speedChartHeading') })];
  if (chart.real.length === 0) {
    container.replaceChildren(...parts, element('p', { class: 'help', text: t('speedChartNoTimes') }));
    return;
  }
  const zone = zoneWords(chart.offset, true);
  const summary = element('p', { id: 'speed-chart-summary', class: 'help', text: t('speedChartSummary',
    clockText(xs[0]), clockText(xs[xs.length - 1]), zone, figure(row.values.max_kmh), figure(row.values.average_kmh)) });
  chart.box = element('div', { class: 'speed-chart-plot', role: 'slider', tabindex: '0',
    'aria-label': t('speedChartLabel', row.values.name), 'aria-describedby': 'speed-chart-summary',
    'aria-valuemin': '0', 'aria-valuemax': String(chart.real.length - 1), 'aria-valuenow': '0',
    'aria-valuetext': pointWords(chart.real[0]) });
  chart.readout = element('p', { class: 'speed-chart-point', text: pointWords(chart.real[0]) });
  parts.push(chart.box, chart.readout, summary);
  const kept = chart.drawn.segments.reduce((sum, segment) => sum + segment.length, 0);
  if (kept < drawn.pointsInFile) parts.push(element('p', { class: 'help', text: t('speedChartThinned', kept, drawn.pointsInFile) }));
  const photos = photoTimes().length;
  if (photos > 0) parts.push(element('p', { class: 'help', text: t('speedChartPhotos', photos) }));
  container.replaceChildren(...parts);
  chart.box.addEventListener('keydown', keyed);
  chart.pending = at === null ? null : chart.real[Math.min(at, chart.real.length - 1)];
  chart.plot = new uPlot(optionsOf(chart.box.clientWidth || CHART_HEIGHT), [xs, ys], chart.box);
  // The chart as wide as the panel, a phone's too.
  chart.observer = new ResizeObserver(() => {
    if (chart.plot && chart.box.clientWidth > 0 && chart.box.clientWidth !== chart.plot.width) {
      chart.plot.setSize({ width: chart.box.clientWidth, height: CHART_HEIGHT });
    }
  });
  chart.observer.observe(chart.box);
}

// The chart drawn anew, as it is, for another zone or photos placed: a keyboard's user keeps the focus and the point.
export function redrawSpeedChart() {
  if (!chart.box) return;
  const focused = document.activeElement === chart.box;
  showSpeedChart(chart.box.parentNode, chart.row, chart.drawn, focused ? chart.index : null);
  if (focused) chart.box?.focus();
}

// The stops gpxtrack --stops found (the diary's: parked with the engine on as well as the record's pauses), as
// intervals of ms UTC; the shading keeps those the chart's time reaches.
function stopsFound() {
  return allStops().map((stop) => ({ start: Date.parse(stop.values.arrival_utc), end: Date.parse(stop.values.departure_utc) }))
    .filter(({ start, end }) => Number.isFinite(start) && Number.isFinite(end));
}

// Intervals that overlap as one (a pause the diary also found as a stop is shaded once).
function joined(intervals) {
  const sorted = [...intervals].sort((a, b) => a.start - b.start);
  const out = [];
  for (const { start, end } of sorted) {
    const last = out[out.length - 1];
    if (last && start <= last.end) last.end = Math.max(last.end, end);
    else out.push({ start, end });
  }
  return out;
}

// The stops arriving after the chart was drawn shade it as they are, the chart's point and focus kept.
function stopsArrived() {
  if (!chart.plot) return;
  chart.stops = joined([...chart.pauses, ...stopsFound()]);
  chart.plot.redraw(false);
}

// The chart's stops shaded: `intervals` of { start, end } in ms since 1970 UTC, in the place of the pauses
// the chart finds itself (until another trip is chosen).
export function shadeStops(intervals) {
  chart.stops = intervals.map(({ start, end }) => ({ start: Math.min(start, end), end: Math.max(start, end) }));
  chart.plot?.redraw(false);
}

// What the chart shows, for the browser test: its time axis's labels, the point it is on, its stops, and the
// photos' times (ms UTC) it marks.
export const speedChartShown = () => (chart.plot ? { axis: chart.axisTexts, point: chart.readout.textContent,
  stops: chart.stops, photos: photoTimes().filter((time) => clockOf(time) >= chart.xs[0] &&
    clockOf(time) <= chart.xs[chart.xs.length - 1]) } : null);

export function setUpSpeedChart() {
  // The pointer on the chosen trip's line puts the chart's cursor on the same point.
  onLinePointed((drawn, { segment, index }) => {
    if (!chart.plot || drawn !== chart.drawn) return;
    const i = chart.where.findIndex((point) => point !== null && point.segment === segment && point.index === index);
    if (i >= 0) moveTo(i);
  });
  onPhotosPlaced(() => redrawSpeedChart());
  onStops(stopsArrived);
}
