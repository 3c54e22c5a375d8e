// The map (Leaflet): every file's tracks, waypoints and routes in its own
// layer, the photos' marks, the background's tiles, a scale bar, the view
// fitted to every file at once, one trip drawn above the others dimmed, and
// a line's time and speed where the pointer is.
import * as L from 'leaflet/dist/leaflet-src.esm.js';
import { setUpBackground } from './background.js';
import { textOf } from './dom.js';
import { allEntries } from './files.js';
import { protocol } from './protocol.js';
import { pointSpeed, speedText } from './speed.js';
import { JST_OFFSET_MS, stampText } from './times.js';
import { t } from './words.js';

// Leaflet simplifies a line by a recursion as deep as the line is long,
// and in a time that grows with its square, at worst (a parked receiver's
// jitter): a segment is drawn in pieces of at most this many points, each
// piece beginning where the one before it ends.
const PIECE_POINTS = 1000;

// A track's segment starts are marked on the map while it has at most this many.
const SEGMENT_MARKS_AT_MOST = 200;

// The map's own zoom range: without it Leaflet takes the range from its tile layers, and with the outline
// alone (no tiles) fitting a trip of one place would zoom without end (a NaN view).
const MAP_ZOOMS = { minZoom: 2, maxZoom: 19 };

let map = null;
let fitted = null;  // the bounds the map was last fitted to

// The map in its element, and the switch of its background, which the page remembers.
export function setUpMap(background) {
  map = L.map('map', { keyboard: true, ...MAP_ZOOMS }).setView([35.0, 135.76], 10);
  setUpBackground(L, map, background);
}

// The map itself, for its events and view.
export const theMap = () => map;

export const newLayer = () => L.layerGroup().addTo(map);

// The bounds around corners and points (Leaflet's), or null for none.
export const boundsAround = (points) => (points.length > 0 ? L.latLngBounds(points) : null);

// Where each piece of a segment of `length` points starts in it.
function pieceStarts(length) {
  const starts = [];
  for (let start = 0; start === 0 || start < length - 1; start += PIECE_POINTS - 1) starts.push(start);
  return starts;
}

// A line's or a mark's name for a screen reader, on its SVG element; set again whenever Leaflet draws the layer
// anew (a line put back on the map after the days left it out).
function named(layer, label) {
  const name = () => {
    const path = layer.getElement?.();
    if (!path) return;
    path.setAttribute('role', 'img');
    // Asked again at each drawing: in the language of the moment.
    path.setAttribute('aria-label', label());
  };
  layer.on('add', name);
  name();
  // A mark given another icon has another element: it is named again (setStopChosen).
  layer.nameAgain = name;
  return layer;
}
// The chosen trip's line and the others', and their marks'.
const CHOSEN_WEIGHT = 6;
const LINE_WEIGHT = 3;
const DIMMED_OPACITY = 0.25;
const MARK_RADIUS = 6;

let lineChosen = () => {};
let linePointed = () => {};
let chartMark = null;  // the speed chart's point on the map

// A scale bar in metres and kilometres, at the bottom left.
export function addScaleBar() {
  L.control.scale({ metric: true, imperial: false }).addTo(map);
}

// The point of a drawn line nearest a place: its ring and index.
function nearestPoint(line, latlng) {
  const east = Math.cos(latlng.lat * Math.PI / 180);
  let best = { ring: 0, index: 0, distance: Infinity };
  line.getLatLngs().forEach((ring, r) => {
    for (let i = 0; i < ring.length; i++) {
      const dy = ring[i].lat - latlng.lat;
      const dx = (ring[i].lng - latlng.lng) * east;
      const distance = dy * dy + dx * dx;
      if (distance < best.distance) best = { ring: r, index: i, distance };
    }
  });
  return best;
}

// The point of a track nearest a place on its line: its segment and index in it.
function nearestOfTrack(drawn, latlng) {
  const { ring, index } = nearestPoint(drawn.line, latlng);
  const piece = drawn.pieces[ring];
  return { segment: piece.segment, index: piece.start + index };
}

