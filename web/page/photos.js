// Photos: their times from their EXIF as the camera wrote it, read in the
// zone of the camera that took them and set right by its clock offset
// (cameras.js), and their places on the drives (geotag.js) from every track
// point of the files on the map.
import exifr from 'exifr';
import { addReference, cameraDrift, cameraLabel, cameraOf, CAMERA_TAGS, cameraTime, photoOffset, photoZone,
  referenceCount, setUpCameras, showCameras } from './cameras.js';
import { element, save } from './dom.js';
import { allEntries } from './files.js';
import { lengthWords } from './diary.js';
import { AT_STOP, atStop, NEAREST_FIX, photoTime, place } from './geotag.js';
import { drawPhoto, newLayer, showPhoto, theMap } from './map.js';
import { pointsOf } from './outputs.js';
import { exiftoolCsv, sidecarsZip } from './sidecars.js';
import { allStops, onStops } from './stops.js';
import { JST_OFFSET_MS, stampText } from './times.js';
import { onLanguage, say, sayAsIs, t } from './words.js';

const PHOTO_EXTENSIONS = /\.(jpe?g|heic|heif|tiff?|dng|cr2|cr3|nef|arw|orf|rw2|raf|pef|srw)$/i;
const photos = { list: [], layer: null, seeking: null, placed: () => {} };

export function isPhoto(file) {
  return PHOTO_EXTENSIONS.test(file.name);
}

export const photoCount = () => photos.list.length;

// The photo's embedded thumbnail as an object URL (the JPEG the camera put in its EXIF, never decoded here), or null.
async function thumbnailOf(file) {
  try {
    const bytes = await exifr.thumbnail(file);
    return bytes ? URL.createObjectURL(new Blob([bytes], { type: 'image/jpeg' })) : null;
  } catch {
    return null;  // a photo without one, or one exifr cannot find: its mark is a dot
  }
}

async function readPhoto(file, path) {
  // A chosen or dropped folder's photos keep their paths in it, so that two of one name stay apart (sidecars.js).
  const known = { file, name: file.name, path: path || file.webkitRelativePath || file.name };
  try {
    // The date as written: a Date would be read in this computer's zone.
    const tags = await exifr.parse(file, {
      pick: ['DateTimeOriginal', 'SubSecTimeOriginal', 'OffsetTimeOriginal', ...CAMERA_TAGS], reviveValues: false });
    if (!tags || !tags.DateTimeOriginal) return { ...known, error: ['noDateTime'] };
    return { ...known, camera: cameraOf(tags), thumbnail: await thumbnailOf(file), dateTime: String(tags.DateTimeOriginal).trim(),
      subSeconds: String(tags.SubSecTimeOriginal ?? '').trim(), ownZone: String(tags.OffsetTimeOriginal ?? '').trim() };
  } catch (error) {
    return { ...known, error: ['photoUnreadable', error.message] };
  }
}

// `paths`: a Map of a file to its path, for files whose webkitRelativePath does not say it (a drop's).
export async function addPhotos(files, paths = new Map()) {
  if (files.length === 0) return;
  photos.list.push(...await Promise.all(Array.from(files, (file) => readPhoto(file, paths.get(file)))));
  await placePhotos();
}

// Every track point of every opened file; null while no file is open.
async function trackPoints() {
  const segments = [];
  let opened = false;
  for (const entry of allEntries()) {
    if (!entry.opened) continue;
    opened = true;
    segments.push(...await pointsOf(entry));
  }
  return opened ? segments : null;
}

function gapLimit() {
  const limit = Number(document.getElementById('gap-limit').value);
  return Number.isFinite(limit) && limit >= 0 ? limit : 60;
}

// The reasons a photo is not placed, in the order the list counts them.
const NOT_PLACED = ['noDrive', 'gap', 'before', 'after', 'noTrack', 'noDate', 'notRead'];

