// The cameras the photos came from, each with its own zone and clock
// offset: a phone and a camera on the same drives keep apart, and finding
// one's offset moves only its photos. A camera is its make, model and
// serial number as its photos say them; its offset is typed, or found from
// references (a photo and the true time its place on the map gives): one
// gives a constant offset, two or more a clock that drifts (geotag.js).
import { element } from './dom.js';
import { clockOffsetAt, driftPerDay, photoTime } from './geotag.js';
import { JST_OFFSET_MS, stampText } from './times.js';
import { onLanguage, t } from './words.js';
import { zonePattern, zoneSeconds } from './zone.js';

const DEFAULT_ZONE = '+09:00';  // a camera sold in Japan keeps Japan time
const MS_PER_SECOND = 1000;
const cameras = new Map();  // by key, in the order first met
let changed = () => {};

// The camera a photo's tags name: make, model and serial number, where the file has them.
export function cameraOf(tags) {
  const text = (value) => String(value ?? '').replace(/\0/g, '').trim();
  const make = text(tags?.Make);
  const model = text(tags?.Model);
  const serial = text(tags?.SerialNumber) || text(tags?.BodySerialNumber) || text(tags?.InternalSerialNumber) ||
    text(tags?.CameraSerialNumber);
  // Most models start with their make ("Canon EOS R5"); the make is said once.
  const name = model.toLowerCase().startsWith(make.toLowerCase()) ? model : `${make} ${model}`.trim();
  return { key: JSON.stringify([make, model, serial]), name, serial };
}

// The tags cameraOf reads, for exifr's pick (exifr names EXIF's body serial number SerialNumber, as ExifTool does).
export const CAMERA_TAGS = ['Make', 'Model', 'SerialNumber', 'BodySerialNumber', 'InternalSerialNumber',
  'CameraSerialNumber'];

// The camera's name in the page's words.
export const cameraLabel = (camera) => (camera.name || camera.serial
  ? t('cameraName', camera.name || t('unknownCamera'), camera.serial) : t('unknownCamera'));

// The zone a photo's time is read in: its own where it says one, else its camera's.
export function photoZone(photo) {
  return photo.ownZone && zoneSeconds(photo.ownZone) !== null ? photo.ownZone : cameraFor(photo).zone;
}

// A photo's time as its camera's clock says it, read in its zone: ms since 1970 UTC, or null.
export const cameraTime = (photo) => photoTime(photo.dateTime, photo.subSeconds, photoZone(photo), 0);

// A camera's references as geotag.js's clockOffsetAt takes them.
function syncPoints(camera) {
  return camera.references.map((reference) => {
    const time = cameraTime(reference.photo);
    return time === null ? null : { camera: time, offset: Math.round(time - reference.trueTime) / MS_PER_SECOND };
  }).filter(Boolean);
}

// The clock offset in seconds for a photo: its camera's references' where it has some, else the typed one.
export function photoOffset(photo) {
  const camera = cameraFor(photo);
  const points = syncPoints(camera);
  const time = cameraTime(photo);
  return points.length > 0 && time !== null ? clockOffsetAt(points, time) : camera.offset;
}

// A photo's place on the map gives its camera a reference (a photo already one is taken again); returns the camera.
export function addReference(photo, trueTime) {
  const camera = cameraFor(photo);
  camera.references = [...camera.references.filter((reference) => reference.photo !== photo), { photo, trueTime }];
  const points = syncPoints(camera);
  camera.offset = points[points.length - 1].offset;
  return camera;
}

export const referenceCount = (camera) => camera.references.length;
export const cameraDrift = (camera) => driftPerDay(syncPoints(camera));

// The photo's camera, its row made the first time it is met.
export function cameraFor(photo) {
  let camera = cameras.get(photo.camera.key);
  if (!camera) {
    camera = { ...photo.camera, zone: DEFAULT_ZONE, offset: 0, references: [], photos: 0 };
    cameras.set(camera.key, camera);
    camera.row = cameraRow(camera);
    document.querySelector('#cameras tbody').append(camera.row);
    document.getElementById('cameras-region').hidden = false;
  }
  return camera;
}