// The line's name, and the point's time and speed (speed.js).
function readout(drawn, { segment, index }) {
  const time = drawn.times[segment][index];
  const lines = [drawn.line.tripName];
  if (Number.isFinite(time)) {
    const stamp = new Date(time).toISOString();
    lines.push(`${stampText(stamp, JST_OFFSET_MS)} ${t('jst')}`, `${stampText(stamp, 0)} ${t('utc')}`);
  }
  lines.push(speedText(pointSpeed(drawn.segments[segment], drawn.times[segment], index)));
  const box = textOf(lines[0]);
  for (const text of lines.slice(1)) box.append(document.createElement('br'), text);
  return box;
}

// A track as one line on `layer`, its segments apart in it (a damaged log of
// a hundred thousand short segments is one path on the map, not a hundred
// thousand), a dot where each segment starts while there are few enough
// for the marks to tell anything, and marks at its start and end; its bounds
// (null where it has no point), its line and its marks. `tag` names the trip
// among the page's (the list's button says it too).
export function drawTrack(layer, track, colour, tag) {
  const kept = track.segments.filter((segment) => segment.times.length > 0);
  const segments = kept.map((segment) => protocol.segmentPoints(segment));
  const times = kept.map((segment) => segment.times);
  // The line's pieces, each by its segment and where it starts in it; the drawn trip keeps the points the map
  // keeps (some of a long file's) with their times, for the readout and the speed chart.
  const pieces = segments.flatMap((segment, s) => pieceStarts(segment.length).map((start) => ({ segment: s, start })));
  const drawn = { bounds: null, line: null, marks: [], layer, colour, segments, times, pieces, pointsInFile: track.points };
  if (segments.length > 0) {
    const line = L.polyline(pieces.map(({ segment, start }) => segments[segment].slice(start, start + PIECE_POINTS)),
      { color: colour, weight: LINE_WEIGHT, className: `track-line trip-${tag}` })
      .bindTooltip(textOf(track.name), { sticky: true }).addTo(layer);
    line.segmentCount = segments.length;
    line.tripName = track.name;
    // Where the pointer is (or a finger touched), the nearest point's time and speed, and the speed chart told.
    line.on('mousemove click', (event) => {
      const point = nearestOfTrack(drawn, event.latlng);
      line.setTooltipContent(readout(drawn, point));
      linePointed(drawn, point);
    });
    line.on('click', () => lineChosen(drawn));
    // The trip list is the keyboard's way to a trip: the lines are no Tab stops (a line put back
    // on the map after the days left it out is drawn anew).
    const noTabStop = () => line.getElement()?.setAttribute('tabindex', '-1');
    line.on('add', noTabStop);
    noTabStop();
    named(line, () => t('mapLine', track.name));
    drawn.line = line;
    const first = segments[0][0];
    const lastSegment = segments[segments.length - 1];
    // The marks show where a trip begins and ends; a click or touch on them is the line's (they are no targets of
    // their own, too small for a finger).
    drawn.marks.push(
      named(L.circleMarker(first, { radius: MARK_RADIUS, color: '#ffffff', weight: 2, fillColor: colour, fillOpacity: 1,
        className: 'trip-start', interactive: false }).addTo(layer), () => t('mapStart', track.name)),
      named(L.circleMarker(lastSegment[lastSegment.length - 1], { radius: MARK_RADIUS, color: colour, weight: 3,
        fillColor: '#ffffff', fillOpacity: 1, className: 'trip-end', interactive: false }).addTo(layer), () => t('mapEnd', track.name)));
  }
  if (segments.length <= SEGMENT_MARKS_AT_MOST) {
    for (const segment of segments.slice(1)) {
      drawn.marks.push(named(L.circleMarker(segment[0], { radius: 4, color: colour, className: 'segment-start',
        interactive: false }).addTo(layer), () => t('mapSegmentStart', track.name)));
    }
  }
  const corners = [];
  for (const { bounds } of kept) corners.push([bounds[0], bounds[1]], [bounds[2], bounds[3]]);
  drawn.bounds = boundsAround(corners);
  return drawn;
}