// How many photos were placed, how, and why the others were not.
function sayPlaced(status) {
  const count = (test) => photos.list.filter(test).length;
  const placed = taggedPhotos();
  const nearest = placed.filter((photo) => photo.place.how === NEAREST_FIX).length;
  const atStops = placed.filter((photo) => photo.place.how === AT_STOP).length;
  const why = (photo) => (photo.error ? 'notRead' : photo.place?.why);
  const words = [t('photosPlaced', placed.length, photos.list.length, placed.length - nearest - atStops, nearest, atStops)];
  const others = NOT_PLACED.map((reason) => [reason, count((photo) => why(photo) === reason)]).filter(([, n]) => n > 0);
  if (others.length > 0) words.push(t('photosNotPlaced', others.map(([reason, n]) => t(`notPlaced_${reason}`, n))));
  if (why(photos.list.find((photo) => !photo.error) ?? {}) === 'noDrive') words.push(t('openDrivesFirst'));
  sayAsIs(status, words.join(' '));
}

// The stops the diary found where the record resumed where it stopped (no distance moved), as geotag.js takes them.
function stopPlaces() {
  return allStops().filter((stop) => stop.values.moved_m === '').map((stop) => ({
    arrival: Date.parse(stop.values.arrival_utc), departure: Date.parse(stop.values.departure_utc),
    latitude: Number(stop.values.latitude), longitude: Number(stop.values.longitude),
    seconds: (Date.parse(stop.values.departure_utc) - Date.parse(stop.values.arrival_utc)) / 1000 }));
}

// How a photo was placed, in words: at a stop with the stop's arrival (JST) and length.
function howWords(place) {
  if (place.how !== AT_STOP) return t('placeHow', place.how);
  return t('placedAtStop', stampText(new Date(place.stop.arrival).toISOString(), JST_OFFSET_MS).substring(11, 16),
    lengthWords(place.stop.seconds));
}

export async function placePhotos() {
  const status = document.getElementById('photo-status');
  const segments = await trackPoints();
  const limit = gapLimit();
  for (const photo of photos.list) {
    if (photo.error) continue;
    photo.zone = photoZone(photo);
    photo.offset = photoOffset(photo);
    photo.utc = photoTime(photo.dateTime, photo.subSeconds, photo.zone, photo.offset);
    if (photo.utc === null) photo.place = { reason: 'noDate', why: 'noDate' };
    else photo.place = segments === null ? { reason: 'noDrive', why: 'noDrive' } : place(segments, photo.utc, limit);
    // A photo the record gives no place (the engine off at lunch) gets its stop's, where the car stood.
    if (photo.place.reason && segments !== null) photo.place = atStop(stopPlaces(), photo.utc) ?? photo.place;
  }
  sayPlaced(status);
  renderPhotos();
}

// The photos' downloads are offered once some photo has its place.
function offerDownloads() {
  const none = taggedPhotos().length === 0;
  for (const id of ['photos-xmp', 'photos-csv']) document.getElementById(id).disabled = none;
}

// Why a photo is not placed, in words: geotag.js's reasons, and the page's own.
function reasonWords(place) {
  if (place.why === 'noDate') return t('timeNoDate');
  return place.why === 'noDrive' ? t('noDriveOpen') : place.reason;
}

