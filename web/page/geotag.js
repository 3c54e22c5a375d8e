// Photos given their places on the drives, as ExifTool's geotagging gives
// them: a photo's time as its camera wrote it, made UTC by the camera's
// zone and clock offset, and the position of the tracks at that time. No
// page and no worker here: times in, places out.
import { zoneSeconds } from './zone.js';

const MS_PER_SECOND = 1000;
const MS_PER_MINUTE = 60 * MS_PER_SECOND;
const MS_PER_DAY = 24 * 60 * MS_PER_MINUTE;
const JST_OFFSET_MS = 9 * 60 * MS_PER_MINUTE;
// EXIF's DateTimeOriginal, "YYYY:MM:DD HH:MM:SS" (some cameras write dashes in the date).
const DATE_TIME = /^(\d{4})[:-](\d{2})[:-](\d{2})[ T](\d{2}):(\d{2}):(\d{2})$/;

// The photo's true time in ms since 1970 UTC: its camera time (the date
// text as written, and the digits of SubSecTimeOriginal) read in `zone`,
// less the camera's clock offset (the camera's clock minus the true
// time). Null for a text that is no time, or a zone that is none (zone.js).
export function photoTime(dateTime, subSeconds, zone, clockOffsetSeconds) {
  const match = DATE_TIME.exec(String(dateTime).trim());
  const seconds = zoneSeconds(zone);
  if (!match || seconds === null) return null;
  const [, year, month, day, hour, minute, second] = match.map(Number);
  const local = Date.UTC(year, month - 1, day, hour, minute, second);
  const check = new Date(local);
  if (check.getUTCMonth() !== month - 1 || check.getUTCDate() !== day || hour > 23 || minute > 59 || second > 59) {
    return null;
  }
  const digits = /^\d+$/.test(String(subSeconds ?? '').trim()) ? String(subSeconds).trim() : '';
  const fraction = digits === '' ? 0 : Number(`0.${digits}`) * MS_PER_SECOND;
  return local + fraction - seconds * MS_PER_SECOND - clockOffsetSeconds * MS_PER_SECOND;
}

// The first index whose time is after `time`.
function firstAfter(times, time) {
  let low = 0;
  let high = times.length;
  while (low < high) {
    const middle = (low + high) >> 1;
    if (times[middle] <= time) low = middle + 1;
    else high = middle;
  }
  return low;
}

const dayOf = (time) => Math.floor((time + JST_OFFSET_MS) / MS_PER_DAY);
const minutesBetween = (a, b) => Math.round(Math.abs(b - a) / MS_PER_MINUTE);

// How a place was had when it was the nearest fix's, not one inside a segment.
export const NEAREST_FIX = 'nearest fix';
export const AT_STOP = 'at a stop';

// The place at `time` on the segments (each { times, latitudes, longitudes },
// its times rising, in ms since 1970 UTC): inside a segment, interpolated
// linearly in latitude and longitude between the two fixes around it; else
// the nearest fix, where it is at most `limitSeconds` away; else why not,
// in words (a gap, before the first fix or after the last of the photo's
// day in JST, or no track that day), and which of those it is as `why`
// ('gap', 'before', 'after', 'noTrack').
export function place(segments, time, limitSeconds) {
  let before = null;  // the latest fix at or before the time, and the earliest at or after it
  let after = null;
  for (const segment of segments) {
    const { times, latitudes, longitudes } = segment;
    if (times.length === 0) continue;
    const next = firstAfter(times, time);
    if (next > 0 && times[next - 1] === time) {
      return { latitude: latitudes[next - 1], longitude: longitudes[next - 1], how: 'at a fix' };
    }
    if (next > 0 && next < times.length) {
      const share = (time - times[next - 1]) / (times[next] - times[next - 1]);
      return { latitude: latitudes[next - 1] + share * (latitudes[next] - latitudes[next - 1]),
        longitude: longitudes[next - 1] + share * (longitudes[next] - longitudes[next - 1]), how: 'interpolated' };
    }
    if (next > 0 && (before === null || times[next - 1] > before.time)) {
      before = { time: times[next - 1], latitude: latitudes[next - 1], longitude: longitudes[next - 1] };
    }
    if (next < times.length && (after === null || times[next] < after.time)) {
      after = { time: times[next], latitude: latitudes[next], longitude: longitudes[next] };
    }
  }
  const nearest = [before, after].filter((fix) => fix !== null)
    .sort((a, b) => Math.abs(a.time - time) - Math.abs(b.time - time))[0];
  if (nearest && Math.abs(nearest.time - time) <= limitSeconds * MS_PER_SECOND) {
    return { latitude: nearest.latitude, longitude: nearest.longitude, how: NEAREST_FIX };
  }
  const day = dayOf(time);
  const sameDay = (fix) => fix !== null && dayOf(fix.time) === day;
  if (sameDay(before) && sameDay(after)) {
    return { reason: `in a gap of ${minutesBetween(before.time, after.time)} min`, why: 'gap' };
  }
  if (sameDay(after)) return { reason: `${minutesBetween(time, after.time)} min before the first fix`, why: 'before' };
  if (sameDay(before)) return { reason: `${minutesBetween(before.time, time)} min after the last fix`, why: 'after' };
  return { reason: 'no track that day', why: 'noTrack' };
}

// A camera's clock offset in seconds (its clock minus the true time) at a
// photo's camera time (ms since 1970 UTC, read in the camera's zone with no
// offset), from its references (each { camera, offset }: a photo's camera
// time and the offset its place gave), as ExifTool's -geosync with several
// sync points: one reference is a constant offset; with more, the offset
// is interpolated linearly between the two references around the camera
// time, and extrapolated along the first two or the last two beyond them
// (ExifTool's ApplySyncCorr). Null with no reference.
export function clockOffsetAt(references, cameraTime) {
  const sorted = [...references].sort((a, b) => a.camera - b.camera);
  if (sorted.length === 0) return null;
  let low = 0;
  let high = sorted.length - 1;
  while (high > low + 1) {
    const middle = (low + high) >> 1;
    if (cameraTime < sorted[middle].camera) high = middle;
    else low = middle;
  }
  const [first, last] = [sorted[low], sorted[high]];
  const share = last.camera === first.camera ? 0 : (cameraTime - first.camera) / (last.camera - first.camera);
  return last.offset * share + first.offset * (1 - share);
}

// How far a camera's clock drifts in seconds a day, from its first reference to its last; null with fewer than two.
export function driftPerDay(references) {
  const sorted = [...references].sort((a, b) => a.camera - b.camera);
  const [first, last] = [sorted[0], sorted[sorted.length - 1]];
  if (sorted.length < 2 || last.camera === first.camera) return null;
  return (last.offset - first.offset) / (last.camera - first.camera) * MS_PER_DAY;
}

// The place of a photo taken during a stop (the car parked, the record off or
// idling): the stop's, where `stops` ({ arrival, departure, latitude,
// longitude, seconds }, times in ms UTC) hold the time; else null. The caller
// gives only stops where the record resumed where it stopped: a car that
// moved while the record was off has no place for what happened meanwhile.
export function atStop(stops, time) {
  const stop = stops.find((candidate) => candidate.arrival <= time && time <= candidate.departure);
  return stop ? { latitude: stop.latitude, longitude: stop.longitude, how: AT_STOP, stop } : null;
}