// What a click on a trip's line does (the trip list chooses it).
export function onLineChosen(handler) {
  lineChosen = handler;
}

// What the pointer on a trip's line does (the speed chart's cursor follows it): given the trip and the point.
export function onLinePointed(handler) {
  linePointed = handler;
}

// The speed chart's point on the map, in the trip's colour; none for null.
export function markChartPoint(position, colour) {
  if (position === null) {
    chartMark?.remove();
    chartMark = null;
    return;
  }
  chartMark ??= named(L.circleMarker(position, { radius: MARK_RADIUS + 2, color: '#111111', weight: 3, fillOpacity: 1,
    className: 'chart-mark', interactive: false }), () => t('mapChartPoint'));
  chartMark.setLatLng(position).setStyle({ fillColor: colour });
  if (!map.hasLayer(chartMark)) chartMark.addTo(map);
  chartMark.bringToFront();
}

// Where the speed chart's mark is on the map, or null.
export const chartPointMarked = () => (chartMark ? chartMark.getLatLng() : null);

// The trips drawn: the chosen one (or none) above the others, which are dimmed.
export function emphasise(all, chosen) {
  for (const drawn of all) {
    if (!drawn.line) continue;
    const dimmed = chosen !== null && drawn !== chosen;
    // Each restyling writes the path's attributes: only where its state changes.
    const state = drawn === chosen ? 'chosen' : dimmed ? 'dimmed' : 'plain';
    if ((drawn.state ?? 'plain') === state) continue;
    drawn.state = state;
    drawn.line.setStyle({ opacity: dimmed ? DIMMED_OPACITY : 1, weight: drawn === chosen ? CHOSEN_WEIGHT : LINE_WEIGHT });
    for (const mark of drawn.marks) mark.setStyle({ opacity: dimmed ? DIMMED_OPACITY : 1, fillOpacity: dimmed ? DIMMED_OPACITY : 1 });
  }
  if (chosen && chosen.line && map.hasLayer(chosen.line)) {
    chosen.line.bringToFront();
    for (const mark of chosen.marks) mark.bringToFront();
  }
}

// A trip's line and marks on the map or off it (the dates chosen leave it out).
export function showTrip(drawn, shown) {
  // A line taken off under the pointer hears of no pointer leaving it: its readout goes with it.
  if (!shown) drawn.line?.closeTooltip();
  for (const layer of [drawn.line, ...drawn.marks]) {
    if (!layer) continue;
    if (shown && !drawn.layer.hasLayer(layer)) drawn.layer.addLayer(layer);
    else if (!shown && drawn.layer.hasLayer(layer)) drawn.layer.removeLayer(layer);
  }
}

// A waypoint as a mark with its name.
export function drawWaypoint(layer, waypoint, colour) {
  named(L.circleMarker(waypoint.position, { radius: 5, color: colour, className: 'waypoint' })
    .bindTooltip(textOf(waypoint.name)).addTo(layer), () => t('mapWaypoint', waypoint.name));
}

// A route as a dashed line through its points.
export function drawRoute(layer, route, line, colour) {
  named(L.polyline(line, { color: colour, weight: 2, dashArray: '6 4', className: 'route-line' })
    .bindTooltip(textOf(route.name)).addTo(layer), () => t('mapRoute', route.name));
}