function renderPhotos() {
  offerDownloads();
  showCameras(photos.list);
  photos.layer.clearLayers();
  const rows = photos.list.map((photo) => {
    const cells = [element('th', { scope: 'row' },
      [...(photo.thumbnail ? [element('img', { src: photo.thumbnail, alt: '', class: 'thumbnail' }), ' '] : []), photo.path])];
    if (photo.error) {
      cells.push(element('td', { colspan: '6', text: t('notRead', t(...photo.error)) }));
      return element('tr', {}, cells);
    }
    const utc = photo.utc === null ? null : new Date(photo.utc).toISOString();
    cells.push(element('td', { text: cameraLabel(photo.camera) }),
      element('td', { text: `${photo.dateTime}${photo.subSeconds ? `.${photo.subSeconds}` : ''} (${photo.zone})` }),
      element('td', { text: utc ? stampText(utc, JST_OFFSET_MS) : '' }),
      element('td', { text: utc ? stampText(utc, 0) : '' }));
    if (photo.place.reason) {
      cells.push(element('td', { text: t('notTagged', reasonWords(photo.place)) }));
    } else {
      cells.push(element('td', { text: `${photo.place.latitude.toFixed(8)}, ${photo.place.longitude.toFixed(8)} ` +
        `(${howWords(photo.place)})` }));
    }
    const find = element('button', { type: 'button', text: t('findOffset'),
      'aria-label': t('findOffsetOf', photo.name, cameraLabel(photo.camera)) });
    find.addEventListener('click', () => seekOffset(photo));
    const actions = [find];
    if (!photo.place.reason) {
      // Its mark tells its time on the drive (JST), as the row does; the button shows it on the map.
      const mark = drawPhoto(photos.layer, photo.place.latitude, photo.place.longitude, photo.name, photo.thumbnail,
        t('photoOnDrive', photo.name, stampText(utc, JST_OFFSET_MS), howWords(photo.place)));
      const show = element('button', { type: 'button', text: t('showPhoto'), 'aria-label': t('showPhotoOf', photo.name) });
      show.addEventListener('click', () => showPhoto(mark));
      actions.push(' ', show);
    }
    cells.push(element('td', {}, actions));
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
  if (nearest === null || cameraTime(photo) === null) {
    if (nearest === null) say(status, 'noTrackPoints');
    else say(status, 'photoNoDate', photo.name);
    return;
  }
  // Only this photo's camera is set right: the other cameras' photos stay where they were.
  const camera = addReference(photo, nearest.time);
  await placePhotos();
  const label = cameraLabel(camera);
  const found = referenceCount(camera) < 2 ? t('offsetFound', camera.offset, photo.name, label)
    : t('driftFound', label, referenceCount(camera), Math.round(cameraDrift(camera) * 10) / 10);
  sayAsIs(status, `${found} ${status.textContent}`);
}

// The photos that have their places.
export const taggedPhotos = () => photos.list.filter((photo) => photo.place && !photo.place.reason);

export const photoSidecars = () => sidecarsZip(taggedPhotos(), document.getElementById('sidecar-full').checked);
export const photoCsv = () => exiftoolCsv(taggedPhotos());

// The photos as the page placed them.
export const photoList = () => photos.list;
// Each placed photo's true time (ms since 1970 UTC) and place, in the order chosen: for what draws them against
// the drives' times (its name and path, its camera's name, and how it was placed as geotag.js says).
export const placedPhotos = () => taggedPhotos().map((photo) => ({ name: photo.name, path: photo.path,
  camera: cameraLabel(photo.camera), utc: photo.utc, latitude: photo.place.latitude, longitude: photo.place.longitude,
  how: photo.place.how }));
export const photoLayer = () => photos.layer;

export function setUpPhotos() {
  photos.layer = newLayer();
  setUpCameras(placePhotos);
  // The stops found after the photos were placed may give some of them a place.
  onStops(() => { if (photos.list.length > 0) placePhotos(); });
  const input = document.getElementById('photo-input');
  input.addEventListener('change', () => {
    addPhotos(Array.from(input.files));
    input.value = '';
  });
  // A folder's photos, those in its folders too: the others in it are not the photos' to open.
  const folder = document.getElementById('photo-folder');
  folder.addEventListener('change', () => {
    addPhotos(Array.from(folder.files).filter(isPhoto));
    folder.value = '';
  });
  document.getElementById('gap-limit').addEventListener('change', placePhotos);
  const map = theMap();
  map.on('click', (event) => { if (photos.seeking) offsetFrom(photos.seeking, event.latlng); });
  document.getElementById('map').addEventListener('keydown', (event) => {
    if (event.key === 'Enter' && photos.seeking) offsetFrom(photos.seeking, map.getCenter());
  });
  document.getElementById('photos-xmp').addEventListener('click', () => save(photoSidecars(), 'photo-sidecars.zip'));
  document.getElementById('photos-csv').addEventListener('click', () => save(photoCsv(), 'photos.csv'));
  onLanguage(() => {
    renderPhotos();
    if (photos.list.length > 0) sayPlaced(document.getElementById('photo-status'));
  });
  offerDownloads();
}
