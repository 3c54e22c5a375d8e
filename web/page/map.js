// The map (Leaflet): every file's tracks, waypoints and routes in its own
// layer, the photos' marks, the background's tiles, and the view fitted to
// every file at once.
import * as L from 'leaflet/dist/leaflet-src.esm.js';
import { setUpBackground } from './background.js';
import { textOf } from './dom.js';
import { allEntries } from './files.js';

// Leaflet simplifies a line by a recursion as deep as the line is long,
// and in a time that grows with its square, at worst (a parked receiver's
// jitter): a segment is drawn in pieces of at most this many points, each
// piece beginning where the one before it ends.
const PIECE_POINTS = 1000;

// A track's segment starts are marked on the map while it has at most this many.
const SEGMENT_MARKS_AT_MOST = 200;

let map = null;
let fitted = null;  // the bounds the map was last fitted to

// The map in its element, and the switch of its background, which the page remembers.
export function setUpMap(background) {
  map = L.map('map', { keyboard: true }).setView([35.0, 135.76], 10);
  setUpBackground(L, map, background);
}

// The map itself, for its events and view.
export const theMap = () => map;

export const newLayer = () => L.layerGroup().addTo(map);

// The bounds of points, or null for none.
export function boundsOf(points) {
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

// The bounds around corners and points (Leaflet's), or null for none.
export const boundsAround = (points) => (points.length > 0 ? L.latLngBounds(points) : null);

function piecesOf(segment) {
  const pieces = [];
  for (let start = 0; start === 0 || start < segment.length - 1; start += PIECE_POINTS - 1) {
    pieces.push(segment.slice(start, start + PIECE_POINTS));
  }
  return pieces;
}

// A track as one line on `layer`, its segments apart in it (a damaged log of
// a hundred thousand short segments is one path on the map, not a hundred
// thousand), a dot where each segment starts while there are few enough
// for the marks to tell anything; its bounds, or null where it has no point.
export function drawTrack(layer, track, colour) {
  const segments = track.segments.filter((segment) => segment.length > 0);
  if (segments.length > 0) {
    const line = L.polyline(segments.flatMap(piecesOf), { color: colour, weight: 3, className: 'track-line' })
      .bindTooltip(textOf(track.name)).addTo(layer);
    line.segmentCount = segments.length;
    // The trip table is the keyboard's way to a trip: the lines are no Tab stops.
    line.getElement()?.setAttribute('tabindex', '-1');
  }
  if (segments.length <= SEGMENT_MARKS_AT_MOST) {
    for (const segment of segments) {
      L.circleMarker(segment[0], { radius: 4, color: colour, className: 'segment-start' }).addTo(layer);
    }
  }
  const corners = [];
  for (const segment of segments) {
    const segmentBounds = boundsOf(segment);
    corners.push(segmentBounds.getSouthWest(), segmentBounds.getNorthEast());
  }
  return boundsAround(corners);
}

// A waypoint as a mark with its name.
export function drawWaypoint(layer, waypoint, colour) {
  L.circleMarker(waypoint.position, { radius: 5, color: colour, className: 'waypoint' })
    .bindTooltip(textOf(waypoint.name)).addTo(layer);
}

// A route as a dashed line through its points.
export function drawRoute(layer, route, line, colour) {
  L.polyline(line, { color: colour, weight: 2, dashArray: '6 4', className: 'route-line' })
    .bindTooltip(textOf(route.name)).addTo(layer);
}

// A photo's mark at its place.
export function drawPhoto(layer, latitude, longitude, name) {
  L.circleMarker([latitude, longitude], { radius: 6, color: '#111', className: 'photo' })
    .bindTooltip(textOf(name)).addTo(layer);
}

// The map shows the bounds whole.
export function showBounds(bounds) {
  map.fitBounds(bounds, { padding: [20, 20], animate: false });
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
      if (drawn instanceof L.Polyline && drawn.options.className === 'track-line') segments += drawn.segmentCount;
    });
  }
  return segments;
}
