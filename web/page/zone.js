// A time zone as gpxtrack's --time-zone reads it (gpxtrack's read_zone,
// held to the same cases by tests/zones.json): "+HH:MM" or "-HH:MM", its
// minutes below 60, at most 24:00. The page's zone fields take it as their
// pattern, and the page and the photos read zones by it.
import { two } from './times.js';

const GRAMMAR = '[+\\-](?:(?:[01][0-9]|2[0-3]):[0-5][0-9]|24:00)';
const ZONE = new RegExp(`^(?:${GRAMMAR})$`);
const SECONDS_PER_HOUR = 3600;
const SECONDS_PER_MINUTE = 60;

// For an input's pattern attribute, which the browser compiles whole with the v flag.
export const zonePattern = GRAMMAR;

// The zone's seconds east of UTC, or null for a text that is no zone.
export function zoneSeconds(text) {
  if (typeof text !== 'string' || !ZONE.test(text)) return null;
  const seconds = Number(text.substring(1, 3)) * SECONDS_PER_HOUR + Number(text.substring(4, 6)) * SECONDS_PER_MINUTE;
  return text[0] === '-' && seconds !== 0 ? -seconds : seconds;
}

// Seconds east of UTC as gpxtrack's --time-zone takes them: "+HH:MM" or "-HH:MM".
export function zoneText(seconds) {
  const minutes = Math.abs(seconds) / SECONDS_PER_MINUTE;
  return `${seconds < 0 ? '-' : '+'}${two(Math.floor(minutes / 60))}:${two(minutes % 60)}`;
}

// Seconds east of UTC as the page names the zone: "UTC" for none, else "+HH:MM".
export function zoneName(seconds) {
  return seconds === 0 ? 'UTC' : zoneText(seconds);
}
