// The zone that track text and PCX5 files are read in, as the user chose
// it: Japan time, UTC, what the file's kind is read in when no zone is
// given (the core says which, gpxtrack with no --time-zone), or another
// offset typed in gpxtrack's grammar (zone.js). A text that is no zone is
// said to be none and never taken: the zone stays what it was. The choice
// is remembered for the next visit, as the map background's is.
import { DOWNLOADS } from './download_table.js';
import { send } from './pool.js';
import { protocol } from './protocol.js';
import { JST_OFFSET_MS } from './times.js';
import { onLanguage, phrase, t } from './words.js';
import { zoneName, zoneSeconds, zoneText } from './zone.js';

const MS_PER_SECOND = 1000;
const JAPAN_SECONDS = JST_OFFSET_MS / MS_PER_SECOND;
const UTC_SECONDS = 0;

// Where the choice is kept between visits.
const CHOICE_KEY = 'drivelog-tracks.time-zone';


// Each choice's zone for gpxtrack's --time-zone; '' gives none (the file's kind decides), null: the field's.
const CHOICES = {
  japan: zoneText(JAPAN_SECONDS),
  utc: zoneText(UTC_SECONDS),
  kind: '',
  other: null,
};
const DEFAULT_CHOICE = 'japan';  // logtrack's track text, and pcxtrack's PCX5, are Japan time

let zone = CHOICES[DEFAULT_CHOICE];  // the zone in effect
let changed = () => {};

// The zone in effect, for gpxtrack's --time-zone ('' for none).
export const currentZone = () => zone;

// Seconds east of UTC as words of the page (words.js's phrase): "Japan time (+09:00)", "UTC", "+18:00";
// short, without Japan time's offset.
export function zoneWords(seconds, short = false) {
  if (seconds === JAPAN_SECONDS) return short ? phrase('japanTime') : phrase('japanTimeWith', zoneText(seconds));
  return seconds === UTC_SECONDS ? phrase('utc') : zoneName(seconds);
}

// The other of the two common zones, to read a file in again: UTC after Japan time, else Japan time.
export function otherCommonZone(seconds) {
  const other = seconds === JAPAN_SECONDS ? UTC_SECONDS : JAPAN_SECONDS;
  return { zone: zoneText(other), words: zoneWords(other, true) };
}

const radios = () => [...document.querySelectorAll('input[name="time-zone"]')];
const offsetField = () => document.getElementById('zone-offset');

function remembered() {
  try {
    const kept = JSON.parse(localStorage.getItem(CHOICE_KEY));
    if (kept && kept.choice in CHOICES && (kept.choice !== 'other' || zoneSeconds(kept.other) !== null)) return kept;
  } catch {
    // Nothing kept, or not by this page: the default.
  }
  return { choice: DEFAULT_CHOICE, other: '' };
}

// The field says whether its text is a zone; the message goes once it is.
function markOffset(valid) {
  const field = offsetField();
  field.setAttribute('aria-invalid', valid ? 'false' : 'true');
  document.getElementById('zone-offset-error').textContent = valid ? '' : t('notAZone');
}

// A zone taken: kept, remembered, and the files read in it again if it is another.
function take(choice, taken) {
  const typed = offsetField().value;
  localStorage.setItem(CHOICE_KEY, JSON.stringify({ choice, other: zoneSeconds(typed) === null ? '' : typed }));
  if (taken === zone) return;
  zone = taken;
  changed();
}

function chosen(choice) {
  if (choice !== 'other') {
    markOffset(true);
    take(choice, CHOICES[choice]);
    return;
  }
  if (offsetField().value === '') offsetField().focus();
  else offsetTyped();
}

// The offset typed: taken if it is a zone, else said to be none (and the zone stays).
function offsetTyped() {
  const text = offsetField().value;
  const valid = zoneSeconds(text) !== null;
  markOffset(valid);
  if (valid) take('other', text);
}

// What a file of each kind is read in when no zone is chosen, as the core says, beside that choice.
async function describeKinds() {
  const reply = await send(protocol.zonesRequest(Object.keys(DOWNLOADS)));
  const kinds = reply.zones.filter((kind) => kind.applies);
  const show = () => {
    document.getElementById('zone-kind-detail').textContent =
      t('kindDetail', kinds.map((kind) => t('kindZone', kind.format, zoneWords(kind.seconds, true))));
  };
  show();
  onLanguage(show);
}

// The choice as remembered; `onChange` when another zone is taken. The workers must have started.
export function setUpZoneChoice(pattern, onChange) {
  const kept = remembered();
  const field = offsetField();
  field.pattern = pattern;
  field.value = kept.other;
  for (const radio of radios()) {
    radio.checked = radio.value === kept.choice;
    radio.addEventListener('change', () => { if (radio.checked) chosen(radio.value); });
  }
  zone = kept.choice === 'other' ? kept.other : CHOICES[kept.choice];
  // Typing an offset is choosing it; it is taken once typed (Enter, or leaving the field).
  field.addEventListener('input', () => {
    document.getElementById('zone-other').checked = true;
    if (zoneSeconds(field.value) !== null) markOffset(true);
  });
  field.addEventListener('change', offsetTyped);
  changed = onChange;
  onLanguage(() => { if (field.getAttribute('aria-invalid') === 'true') markOffset(false); });
  describeKinds().catch(() => null);
}
