// A track point's speed as the page shows it, on the map's readout and on
// the speed chart alike: the distance to the next point of its segment (or
// from the one before, at the segment's end) over the time between them.
import { CRS, latLng } from 'leaflet/dist/leaflet-src.esm.js';
import { t } from './words.js';

const MS_PER_HOUR = 3600 * 1000;
const METRES_PER_KM = 1000;

// The speed (km/h) at point `index` of a segment's points ([lat, lon]) and times (ms), or null where no time passes.
export function pointSpeed(points, times, index) {
  const other = index + 1 < points.length ? index + 1 : index - 1;
  if (other < 0) return null;
  const ms = Math.abs(times[other] - times[index]);
  if (!(ms > 0)) return null;
  const metres = CRS.Earth.distance(latLng(points[index]), latLng(points[other]));
  return metres / METRES_PER_KM / (ms / MS_PER_HOUR);
}

// A speed in the page's words: "42.3 km/h", or that there is none.
export const speedText = (kmh) => (kmh === null ? t('noSpeed') : `${kmh.toFixed(1)} ${t('kmh')}`);