// A photo's mark at its place: its thumbnail (`thumbnail`, an object URL of the photo's own) where it has one.
const THUMBNAIL_PX = 40;
export function drawPhoto(layer, latitude, longitude, name, thumbnail = null, tooltip = name) {
  const mark = thumbnail
    ? L.marker([latitude, longitude], { alt: t('mapPhoto', name),
      icon: L.icon({ iconUrl: thumbnail, iconSize: [THUMBNAIL_PX, THUMBNAIL_PX], className: 'photo-thumbnail' }) })
    : L.circleMarker([latitude, longitude], { radius: 6, color: '#111', className: 'photo' });
  return named(mark.bindTooltip(textOf(tooltip)).addTo(layer), () => t('mapPhoto', name));
}

// A photo's mark shown: the map on it, near enough to see the road, its tooltip (its name and time) open.
const PHOTO_ZOOM = 15;
export function showPhoto(mark) {
  map.setView(mark.getLatLng(), Math.max(map.getZoom(), PHOTO_ZOOM), { animate: false });
  mark.openTooltip();
}

// The map shows the bounds whole.
export function showBounds(bounds) {
  map.fitBounds(bounds, { padding: [20, 20], animate: false });
}

// The map fitted to a file's tracks before they are drawn, where no other line is on it: fitting redraws every
// line there is, and a file's ten long drives drawn first would be drawn again (a pause of 200 ms).
export function fitBeforeDrawing(tracks) {
  const corners = [];
  for (const track of tracks) {
    for (const { bounds } of track.segments) {
      if (bounds) corners.push([bounds[0], bounds[1]], [bounds[2], bounds[3]]);
    }
  }
  const bounds = boundsAround(corners);
  if (!bounds) return;
  showBounds(bounds);
  fitted = bounds;
}

// The map shows every file's tracks at once.
export function fitArchive() {
  let all = null;
  for (const entry of allEntries()) {
    if (!entry.bounds) continue;
    all = all ? all.extend(entry.bounds) : L.latLngBounds(entry.bounds.getSouthWest(), entry.bounds.getNorthEast());
  }
  // Fitting redraws every line: only where the archive's bounds have grown.
  if (all && !(fitted && fitted.equals(all))) showBounds(all);
  fitted = all;
}

// The segments drawn as lines in the layers, each track's in one line.
export function segmentLines(layers) {
  let segments = 0;
  for (const layer of layers) {
    layer.eachLayer((drawn) => {
      if (drawn instanceof L.Polyline && drawn.options.className.split(' ').includes('track-line')) segments += drawn.segmentCount;
    });
  }
  return segments;
}

// A stop's mark: a diamond, which no trip's mark is (their marks are rings
// and dots), its words in its tooltip, chosen by a click (the diary shows it);
// the chosen one larger and outlined. Like the lines it is no Tab stop: the
// diary is the keyboard's way to it.
const STOP_ICON_PIXELS = 14;
const STOP_CHOSEN_PIXELS = 22;
const stopIcon = (chosen) => L.divIcon({ className: chosen ? 'stop-mark chosen' : 'stop-mark', html: '<span></span>',
  iconSize: chosen ? [STOP_CHOSEN_PIXELS, STOP_CHOSEN_PIXELS] : [STOP_ICON_PIXELS, STOP_ICON_PIXELS] });
// The zoom a stop chosen is shown at, at least: its car park and the streets around it.
const STOP_ZOOM = 16;

export function drawStop(layer, position, tipLines, label, chosen) {
  const box = textOf(tipLines[0]);
  for (const text of tipLines.slice(1)) box.append(document.createElement('br'), text);
  const mark = L.marker(position, { icon: stopIcon(false), keyboard: false }).bindTooltip(box, { direction: 'top' });
  mark.on('click', chosen);
  return named(mark.addTo(layer), label);
}

// A stop's mark as chosen or not.
export function setStopChosen(mark, chosen) {
  mark.setIcon(stopIcon(chosen));
  mark.setZIndexOffset(chosen ? 1000 : 0);
  mark.nameAgain();
}

// The map on a stop: at its place, close enough to see it, its tooltip open.
export function showStop(mark) {
  map.setView(mark.getLatLng(), Math.max(map.getZoom(), STOP_ZOOM), { animate: false });
  mark.openTooltip();
}
