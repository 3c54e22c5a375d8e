// The photos of several cameras on the same drives (web/page/cameras.js):
// a phone whose clock is right, a camera 7 min 30 s fast and one of the
// same model (another serial number) whose clock drifts 2 min over the day.
// Each camera's photos land where exiftool -geotag puts them with that
// camera's -geosync (a constant for the fast one, two sync points for the
// drifting one), and finding one camera's offset moves no other camera's
// photo. Two photos of one name in two folders get a sidecar and a CSV row
// each; a camera zone that is no zone is refused; photos chosen before any
// drive say to open the drives first.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const FAST_SECONDS = 450;
const DRIFT_SECONDS = 120;
const TOLERANCE = 1e-7;

// Camera times as EXIF writes them, in Japan time, whole seconds.
const jstText = (ms) => new Date(ms + 9 * 3600000).toISOString().replace('T', ' ').replace(/-/g, ':').slice(0, 19);
const utcText = (ms) => new Date(ms).toISOString().replace('T', ' ').replace(/-/g, ':').slice(0, 19);
const close = (a, b) => a && b && !a.reason && Math.abs(a.latitude - b.latitude) <= TOLERANCE &&
  Math.abs(a.longitude - b.longitude) <= TOLERANCE;

// A photo of these tags; `thumbnail`, a JPEG put in its EXIF as cameras put theirs.
function makePhoto(file, dateTime, tags, thumbnail = null) {
  fs.mkdirSync(path.dirname(file), { recursive: true });
  spawnSync('/usr/bin/convert', ['-size', '16x16', 'xc:gray', file]);
  spawnSync('exiftool', ['-q', '-overwrite_original', `-DateTimeOriginal=${dateTime}`,
    ...Object.entries(tags).map(([tag, value]) => `-${tag}=${value}`), ...(thumbnail ? [`-ThumbnailImage<=${thumbnail}`] : []),
    file]);
  return file;
}

// ExifTool's place for a copy of the photo read in +09:00, with these -geosync values.
function exiftoolPlace(dir, gpxFile, file, geosyncs) {
  const copy = path.join(dir, `copy_${path.basename(file)}`);
  fs.copyFileSync(file, copy);
  spawnSync('exiftool', ['-q', '-overwrite_original', '-api', 'GeoMaxIntSecs=10', '-api', 'GeoMaxExtSecs=60',
    ...geosyncs.map((value) => `-geosync=${value}`), '-geotag', gpxFile, '-geotime<${DateTimeOriginal}+09:00', copy],
  { env: { ...process.env, TZ: 'UTC' } });
  const [read] = JSON.parse(spawnSync('exiftool', ['-j', '-n', '-GPSLatitude', '-GPSLongitude', copy]).stdout);
  return read.GPSLatitude === undefined ? null : { latitude: read.GPSLatitude, longitude: read.GPSLongitude };
}

// Fixes where the car moves, so that a click at one finds that one: each well apart from its neighbours.
function movingFixes(segment) {
  return segment.filter((fix, i) => i > 0 && i < segment.length - 1 && [segment[i - 1], segment[i + 1]]
    .every((other) => Math.abs(other.lat - fix.lat) + Math.abs(other.lon - fix.lon) > 3e-5));
}

const photosOf = (page) => page.evaluate(() => window.trackPage.photos());
const waitPlaced = (page, count) => page.waitForFunction((n) => window.trackPage.photos().length === n &&
  window.trackPage.photos().every((photo) => photo.place || photo.error), { timeout: 60000 }, count);
const field = (name) => `input[aria-label=${JSON.stringify(name)}]`;

// "Find the offset" on a photo (by its button's name), then a click on the map where it was taken.
async function findOffset(page, words, name, camera, fix) {
  const before = await page.$eval('#photo-status', (node) => node.textContent);
  await page.click(`#photos tbody button[aria-label=${JSON.stringify(words.findOffsetOf(name, camera))}]`);
  const where = await page.evaluate((lat, lon) => window.trackPage.showPlace(lat, lon), fix.lat, fix.lon);
  await page.mouse.click(where.x, where.y);
  await page.waitForFunction((was) => {
    const now = document.getElementById('photo-status').textContent;
    return now !== was && / (moved|動いた)/.test(now);
  }, { timeout: 60000 }, before);
}

