// Photos: their times from their EXIF as the camera wrote it, read in the
// camera's zone and set right by its clock offset, and their places on the
// drives (geotag.js) from every track point of the files on the map.
import exifr from 'exifr';
import { element, save } from './dom.js';
import { allEntries } from './files.js';
import { photoTime, place } from './geotag.js';
import { drawPhoto, newLayer, theMap } from './map.js';
import { pointsOf } from './outputs.js';
import { exiftoolCsv, sidecarsZip } from './sidecars.js';
import { JST_OFFSET_MS, stampText } from './times.js';
import { onLanguage, say, sayAsIs, t } from './words.js';
import { zoneSeconds } from './zone.js';

const PHOTO_EXTENSIONS = /\.(jpe?g|heic|heif|tiff?|dng|cr2|cr3|nef|arw|orf|rw2|raf|pef|srw)$/i;
const photos = { list: [], layer: null, seeking: null, placed: () => {} };

export function isPhoto(file) {
  return PHOTO_EXTENSIONS.test(file.name);
}

export const photoCount = () => photos.list.length;

async function readPhoto(file) {
  try {
    // The date as written: a Date would be read in this computer's zone.
    const tags = await exifr.parse(file, {
      pick: ['DateTimeOriginal', 'SubSecTimeOriginal', 'OffsetTimeOriginal'], reviveValues: false });
    if (!tags || !tags.DateTimeOriginal) return { file, name: file.name, error: ['noDateTime'] };
    return { file, name: file.name, dateTime: String(tags.DateTimeOriginal).trim(),
      subSeconds: String(tags.SubSecTimeOriginal ?? '').trim(), ownZone: String(tags.OffsetTimeOriginal ?? '').trim() };
  } catch (error) {
    return { file, name: file.name, error: ['photoUnreadable', error.message] };
  }
}

export async function addPhotos(files) {
  if (files.length === 0) return;
  photos.list.push(...await Promise.all(Array.from(files, readPhoto)));
  await placePhotos();
}

// Every track point of every opened file.
async function trackPoints() {
  const segments = [];
  for (const entry of allEntries()) {
    if (entry.opened) segments.push(...await pointsOf(entry));
  }
  return segments;
}

function photoSettings() {
  const zone = document.getElementById('camera-zone').value.trim();
  const offset = Number(document.getElementById('camera-offset').value);
  const limit = Number(document.getElementById('gap-limit').value);
  return { zone: zoneSeconds(zone) === null ? null : zone, offset: Number.isFinite(offset) ? offset : 0,
    limit: Number.isFinite(limit) && limit >= 0 ? limit : 60 };
}

// The zone a photo's time is read in: its own where it says one.
function photoZone(photo, settings) {
  return photo.ownZone && zoneSeconds(photo.ownZone) !== null ? photo.ownZone : settings.zone;
}

export async function placePhotos() {
  const settings = photoSettings();
  const status = document.getElementById('photo-status');
  if (settings.zone === null) {
    say(status, 'noCameraZone');
    return;
  }
  const segments = await trackPoints();
  for (const photo of photos.list) {
    if (photo.error) continue;
    photo.zone = photoZone(photo, settings);
    photo.utc = photoTime(photo.dateTime, photo.subSeconds, photo.zone, settings.offset);
    photo.place = photo.utc === null ? { reason: 'noDate' } : place(segments, photo.utc, settings.limit);
  }
  const tagged = photos.list.filter((photo) => photo.place && !photo.place.reason).length;
  say(status, 'photosPlaced', tagged, photos.list.length);
  renderPhotos();
}

// The photos' downloads are offered once some photo has its place.
function offerDownloads() {
  const none = taggedPhotos().length === 0;
  for (const id of ['photos-xmp', 'photos-csv']) document.getElementById(id).disabled = none;
}