// A camera's row: its name, its photos, its zone and offset fields, its references and its drift. The fields are
// made once, so that they keep the focus while the photos are placed again.
function cameraRow(camera) {
  const zone = element('input', { type: 'text', size: '7', value: camera.zone, pattern: zonePattern,
    autocomplete: 'off', spellcheck: 'false' });
  const zoneError = element('span', { id: `camera-zone-error-${cameras.size}`, class: 'field-error', 'aria-live': 'polite' });
  zone.setAttribute('aria-describedby', zoneError.id);
  zone.addEventListener('change', () => {
    // A text that is no zone is never taken: the camera keeps the zone it had.
    const valid = zoneSeconds(zone.value.trim()) !== null;
    camera.zoneInvalid = !valid;
    if (valid) camera.zone = zone.value.trim();
    showCamera(camera);
    if (valid) changed();
  });
  const offset = element('input', { type: 'number', step: 'any', value: '0' });
  offset.addEventListener('change', () => {
    // An offset typed is the camera's, constant: its references go.
    const seconds = Number(offset.value);
    camera.offset = Number.isFinite(seconds) ? seconds : 0;
    camera.references = [];
    changed();
  });
  camera.fields = { zone, zoneError, offset, name: element('th', { scope: 'row' }), count: element('td'),
    references: element('ul', { class: 'references' }), drift: element('td') };
  return element('tr', {}, [camera.fields.name, camera.fields.count, element('td', {}, [zone, ' ', zoneError]),
    element('td', {}, [offset]), element('td', {}, [camera.fields.references]), camera.fields.drift]);
}

const signed = (seconds) => `${seconds > 0 ? '+' : ''}${Number(seconds.toFixed(3))}`;

// A camera's row says what is now true of it.
function showCamera(camera) {
  const label = cameraLabel(camera);
  const { zone, zoneError, offset, name, count, references, drift } = camera.fields;
  name.textContent = label;
  count.textContent = String(camera.photos);
  zone.setAttribute('aria-label', t('cameraZoneOf', label));
  zone.setAttribute('aria-invalid', camera.zoneInvalid ? 'true' : 'false');
  zoneError.textContent = camera.zoneInvalid ? t('notAZone') : '';
  offset.setAttribute('aria-label', t('cameraOffsetOf', label));
  if (document.activeElement !== offset) offset.value = String(camera.offset);
  const points = syncPoints(camera);
  references.replaceChildren(...camera.references.map((reference, i) => {
    const forget = element('button', { type: 'button', text: t('forgetReference'),
      'aria-label': t('forgetReferenceOf', reference.photo.name) });
    forget.addEventListener('click', () => {
      camera.references = camera.references.filter((other) => other !== reference);
      changed();
    });
    const at = stampText(new Date(reference.trueTime).toISOString(), JST_OFFSET_MS);
    return element('li', {}, [t('referenceText', reference.photo.name, signed(points[i]?.offset ?? 0), at), ' ', forget]);
  }));
  const perDay = driftPerDay(points);
  drift.textContent = perDay === null ? '' : t('driftPerDay', signed(Math.round(perDay * 10) / 10));
}

// Every camera's row as the photos now are (`photos`: the photos read, each with its camera).
export function showCameras(photos) {
  for (const camera of cameras.values()) camera.photos = 0;
  for (const photo of photos) if (photo.camera) cameraFor(photo).photos += 1;
  for (const camera of cameras.values()) showCamera(camera);
}

// `onChange` when a camera's zone, offset or references change.
export function setUpCameras(onChange) {
  changed = onChange;
  onLanguage(() => { for (const camera of cameras.values()) showCamera(camera); });
}
