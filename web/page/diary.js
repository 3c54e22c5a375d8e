// The trip list as a drive diary: each day's stops among its trips in time
// order, a line each ("Stop 12:00–12:35, 35 min", in the zone chosen for
// track text, Japan time where the file's kind decides, the zone said where
// it is not Japan time), on the day it begins in Japan Standard Time as the
// trips are listed; above each month's days its totals, summed from the
// trip table's rows as they are written. Each stop is a mark on the map; a
// stop chosen in the diary is shown there, and a click on its mark chooses
// it in the diary. The stops are gpxtrack's (stops.js).
import { element } from './dom.js';
import { drawStop, newLayer, setStopChosen, showStop } from './map.js';
import { allStops, askStops, onStops, setUpStops, stopInDates, stopsFailure } from './stops.js';
import { JST_OFFSET_MS, clockText, stampText, two } from './times.js';
import { onLanguage, t } from './words.js';
import { zoneSeconds } from './zone.js';
import { currentZone, zoneWords } from './zone_choice.js';

const MS_PER_SECOND = 1000;
const JST_SECONDS = JST_OFFSET_MS / MS_PER_SECOND;
const SECONDS_PER_MINUTE = 60;
const MINUTES_PER_HOUR = 60;
// The trip table writes distances in km to three decimals, whole metres: summed as whole metres, exactly.
const METRES_PER_KM = 1000;

const diary = { layer: null, chosen: null, drawnFor: null, offset: JST_SECONDS, redraw: () => {} };

// The zone the stops' times are written in, in seconds east of UTC: the one chosen, else Japan time.
const zoneOffset = () => zoneSeconds(currentZone()) ?? JST_SECONDS;

// "H:MM:SS" as seconds.
const secondsOf = (text) => text.split(':').reduce((sum, part) => sum * 60 + Number(part), 0) || 0;
const durationText = (seconds) => `${Math.floor(seconds / 3600)}:${two(Math.floor(seconds / 60) % 60)}:${two(seconds % 60)}`;

// A stop's length in whole minutes, as gpxtrack's stop waypoints name it, in words: "35 min", "21 h 21 min".
export function lengthWords(seconds) {
  const minutes = Math.round(seconds / SECONDS_PER_MINUTE);
  return minutes < MINUTES_PER_HOUR ? t('stopMinutes', minutes)
    : t('stopHours', Math.floor(minutes / MINUTES_PER_HOUR), minutes % MINUTES_PER_HOUR);
}

// The day a stop is listed on, as the list's headings write it ("2004/08/10"): its arrival's in JST, as a trip's start's.
const dayOfStop = (stop) => clockText(stop.values.arrival_jst.substring(0, 10));

// A stop's times in the diary's zone: its arrival's day and clock, and its departure's, with its day where it is another.
function stopTimes(stop) {
  const arrival = stampText(stop.values.arrival_utc, diary.offset * MS_PER_SECOND);
  const departure = stampText(stop.values.departure_utc, diary.offset * MS_PER_SECOND);
  const sameDay = departure.substring(0, 10) === arrival.substring(0, 10);
  return { day: arrival.substring(0, 10), from: arrival.substring(11, 16),
    to: sameDay ? departure.substring(11, 16) : departure.substring(0, 16) };
}

const stopWords = (stop) => {
  const { from, to } = stopTimes(stop);
  const length = lengthWords(secondsOf(stop.values.duration));
  return diary.offset === JST_SECONDS ? t('stopLine', from, to, length)
    : t('stopLineInZone', from, to, zoneWords(diary.offset, true), length);
};

// A stop's line in the diary, made once (and again in another language).
function stopItem(stop) {
  if (stop.listItem) return stop.listItem;
  const button = element('button', { type: 'button', class: 'stop-item', 'aria-pressed': String(diary.chosen === stop) }, [
    element('span', { class: 'stop-swatch', 'aria-hidden': 'true' }),
    element('span', { class: 'stop-when', text: stopWords(stop) })]);
  button.addEventListener('click', () => chooseStop(diary.chosen === stop ? null : stop, true));
  stop.listButton = button;
  stop.listItem = element('li', {}, [button]);
  return stop.listItem;
}