function renderPhotos() {
  offerDownloads();
  photos.layer.clearLayers();
  const rows = photos.list.map((photo) => {
    const cells = [element('th', { scope: 'row', text: photo.name })];
    if (photo.error) {
      cells.push(element('td', { colspan: '5', text: t('notRead', t(...photo.error)) }));
      return element('tr', {}, cells);
    }
    const utc = photo.utc === null ? null : new Date(photo.utc).toISOString();
    cells.push(element('td', { text: `${photo.dateTime}${photo.subSeconds ? `.${photo.subSeconds}` : ''} (${photo.zone})` }),
      element('td', { text: utc ? stampText(utc, JST_OFFSET_MS) : '' }),
      element('td', { text: utc ? stampText(utc, 0) : '' }));
    if (photo.place.reason) {
      cells.push(element('td', { text: t('notTagged', photo.place.reason === 'noDate' ? t('timeNoDate') : photo.place.reason) }));
    } else {
      cells.push(element('td', { text: `${photo.place.latitude.toFixed(8)}, ${photo.place.longitude.toFixed(8)} ` +
        `(${t('placeHow', photo.place.how)})` }));
      drawPhoto(photos.layer, photo.place.latitude, photo.place.longitude, photo.name);
    }
    const find = element('button', { type: 'button', text: t('findOffset'), 'aria-label': t('findOffsetOf', photo.name) });
    find.addEventListener('click', () => seekOffset(photo));
    cells.push(element('td', {}, [find]));
    return element('tr', {}, cells);
  });
  // On a phone's width each photo is a block of lines, each labelled by its column's header.
  const titles = [...document.querySelectorAll('#photos thead th')].map((th) => th.textContent);
  for (const row of rows) {
    [...row.cells].forEach((cell, i) => { if (i > 0 && cell.colSpan === 1) cell.dataset.label = titles[i]; });
  }
  document.querySelector('#photos tbody').replaceChildren(...rows);
  photos.placed();
}

// What the photos' being placed anew does (the speed chart marks their times).
export function onPhotosPlaced(handler) {
  photos.placed = handler;
}

function seekOffset(photo) {
  photos.seeking = photo;
  say(document.getElementById('photo-status'), 'clickPlace', photo.name);
  document.getElementById('map').focus();
}

// The offset that puts the photo's time at the track point nearest to where it was taken.
async function offsetFrom(photo, latlng) {
  photos.seeking = null;
  const status = document.getElementById('photo-status');
  const segments = await trackPoints();
  let nearest = null;
  const across = Math.cos(latlng.lat * Math.PI / 180);
  for (const { times, latitudes, longitudes } of segments) {
    for (let i = 0; i < times.length; i++) {
      const north = latitudes[i] - latlng.lat;
      const east = (longitudes[i] - latlng.lng) * across;
      const distance = north * north + east * east;
      if (nearest === null || distance < nearest.distance) nearest = { distance, time: times[i] };
    }
  }
  const settings = photoSettings();
  const camera = photoTime(photo.dateTime, photo.subSeconds, photoZone(photo, settings) ?? '', 0);
  if (nearest === null || camera === null) {
    if (nearest === null) say(status, 'noTrackPoints');
    else say(status, 'photoNoDate', photo.name);
    return;
  }
  const offset = Math.round(camera - nearest.time) / 1000;
  document.getElementById('camera-offset').value = String(offset);
  await placePhotos();
  sayAsIs(status, `${t('offsetFound', offset, photo.name)} ${status.textContent}`);
}

// The photos that have their places.
export const taggedPhotos = () => photos.list.filter((photo) => photo.place && !photo.place.reason);

export const photoSidecars = () => sidecarsZip(taggedPhotos(), document.getElementById('sidecar-full').checked);
export const photoCsv = () => exiftoolCsv(taggedPhotos());

// The photos as the page placed them.
export const photoList = () => photos.list;
export const photoLayer = () => photos.layer;

export function setUpPhotos() {
  photos.layer = newLayer();
  const input = document.getElementById('photo-input');
  input.addEventListener('change', () => {
    addPhotos(Array.from(input.files));
    input.value = '';
  });
  for (const id of ['camera-zone', 'camera-offset', 'gap-limit']) {
    document.getElementById(id).addEventListener('change', placePhotos);
  }
  const map = theMap();
  map.on('click', (event) => { if (photos.seeking) offsetFrom(photos.seeking, event.latlng); });
  document.getElementById('map').addEventListener('keydown', (event) => {
    if (event.key === 'Enter' && photos.seeking) offsetFrom(photos.seeking, map.getCenter());
  });
  document.getElementById('photos-xmp').addEventListener('click', () => save(photoSidecars(), 'photo-sidecars.zip'));
  document.getElementById('photos-csv').addEventListener('click', () => save(photoCsv(), 'photos.csv'));
  onLanguage(renderPhotos);
  offerDownloads();
}