export async function checkCameras({ browser, siteDir, outDir, sample, gpxText, fixSegments, fflate, words, check }) {
  const dir = path.join(outDir, 'cameras');
  fs.rmSync(dir, { recursive: true, force: true });
  fs.mkdirSync(dir, { recursive: true });
  const gpxFile = path.join(dir, 'track.gpx');
  fs.writeFileSync(gpxFile, gpxText);
  // The day of the two first trips (in JST): the drifting clock is right at its first fix and 2 min fast at its last.
  const day = fixSegments.filter((segment) => jstText(segment[0].ms).slice(0, 10) === jstText(fixSegments[0][0].ms).slice(0, 10));
  const dayFirst = day[0][0].ms;
  const dayLast = day[day.length - 1][day[day.length - 1].length - 1].ms;
  const driftAt = (ms) => DRIFT_SECONDS * 1000 * (ms - dayFirst) / (dayLast - dayFirst);
  const long = day.filter((segment) => segment.length > 200).map(movingFixes);
  const [morning, afternoon] = [long[0], long[long.length - 1]];
  const phone = { Make: 'Apple', Model: 'iPhone 12' };
  const fast = { Make: 'Canon', Model: 'Canon EOS R5', SerialNumber: '012345' };
  const drifting = { Make: 'Canon', Model: 'Canon EOS R5', SerialNumber: '067890' };
  const phoneName = words.cameraName('Apple iPhone 12', '');
  const fastName = words.cameraName('Canon EOS R5', '012345');
  const driftName = words.cameraName('Canon EOS R5', '067890');
  const photos = [
    ...[10, 60, 120].map((i, n) => ({ name: `phone_${n}.jpg`, fix: morning[i], tags: phone, ahead: 0 })),
    ...[30, 90, 150].map((i, n) => ({ name: `fast_${n}.jpg`, fix: morning[i], tags: fast, ahead: FAST_SECONDS * 1000 })),
    // Two references (one each trip), one photo before the first, one between, one after the last.
    ...[['drift_ref0.jpg', morning[80]], ['drift_ref1.jpg', afternoon[100]], ['drift_early.jpg', morning[20]],
      ['drift_mid.jpg', morning[140]], ['drift_late.jpg', afternoon[180]]]
      .map(([name, fix]) => ({ name, fix, tags: drifting, ahead: Math.round(driftAt(fix.ms)) })),
  ];
  const thumbnail = path.join(dir, 'thumbnail.jpg');
  spawnSync('/usr/bin/convert', ['-size', '8x8', 'xc:red', thumbnail]);
  for (const photo of photos) {
    photo.camera = jstText(photo.fix.ms + photo.ahead);
    photo.file = makePhoto(path.join(dir, photo.name), photo.camera, photo.tags,
      photo.name === 'phone_1.jpg' ? thumbnail : null);
  }
  const page = await browser.newPage();
  page.on('pageerror', (error) => check(false, `script error in the page: ${error.stack || error.message}`));
  await page.goto(pathToFileURL(path.join(siteDir, 'index.html')).href);

  // Photos before any drive: the list says to open the drives first, not that there is no track.
  const photoInput = await page.$('#photo-input');
  await photoInput.uploadFile(photos[0].file);
  await waitPlaced(page, 1);
  const early = await page.$eval('#photo-status', (node) => node.textContent);
  const earlyRow = await page.$eval('#photos tbody tr', (row) => row.textContent);
  check(early.includes(words.openDrivesFirst) && !/no track/.test(`${early} ${earlyRow}`) &&
    earlyRow.includes(words.notTagged(words.noDriveOpen)), `photos before any drive: ${early} / ${earlyRow}`);
  await (await page.$('#file-input')).uploadFile(sample);
  await page.waitForFunction(() => window.trackPage.settled(1), { timeout: 120000 });
  await page.waitForFunction(() => window.trackPage.photos()[0]?.place?.latitude !== undefined, { timeout: 60000 });
  await photoInput.uploadFile(...photos.slice(1).map((photo) => photo.file));
  // The photos' section opened as a user opens it, by its title.
  await page.evaluate((title) => {
    const summary = [...document.querySelectorAll('details > summary')].find((node) => node.textContent.trim() === title);
    if (!summary.parentNode.open) summary.click();
  }, words.photosHeading);
  await waitPlaced(page, photos.length);
  const status = await page.$eval('#photo-status', (node) => node.textContent);
  check(status.startsWith(`${photos.length} of ${photos.length} photos placed on the drives: `), `the photos' count: ${status}`);
  const cameraRows = await page.$$eval('#cameras tbody th', (cells) => cells.map((cell) => cell.textContent));
  check(JSON.stringify(cameraRows) === JSON.stringify([phoneName, fastName, driftName]), `the cameras: ${cameraRows}`);

  // The fast camera's offset found from one of its photos: its photos land where exiftool puts them with its
  // -geosync, and the phone's do not move.
  const phoneBefore = (await photosOf(page)).filter((shown) => shown.name.startsWith('phone_'));
  await findOffset(page, words, 'fast_0.jpg', fastName, photos.find((photo) => photo.name === 'fast_0.jpg').fix);
  const fastOffset = Number(await page.$eval(field(words.cameraOffsetOf(fastName)), (input) => input.value));
  check(fastOffset === FAST_SECONDS, `the fast camera's offset found: ${fastOffset} s`);
  const phoneOffset = await page.$eval(field(words.cameraOffsetOf(phoneName)), (input) => input.value);
  check(phoneOffset === '0', `the phone's offset after the camera's was found: ${phoneOffset}`);
  let shown = await photosOf(page);
  const phoneAfter = shown.filter((photo) => photo.name.startsWith('phone_'));
  check(JSON.stringify(phoneAfter) === JSON.stringify(phoneBefore),
    `the phone's photos moved when the camera's offset was found: ${JSON.stringify(phoneBefore)} -> ${JSON.stringify(phoneAfter)}`);
  const placeOf = (name) => shown.find((photo) => photo.name === name)?.place;
  for (const photo of photos.filter((p) => p.tags !== drifting)) {
    const expected = exiftoolPlace(dir, gpxFile, photo.file, [photo.tags === fast ? -fastOffset : 0]);
    check(close(placeOf(photo.name), expected),
      `${photo.name}: the page ${JSON.stringify(placeOf(photo.name))}, exiftool ${JSON.stringify(expected)}`);
  }

  // The drifting camera: two references, one each trip; its photos land where exiftool puts them with two sync
  // points (GPS time@camera time), those before the first and after the last too; the others do not move.
  const refs = photos.filter((photo) => photo.name.startsWith('drift_ref'));
  const othersBefore = shown.filter((photo) => !photo.name.startsWith('drift_'));
  for (const ref of refs) await findOffset(page, words, ref.name, driftName, ref.fix);
  shown = await photosOf(page);
  check(JSON.stringify(shown.filter((photo) => !photo.name.startsWith('drift_'))) === JSON.stringify(othersBefore),
    'the other cameras\' photos moved when the drifting camera\'s references were found');
  const geosyncs = refs.map((ref) => `${utcText(ref.fix.ms)}Z@${ref.camera}+09:00`);
  for (const photo of photos.filter((p) => p.tags === drifting)) {
    const expected = exiftoolPlace(dir, gpxFile, photo.file, geosyncs);
    check(close(placeOf(photo.name), expected),
      `${photo.name} (drifting): the page ${JSON.stringify(placeOf(photo.name))}, exiftool ${JSON.stringify(expected)}`);
  }
  // The row shows each reference and the drift a day.
  const driftRow = await page.$$eval('#cameras tbody tr', (rows, name) => rows.find((row) => row.cells[0].textContent === name)
    ?.textContent, driftName);
  const cameraMs = (text) => Date.parse(`${text.replace(/:/, '-').replace(/:/, '-').replace(' ', 'T')}+09:00`);
  const [o0, o1] = refs.map((ref) => (cameraMs(ref.camera) - ref.fix.ms) / 1000);
  const drift = Math.round((o1 - o0) / (cameraMs(refs[1].camera) - cameraMs(refs[0].camera)) * 86400000 * 10) / 10;
  check(refs.every((ref) => driftRow?.includes(ref.name)) && driftRow?.includes(words.driftPerDay(`+${drift}`)),
    `the drifting camera's row: ${driftRow} (a drift of ${drift} s a day)`);

  // A reference forgotten: the one left is the camera's constant offset, and the row says no drift.
  await page.click(`#cameras button[aria-label=${JSON.stringify(words.forgetReferenceOf('drift_ref1.jpg'))}]`);
  const left = (cameraMs(refs[0].camera) - refs[0].fix.ms) / 1000;
  await page.waitForFunction((offset) => window.trackPage.photos().filter((photo) => photo.name.startsWith('drift_'))
    .every((photo) => photo.offset === offset), { timeout: 60000 }, left);
  const forgotten = await page.$$eval('#cameras tbody tr', (rows, name) => rows.find((row) => row.cells[0].textContent === name)
    ?.textContent, driftName);
  check(!forgotten.includes('drift_ref1.jpg') && forgotten.includes('drift_ref0.jpg') && !forgotten.includes(words.driftPerDay('')
    .trim()), `the drifting camera's row with one reference forgotten: ${forgotten}`);
  shown = await photosOf(page);

  // The photo with a thumbnail of its own shows it in the list and as its mark on the map, named; the others are dots.
  const thumbnails = await page.evaluate(() => ({
    list: [...document.querySelectorAll('#photos tbody img.thumbnail')].map((img) => [img.closest('tr').cells[0].textContent,
      img.src.startsWith('blob:'), img.naturalWidth]),
    map: [...document.querySelectorAll('#map img.photo-thumbnail')].map((img) => [img.alt, img.getAttribute('aria-label'),
      img.src.startsWith('blob:')]),
  }));
  check(JSON.stringify(thumbnails) === JSON.stringify({ list: [[' phone_1.jpg', true, 8]],
    map: [[words.mapPhoto('phone_1.jpg'), words.mapPhoto('phone_1.jpg'), true]] }), `the thumbnails: ${JSON.stringify(thumbnails)}`);
  // The mark's image is the thumbnail's own bytes, as the camera put them in the file.
  const markBytes = await page.evaluate(async () => {
    const img = document.querySelector('#map img.photo-thumbnail');
    if (!img) return '';
    const bytes = new Uint8Array(await (await fetch(img.src)).arrayBuffer());
    let text = '';
    for (const byte of bytes) text += String.fromCharCode(byte);
    return btoa(text);
  });
  check(Buffer.from(markBytes, 'base64').equals(fs.readFileSync(thumbnail)), 'the map\'s mark is not the photo\'s thumbnail');

  // A camera zone that is no zone is refused: the field says so, and no photo moves.
  const phoneZone = field(words.cameraZoneOf(phoneName));
  await page.click(phoneZone, { clickCount: 3 });
  await page.keyboard.type('+09:75');
  await page.keyboard.press('Tab');
  const refused = await page.$eval(phoneZone, (input) => ({ invalid: input.getAttribute('aria-invalid'),
    said: document.getElementById(input.getAttribute('aria-describedby')).textContent }));
  await new Promise((resolve) => { setTimeout(resolve, 300); });
  const afterZone = await photosOf(page);
  check(refused.invalid === 'true' && refused.said === words.notAZone &&
    JSON.stringify(afterZone) === JSON.stringify(shown), `+09:75 as a camera zone: ${JSON.stringify(refused)}`);

  // Two photos of one name in two folders, chosen as a folder: two sidecars and two CSV rows, each read back by
  // ExifTool to its own photo's place.
  const folders = path.join(dir, 'folders');
  const twins = [['a', morning[40]], ['b', afternoon[60]]].map(([sub, fix]) => ({ sub, fix,
    file: makePhoto(path.join(folders, 'trip', sub, 'IMG_0001.jpg'), jstText(fix.ms), phone) }));
  const folderLabel = await page.$$eval('label', (labels, name) => labels.find((label) => label.textContent === name)
    ?.htmlFor, words.photoFolder);
  await (await page.$(`#${folderLabel}`)).uploadFile(path.join(folders, 'trip'));
  await waitPlaced(page, photos.length + 2);
  shown = await photosOf(page);
  const zip = fflate.unzipSync(new Uint8Array(Buffer.from(await page.evaluate(() => window.trackPage.sidecarsZip()), 'base64')));
  const csvFile = path.join(folders, 'photos.csv');
  fs.writeFileSync(csvFile, Buffer.from(await page.evaluate(() => window.trackPage.exiftoolCsv()), 'base64'));
  const rows = fs.readFileSync(csvFile, 'utf8').split('\n').filter((line) => line.startsWith('trip/'));
  check(rows.length === 2, `the CSV's rows of the two folders: ${rows}`);
  spawnSync('exiftool', ['-q', `-csv=${csvFile}`, '-o', 'tagged/%d%f.%e', '-r', 'trip'], { cwd: folders });
  for (const twin of twins) {
    const key = `trip/${twin.sub}/IMG_0001`;
    const got = shown.find((photo) => photo.path === `${key}.jpg`)?.place;
    const expected = exiftoolPlace(dir, gpxFile, twin.file, [0]);
    check(close(got, expected), `${key}.jpg: the page ${JSON.stringify(got)}, exiftool ${JSON.stringify(expected)}`);
    const xmp = path.join(folders, `${key}.xmp`);
    if (zip[`${key}.xmp`]) fs.writeFileSync(xmp, zip[`${key}.xmp`]);
    for (const [what, file] of [['sidecar', xmp], ['CSV', path.join(folders, 'tagged', `${key}.jpg`)]]) {
      const [read] = fs.existsSync(file)
        ? JSON.parse(spawnSync('exiftool', ['-j', '-n', '-GPSLatitude', '-GPSLongitude', file]).stdout) : [{}];
      check(close({ latitude: read.GPSLatitude, longitude: read.GPSLongitude }, got),
        `${key}.jpg's ${what} reads back as ${JSON.stringify(read)} (the page: ${JSON.stringify(got)})`);
    }
  }
  check(Object.keys(zip).filter((name) => name.startsWith('trip/')).length === 2, `the sidecars: ${Object.keys(zip)}`);
  await page.close();
}