// Chooses a stop (or none): its line pressed, its mark larger; from the diary, the map goes to it.
export function chooseStop(stop, show = false) {
  const before = diary.chosen;
  diary.chosen = stop;
  if (before) {
    before.listButton?.setAttribute('aria-pressed', 'false');
    if (before.mark) setStopChosen(before.mark, false);
  }
  if (!stop) return;
  stop.listButton?.setAttribute('aria-pressed', 'true');
  if (stop.mark) {
    setStopChosen(stop.mark, true);
    if (show) showStop(stop.mark);
  }
}

export const chosenStop = () => diary.chosen;

// Each stop's mark, drawn once the stops come; on the map while its day is chosen.
function drawMarks() {
  const stops = allStops();
  if (diary.drawnFor !== stops) {
    diary.drawnFor = stops;
    diary.layer.clearLayers();
    if (diary.chosen && !stops.includes(diary.chosen)) diary.chosen = null;
    for (const stop of stops) {
      const { day } = stopTimes(stop);
      stop.mark = drawStop(diary.layer, [Number(stop.values.latitude), Number(stop.values.longitude)],
        [day, stopWords(stop)], () => t('mapStop', day, stopWords(stop)), () => {
          chooseStop(diary.chosen === stop ? null : stop);
          stop.listButton?.scrollIntoView({ block: 'nearest' });
        });
    }
    if (diary.chosen) setStopChosen(diary.chosen.mark, true);
  }
  for (const stop of stops) {
    const shown = stopInDates(stop);
    if (shown && !diary.layer.hasLayer(stop.mark)) diary.layer.addLayer(stop.mark);
    else if (!shown && diary.layer.hasLayer(stop.mark)) diary.layer.removeLayer(stop.mark);
  }
  if (diary.chosen && !stopInDates(diary.chosen)) chooseStop(null);
}

// The stops shown, by the day they begin on: each with the time it sorts by among the trips (its arrival, UTC).
// The stops of the files open are asked for first, if they are not in hand or asked for yet; they come later.
export function stopsByDay() {
  askStops();
  drawMarks();
  const days = new Map();
  for (const stop of allStops().filter(stopInDates)) {
    const day = dayOfStop(stop);
    if (!days.has(day)) days.set(day, []);
    days.get(day).push({ at: stop.values.arrival_utc, item: stopItem(stop) });
  }
  return days;
}

// What the diary says above its days where the stops could not be found, or null.
export function stopsNote() {
  const failure = stopsFailure();
  if (failure === null) return null;
  return element('p', { class: 'status-failed',
    text: failure.status === undefined ? t('stopsFailed', failure) : t('stopsNotRun', failure.status) });
}

// A month's heading and totals, above its days: its trips, their distance
// and driving time as the trip table writes them, summed, and its stops.
export function monthHeader(month, rows, stopCount) {
  const [year, number] = month.split('/');
  const metres = rows.reduce((sum, row) => sum + Math.round(Number(row.values.distance_km || 0) * METRES_PER_KM), 0);
  const driving = rows.reduce((sum, row) => sum + secondsOf(row.values.driving_time), 0);
  const figures = [
    ['tripsFigure', String(rows.length)],
    ['distanceFigure', `${(metres / METRES_PER_KM).toFixed(3)} ${t('km')}`],
    ['drivingFigure', durationText(driving)],
    ['stopsFigure', String(stopCount)],
  ];
  return element('section', { class: 'trip-month', 'data-month': month }, [
    element('h3', { text: t('monthHeading', year, Number(number)) }),
    element('dl', { class: 'month-totals' }, figures.flatMap(([key, value]) =>
      [element('div', {}, [element('dt', { text: t(key) }), element('dd', { text: value })])]))]);
}

// The stops (and their download), their layer, and the diary drawn again (`redraw`) when the stops come, the
// language changes or another zone is taken.
export function setUpDiary(redraw) {
  setUpStops();
  diary.layer = newLayer();
  diary.redraw = redraw;
  onStops(() => redraw());
  // Another language, or another zone for the times: the stops' lines and marks are made again in it.
  const again = () => {
    diary.offset = zoneOffset();
    for (const stop of allStops()) stop.listItem = null;
    diary.drawnFor = null;
    redraw();
  };
  onLanguage(again);
  // Heard after the zone's choice has taken it (its controls' own listeners come first).
  document.getElementById('time-zone').addEventListener('change', () => { if (zoneOffset() !== diary.offset) again(); });
  diary.offset = zoneOffset();
  document.addEventListener('keydown', (event) => {
    if (event.key === 'Escape' && diary.chosen) chooseStop(null);
  });
}
