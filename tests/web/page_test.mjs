// The page in a real browser, opened from the disk: headless Chromium,
// driven by puppeteer-core. It feeds the page the sample drive log, its track
// text and its PCX5 file, and bad files, and holds every message, count and
// download to what the command-line programs write for the same files; the
// map must hold one line per segment, and axe-core must find no serious or
// critical accessibility fault. A screenshot of the map is saved.
//   node page_test.mjs SITE_DIR BUILD_DIR WEB_DIR OUT_DIR
// Exit status 77 (skipped) where chromium or the built page is missing,
// except under CI, where that is a failure.
import { spawnSync } from 'node:child_process';
import { createRequire } from 'node:module';
import fs from 'node:fs';
import path from 'node:path';
import { checkCameras } from './camera_checks.mjs';
import { checkDiary } from './diary_checks.mjs';
import { checkLayout, summaryInDays, summaryOf } from './layout_checks.mjs';
import { checkPhone } from './phone_checks.mjs';
import { checkSpeedChart } from './speed_chart_checks.mjs';
import { pathToFileURL } from 'node:url';
import { writePmtiles, tilesCovering, tileId, wholeTilePolygon, TILE_TYPE } from './pmtiles_writer.mjs';
import { readPng, shareOf } from './png_pixels.mjs';

const [siteDir, buildDir, webDir, outDir] = process.argv.slice(2);
const SKIPPED = 77;
const inCi = process.env.CI === 'true';

function skip(why) {
  console.log(`page test skipped: ${why}`);
  process.exit(inCi ? 1 : SKIPPED);
}

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const directory of (process.env.PATH || '').split(':')) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(directory, name);
      if (fs.existsSync(candidate)) return candidate;
    }
  }
  return null;
}

const chromium = findChromium();
if (!chromium) skip('no chromium on PATH (Debian package chromium)');
if (!fs.existsSync(path.join(siteDir, 'index.html'))) skip(`no built page in ${siteDir} (web/build.sh needs emscripten)`);
if (!fs.existsSync(path.join(webDir, 'node_modules', 'puppeteer-core'))) skip('no puppeteer-core (npm ci in web/)');
const gpxtrackPath = path.join(buildDir, 'gpxtrack', 'gpxtrack');
if (!fs.existsSync(gpxtrackPath)) skip('no gpxtrack in this build (PROJ missing)');

// The page's own words, by which the checks find its controls in either language.
const en = (await import(pathToFileURL(path.join(webDir, 'page', 'words', 'en.js')).href)).default;
const ja = (await import(pathToFileURL(path.join(webDir, 'page', 'words', 'ja.js')).href)).default;
// A page that opens in Japanese, as after a user chose it with the switch: the choice is remembered.
const inJapanese = (page) => page.evaluateOnNewDocument(() => localStorage.setItem('drivelog-tracks.language', 'ja'));

const require = createRequire(path.join(webDir, 'package.json'));
const puppeteer = require('puppeteer-core');
const fflate = require('fflate');

let failures = 0;
// Each photo's "Find the offset" button, in the photos' order (a placed photo's row has "Show on the map" too).
async function offsetButtons(page) {
  const buttons = await page.$$('#photos tbody button');
  const texts = await Promise.all(buttons.map((button) => button.evaluate((node) => node.textContent)));
  return buttons.filter((button, i) => texts[i] === 'Find the offset');
}

function check(condition, what) {
  if (!condition) {
    failures++;
    console.log(`FAILED: ${what}`);
  }
}

// A section of the page's panel opened as a user opens it: a click on its title.
async function openSection(page, title) {
  const summary = await page.evaluateHandle((text) => [...document.querySelectorAll('details > summary')]
    .find((node) => node.textContent.trim() === text), title);
  if (!(await summary.evaluate((node) => !node || node.parentNode.open))) await summary.click();
}

// A program of this build on a file (as its argument or its standard input).
function cli(program, args, stdinFile = null) {
  const named = args.map((arg) => (path.isAbsolute(arg) ? path.basename(arg) : arg));
  const result = spawnSync(path.join(buildDir, program, program), named, {
    input: stdinFile ? fs.readFileSync(stdinFile) : undefined,
    maxBuffer: 1 << 30,
    cwd: outDir,
  });
  return { status: result.status, out: result.stdout, err: result.stderr.toString('utf8'), errBytes: result.stderr };
}

// The input files, made here: the sample drive log, its track text, PCX5 and bad files.
fs.mkdirSync(outDir, { recursive: true });
const sample = path.join(outDir, 'kyoto_drive.nyp');
spawnSync(path.join(buildDir, 'tests', 'fixtures', 'make_drive_logs'), ['--sample', sample]);
const trackText = path.join(outDir, 'kyoto_drive.txt');
fs.writeFileSync(trackText, cli('logtrack', [sample]).out);
const pcx5 = path.join(outDir, 'kyoto_drive.pcx');
fs.writeFileSync(pcx5, cli('pcxtrack', [], trackText).out);
// A Tokyo point whose WGS 84 latitude lies within 1e-14 degree of a tie
// between two eight-decimal texts (35.694586605): a shift that differs from
// the programs' in the last bits writes the other text.
const tieText = path.join(outDir, 'tie.txt');
fs.writeFileSync(tieText, 'Datum,Tokyo mean,Bessel 1841,739.845,0.10037483,-128,481,664\r\n' +
  'TP,DMS, 35.412887771, 139.3227632883,07/01/2004,17:21:57,1\r\n');
const truncated = path.join(outDir, 'truncated.nyp');
fs.writeFileSync(truncated, fs.readFileSync(sample).subarray(0, 5000));
const empty = path.join(outDir, 'empty.nyp');
fs.writeFileSync(empty, '');
const image = path.join(outDir, 'image.png');
spawnSync('/usr/bin/convert', ['-size', '16x16', 'xc:gray', image]);
// A drive log's first block, cut short in its records, under a name that is no NYP file's.
const cutLog = path.join(outDir, 'cut_short.log');
fs.writeFileSync(cutLog, fs.readFileSync(sample).subarray(0, 3000));
const random = path.join(outDir, 'random.bin');
let seed = 12345;
fs.writeFileSync(random, Buffer.from(Array.from({ length: 20000 }, () => {
  seed = (seed * 1103515245 + 12345) % 2147483648;
  return seed >> 16 & 0xff;
})));

// The requests a page makes that would leave the computer (anything but file:, blob: and data:), as they come.
async function requestsLeaving(page) {
  const leaving = [];
  await page.setRequestInterception(true);
  page.on('request', (request) => {
    if (!/^(file|blob|data):/.test(request.url())) leaving.push(request.url());
    request.continue();
  });
  return leaving;
}

// Positions of two GPX documents: how many coordinate texts differ, and by how much at most.
function compareGpx(pageBytes, cliBytes, what) {
  const pageLines = pageBytes.toString('utf8').split('\n');
  const cliLines = cliBytes.toString('utf8').split('\n');
  check(pageLines.length === cliLines.length, `${what}: ${pageLines.length} lines, gpxtrack ${cliLines.length}`);
  let differing = 0;
  let largest = 0;
  const coordinate = /(lat|lon)="([-0-9.]+)"/g;
  for (let i = 0; i < Math.min(pageLines.length, cliLines.length); i++) {
    if (pageLines[i] === cliLines[i]) continue;
    const a = [...pageLines[i].matchAll(coordinate)];
    const b = [...cliLines[i].matchAll(coordinate)];
    check(a.length === b.length && a.length > 0 &&
      pageLines[i].replace(coordinate, '') === cliLines[i].replace(coordinate, ''), `${what}: line ${i + 1} differs`);
    for (let k = 0; k < Math.min(a.length, b.length); k++) {
      if (a[k][2] === b[k][2]) continue;
      differing++;
      largest = Math.max(largest, Math.abs(Number(a[k][2]) - Number(b[k][2])));
    }
  }
  check(largest <= 1e-8, `${what}: a position ${largest} degrees from gpxtrack's`);
  return { differing, largest };
}

// The map's background, as a user meets it: the switch "Map background" by its choices' names.
// The outline's colours, and the share of the map each must cover at least where both land and sea are in view.
const OUTLINE = { land: '#f2efe9', sea: '#aad3df' };
const OUTLINE_SHARE = 0.05;
// The map file's tiles: one colour a zoom, over the sample's area and a margin around it.
const MAP_FILE_ZOOMS = { 8: '#d04010', 9: '#10a050', 10: '#8040c0' };
const MAP_FILE_MARGIN_DEGREES = 0.5;
const MAP_FILE_SHARE = 0.3;
// The longest the outline may be left blank after the map moves before its canvas is drawn again.
const REDRAW_MS = 800;

async function mapBackgroundChecks(browser) {
  // A profile of its own, so that the switch is at its default: nothing the pages before chose.
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: 1000, height: 900 });
  page.on('pageerror', (error) => check(false, `script error in the page: ${error.stack || error.message}`));
  // Every request that would leave the computer fails, and is counted.
  const leaving = [];
  await page.setRequestInterception(true);
  page.on('request', (request) => {
    if (/^(file|blob|data):/.test(request.url())) request.continue();
    else {
      leaving.push(request.url());
      request.abort();
    }
  });
  const choice = (name) => page.$(`::-p-aria([name="${name}"][role="radio"])`);
  const checked = async (name) => (await choice(name)).evaluate((radio) => radio.checked);
  // A file input's own name is inside the browser's shadow tree: found by its label, as a user finds it.
  const mapFileInput = async () => (await page.$('label::-p-text(PMTiles map file)')).evaluateHandle((label) => label.control);
  const status = () => page.$eval('#map-background [role="status"]', (line) => line.textContent);
  const mapPicture = async (name) => {
    await new Promise((resolve) => setTimeout(resolve, REDRAW_MS));
    const map = await page.$('::-p-aria([name="Map of the tracks"][role="region"])');
    return readPng(Buffer.from(await map.screenshot({ path: path.join(outDir, name) })));
  };

  // The default: the outline, the sample's drives on the coast of Kyoto's region (the map zoomed out from the drives
  // until the sea is in view), and not one request.
  await page.goto(pathToFileURL(path.join(siteDir, 'index.html')).href);
  check(await checked('Outline of land and sea'), 'the map background is not the outline by default');
  await (await page.$('#file-input')).uploadFile(sample);
  await page.waitForFunction(() => window.trackPage.settled(1), { timeout: 120000 });
  let outline = await mapPicture('background-outline.png');
  for (let out = 0; out < 4 && shareOf(outline, OUTLINE.sea) < OUTLINE_SHARE; out++) {
    await page.locator('::-p-aria(Zoom out)').click();
    outline = await mapPicture('background-outline.png');
  }
  const land = shareOf(outline, OUTLINE.land);
  const sea = shareOf(outline, OUTLINE.sea);
  check(land >= OUTLINE_SHARE && sea >= OUTLINE_SHARE,
    `the outline under the drives: land ${land.toFixed(3)} and sea ${sea.toFixed(3)} of the map`);
  console.log(`the outline under the drives: ${path.join(outDir, 'background-outline.png')}`);

  // A map file of raster tiles made here, read back by the pmtiles package before the page reads it.
  const [lats, lons] = [[], []];
  for (const match of cli('gpxtrack', [sample]).out.toString('utf8').matchAll(/lat="([-0-9.]+)" lon="([-0-9.]+)"/g)) {
    lats.push(Number(match[1]));
    lons.push(Number(match[2]));
  }
  const area = { west: Math.min(...lons) - MAP_FILE_MARGIN_DEGREES, east: Math.max(...lons) + MAP_FILE_MARGIN_DEGREES,
    south: Math.min(...lats) - MAP_FILE_MARGIN_DEGREES, north: Math.max(...lats) + MAP_FILE_MARGIN_DEGREES };
  const tileDir = path.join(outDir, 'map_file_tiles');
  fs.mkdirSync(tileDir, { recursive: true });
  const tiles = [];
  for (const [z, colour] of Object.entries(MAP_FILE_ZOOMS)) {
    const png = path.join(tileDir, `${z}.png`);
    // No gAMA or cHRM chunk, by which the browser would shift the colour.
    spawnSync('/usr/bin/convert', ['-size', '256x256', `xc:${colour}`, '-strip', `png24:${png}`]);
    const data = fs.readFileSync(png);
    for (const tile of tilesCovering(Number(z), area)) tiles.push({ ...tile, data });
  }
  // Its attribution is markup that would run if the page took it as markup.
  const attribution = '<img src="x" onerror="window.mapFileRan = true">Tiles & co';
  const archive = writePmtiles(tiles, { tileType: TILE_TYPE.png, metadata: { attribution } });
  const mapFile = path.join(outDir, 'kyoto_tiles.pmtiles');
  fs.writeFileSync(mapFile, archive);
  const pmtiles = require('pmtiles');
  const reader = new pmtiles.PMTiles(new pmtiles.FileSource(new File([archive], 'kyoto_tiles.pmtiles')));
  const header = await reader.getHeader();
  check(header.specVersion === 3 && header.tileType === pmtiles.TileType.Png && header.minZoom === 8 &&
    header.maxZoom === 10 && header.numAddressedTiles === tiles.length, `the map file's header: ${JSON.stringify(header)}`);
  for (const tile of tiles) {
    check(tileId(tile.z, tile.x, tile.y) === pmtiles.zxyToTileId(tile.z, tile.x, tile.y),
      `tile ${tile.z}/${tile.x}/${tile.y}: id ${tileId(tile.z, tile.x, tile.y)}, pmtiles says otherwise`);
    const read = await reader.getZxy(tile.z, tile.x, tile.y);
    check(read && Buffer.from(read.data).equals(tile.data), `tile ${tile.z}/${tile.x}/${tile.y} is not read back`);
  }
  const beyond = tilesCovering(10, { west: area.east + 1, east: area.east + 1, south: area.north + 1, north: area.north + 1 });
  check(!(await reader.getZxy(10, beyond[0].x, beyond[0].y)), 'a tile outside the map file is read from it');

  // In the page, through its file input: the file's colours fill the map, and nothing is sent.
  await (await mapFileInput()).uploadFile(mapFile);
  await page.waitForFunction(() => /kyoto_tiles\.pmtiles: raster tiles/.test(
    document.querySelector('#map-background [role="status"]').textContent), { timeout: 10000 });
  check(await checked('A map file of your own'), 'a chosen map file does not choose "A map file of your own"');
  const fromFile = await mapPicture('background-file.png');
  const shares = Object.values(MAP_FILE_ZOOMS).map((colour) => shareOf(fromFile, colour, 2));
  check(Math.max(...shares) >= MAP_FILE_SHARE, `the map file's tiles cover ${shares.map((x) => x.toFixed(3))} of the map`);
  console.log(`the map file under the drives: ${path.join(outDir, 'background-file.png')}`);
  const credit = await page.$eval('.leaflet-control-attribution', (control) =>
    ({ text: control.textContent, images: control.querySelectorAll('img').length, ran: Boolean(window.mapFileRan) }));
  check(credit.text.includes(attribution) && credit.images === 0 && !credit.ran,
    `the map file's attribution is not shown as its text: ${JSON.stringify(credit)}`);
  // Vector tiles of Protomaps' basemap schema: protomaps-leaflet draws their land in its light style's colour.
  const vectorTiles = Object.keys(MAP_FILE_ZOOMS).flatMap((z) => tilesCovering(Number(z), area))
    .map((tile) => ({ ...tile, data: wholeTilePolygon('earth') }));
  const vectorFile = path.join(outDir, 'kyoto_vector.pmtiles');
  fs.writeFileSync(vectorFile, writePmtiles(vectorTiles, { tileType: TILE_TYPE.mvt,
    metadata: { vector_layers: [{ id: 'earth', fields: {} }] } }));
  await (await mapFileInput()).uploadFile(vectorFile);
  await page.waitForFunction(() => /kyoto_vector\.pmtiles: vector tiles/.test(
    document.querySelector('#map-background [role="status"]').textContent), { timeout: 10000 });
  const earth = require('@protomaps/basemaps').namedFlavor('light').earth;
  const fromVectors = await mapPicture('background-vector-file.png');
  check(shareOf(fromVectors, earth, 2) >= MAP_FILE_SHARE,
    `the vector map file's land (${earth}) covers ${shareOf(fromVectors, earth, 2).toFixed(3)} of the map`);
  // A file that is no map file: the page says so and shows the outline.
  await (await mapFileInput()).uploadFile(sample);
  await page.waitForFunction(() => /kyoto_drive\.nyp is not a PMTiles archive: the outline is shown\./.test(
    document.querySelector('#map-background [role="status"]').textContent), { timeout: 10000 });
  const notAMap = await mapPicture('background-not-a-map.png');
  check(Math.max(...Object.values(MAP_FILE_ZOOMS).map((colour) => shareOf(notAMap, colour, 2))) < OUTLINE_SHARE &&
    shareOf(notAMap, OUTLINE.land) + shareOf(notAMap, OUTLINE.sea) >= MAP_FILE_SHARE,
  'after a file that is no map file, the earlier file is still shown, or no outline');
  check(leaving.length === 0, `the outline and the map file asked for ${leaving.slice(0, 3).join(', ')}`);

  // Each choice is remembered across a reload; a file cannot be, and the page says so. Only the online tiles ask
  // anything of the internet.
  for (const name of ['OpenStreetMap tiles from the internet', 'A map file of your own', 'Outline of land and sea']) {
    await (await choice(name)).click();
    await page.reload();
    check(await checked(name), `"${name}" is not remembered across a reload`);
    if (name === 'A map file of your own') {
      check(/choose the map file again/.test(await status()), `after a reload with a map file: "${await status()}"`);
    }
    if (name === 'OpenStreetMap tiles from the internet') {
      await new Promise((resolve) => setTimeout(resolve, REDRAW_MS));
      check(leaving.length > 0 && leaving.every((url) => url.startsWith('https://tile.openstreetmap.org/')),
        `the online tiles asked for ${leaving.slice(0, 3).join(', ') || 'nothing'}`);
    }
    leaving.length = 0;
  }
  // The outline, remembered: with the drives and a trip shown, nothing at all leaves the computer.
  await (await page.$('#file-input')).uploadFile(sample);
  await page.waitForFunction(() => document.querySelectorAll('#trips tbody tr').length > 0, { timeout: 120000 });
  await page.evaluate(() => document.querySelector('#trips tbody button.trip').click());
  await new Promise((resolve) => setTimeout(resolve, REDRAW_MS));
  check(leaving.length === 0, `with the outline remembered the page asked for ${leaving.slice(0, 3).join(', ')}`);
  await context.close();
}

// The page's choices of the zone of track text and PCX5, by the start of their words.
const JAPAN = 'Japan time';
const UTC = 'UTC';
const KIND = "As the file's kind says";
const ZONE_NOTE = 'Not a time zone: write it as +09:00 or -05:30';

// The zone chosen as a user chooses it, the one place the test sets it: a
// named choice (JAPAN, UTC, KIND) clicked by its words, or any other text
// typed as "Another offset" and taken by leaving the field (Tab). Returns
// once every card has come to its end, those the change reads again too.
async function setZone(page, zone) {
  if ([JAPAN, UTC, KIND].includes(zone)) {
    const label = await page.evaluateHandle((start) => [...document.querySelectorAll('#time-zone label')]
      .find((candidate) => candidate.textContent.trim().startsWith(start)), zone);
    await label.asElement().click();
  } else {
    const field = await page.$('::-p-aria(Another offset[role="textbox"])');
    await field.focus();
    await field.evaluate((input) => input.select());
    if (zone === '') await page.keyboard.press('Backspace');
    else await page.keyboard.type(zone);
    await page.keyboard.press('Tab');
  }
  await page.waitForFunction(() => window.trackPage.allSettled(), { timeout: 120000 }).catch(async (error) => {
    console.log(await page.evaluate(() => [...document.querySelectorAll('article.result')]
      .map((card) => `${card.querySelector('h3').textContent}: ${card.querySelector('[role="status"]').textContent}`)
      .join('\n')));
    throw error;
  });
}

// A card's own button that reads its file again in the other common zone ("Read as UTC instead").
async function readAgain(page, id, words) {
  const button = await page.evaluateHandle((i, text) => [...document.querySelectorAll(
    `article[aria-labelledby="file-${i}"] .zone-note button`)].find((candidate) => candidate.textContent === text),
  id, `Read as ${words} instead`);
  if (!button.asElement()) return false;
  // A card out of view is laid out once in view (content-visibility): the button's place is taken after that.
  await button.asElement().evaluate((element) => element.scrollIntoView({ block: 'center' }));
  await button.asElement().click();
  await page.waitForFunction(() => window.trackPage.allSettled(), { timeout: 120000 });
  return true;
}

// What a card says of its zone, and a mark on it that goes when the card is converted again.
const zoneNoteOf = (page, id) => page.evaluate((i) => {
  const note = document.querySelector(`article[aria-labelledby="file-${i}"] .zone-note`);
  return note ? { text: note.firstChild.textContent, marked: note.dataset.seen === 'yes' } : null;
}, id);
const markZoneNote = (page, id) => page.evaluate((i) => {
  document.querySelector(`article[aria-labelledby="file-${i}"] .zone-note`).dataset.seen = 'yes';
}, id);

// The GPX of a card's file, as its download gives it.
async function gpxOf(page, id) {
  const result = await page.evaluate((i) => window.trackPage.output(i, 'gpxtrack'), id);
  return Buffer.from(result.base64, 'base64');
}

// Opens files on the page as a user does, with the zone as it is, and waits for their cards.
async function openAsItIs(page, files) {
  const first = await page.evaluate(() => window.trackPage.nextId());
  await (await page.$('#file-input')).uploadFile(...files);
  await page.waitForFunction(() => window.trackPage.allSettled(), { timeout: 120000 });
  return files.map((file, i) => first + i);
}

const chosenZone = (page) => page.evaluate(() => {
  const radio = document.querySelector('#time-zone input[type="radio"]:checked');
  return radio ? document.querySelector(`label[for="${radio.id}"]`).textContent.trim() : null;
});

// A newcomer's page: logtrack's track text opens in Japan time, as logtrack wrote it; choosing UTC reads it
// again in UTC, and the card says which; the choice is there again after a reload; the file's kind's choice
// says what each kind is read in, as the programs read them with no --time-zone.
async function checkZoneChoice(page) {
  check((await chosenZone(page))?.startsWith(JAPAN), `the zone chosen on a first visit: ${await chosenZone(page)}`);
  const [id] = await openAsItIs(page, [trackText]);
  check((await gpxOf(page, id)).equals(cli('gpxtrack', ['--time-zone=+09:00', trackText]).out),
    'the track text opened with the page\'s own choice is not read in Japan time');
  check((await zoneNoteOf(page, id))?.text === 'Times read as Japan time (+09:00).',
    `the card of the track text in Japan time: ${JSON.stringify(await zoneNoteOf(page, id))}`);
  await setZone(page, UTC);
  check((await gpxOf(page, id)).equals(cli('gpxtrack', ['--time-zone=+00:00', trackText]).out),
    'UTC chosen: the track text is not read again in UTC');
  check((await zoneNoteOf(page, id))?.text === 'Times read as UTC.',
    `the card after UTC was chosen: ${JSON.stringify(await zoneNoteOf(page, id))}`);
  await page.reload();
  check((await chosenZone(page))?.startsWith(UTC), `the zone chosen after a reload: ${await chosenZone(page)}`);
  const [again] = await openAsItIs(page, [trackText]);
  check((await zoneNoteOf(page, again))?.text === 'Times read as UTC.', 'after a reload the track text is not read in UTC');
  await setZone(page, KIND);
  await page.waitForFunction(() => document.getElementById('zone-kind-detail').textContent !== '');
  check((await chosenZone(page)) === `${KIND} (track text UTC, PCX5 Japan time)`,
    `the file's kind's choice says: ${await chosenZone(page)}`);
  check((await gpxOf(page, again)).equals(cli('gpxtrack', [trackText]).out) &&
    (await zoneNoteOf(page, again))?.text === 'Times read as UTC, as track text is when no zone is chosen.',
  `the file's kind's choice: ${JSON.stringify(await zoneNoteOf(page, again))}`);
}

// "Another offset" takes gpxtrack's zones alone: a text that is none is said to be none, beside the field, and
// nothing is read in it; a zone is taken, and is there again after a reload.
async function checkOtherOffset(page) {
  // A page of its own: the track text open from the check before would make this one a second copy, which opens no card.
  await page.reload();
  await setZone(page, JAPAN);
  const [id] = await openAsItIs(page, [trackText]);
  await markZoneNote(page, id);
  for (const refused of ['garbage', '+9:00', '09:00', '+09:00:00', '\u221205:30', '+09:75', '+25:00']) {
    await setZone(page, refused);
    const field = await page.$eval('::-p-aria(Another offset[role="textbox"])', (input) => ({
      invalid: input.getAttribute('aria-invalid'), value: input.value,
      said: input.getAttribute('aria-describedby').split(' ').map((ref) => document.getElementById(ref).textContent) }));
    check(field.value === refused && field.invalid === 'true' && field.said.includes(ZONE_NOTE),
      `"Another offset" ${JSON.stringify(refused)}: ${JSON.stringify(field)}`);
    const note = await zoneNoteOf(page, id);
    check(note?.marked && note.text === 'Times read as Japan time (+09:00).',
      `"Another offset" ${JSON.stringify(refused)} converted the file again: ${JSON.stringify(note)}`);
  }
  await setZone(page, '-05:30');
  const taken = await page.$eval('::-p-aria(Another offset[role="textbox"])', (input) => ({
    invalid: input.getAttribute('aria-invalid'), error: document.getElementById('zone-offset-error').textContent }));
  check(taken.invalid === 'false' && taken.error === '', `"Another offset" -05:30: ${JSON.stringify(taken)}`);
  check((await zoneNoteOf(page, id))?.text === 'Times read as -05:30.' &&
    (await gpxOf(page, id)).equals(cli('gpxtrack', ['--time-zone=-05:30', trackText]).out),
  `"Another offset" -05:30: the card says ${JSON.stringify(await zoneNoteOf(page, id))}`);
  await page.reload();
  check((await chosenZone(page)) === 'Another offset' &&
    await page.$eval('::-p-aria(Another offset[role="textbox"])', (input) => input.value) === '-05:30',
  `"Another offset" -05:30 after a reload: ${await chosenZone(page)}`);
}

// A card's "Read as UTC instead" reads that file alone again, in UTC, and the keyboard is on its new button.
async function checkReadAgain(page) {
  const copy = path.join(outDir, 'kyoto_drive_copy.txt');
  // A line more, for the same content would open no second card.
  fs.writeFileSync(copy, Buffer.concat([fs.readFileSync(trackText), Buffer.from('\r\n')]));
  await page.reload();
  await setZone(page, JAPAN);
  const [one, other] = await openAsItIs(page, [trackText, copy]);
  await markZoneNote(page, other);
  check(await readAgain(page, one, UTC), 'a card in Japan time offers no "Read as UTC instead"');
  check((await zoneNoteOf(page, one))?.text === 'Times read as UTC.' &&
    (await gpxOf(page, one)).equals(cli('gpxtrack', ['--time-zone=+00:00', trackText]).out),
  `"Read as UTC instead": the card says ${JSON.stringify(await zoneNoteOf(page, one))}`);
  const untouched = await zoneNoteOf(page, other);
  check(untouched?.marked && untouched.text === 'Times read as Japan time (+09:00).',
    `"Read as UTC instead" on one card read the other again: ${JSON.stringify(untouched)}`);
  check(await page.evaluate(() => document.activeElement.textContent) === 'Read as Japan time instead',
    `the keyboard after "Read as UTC instead": ${await page.evaluate(() => document.activeElement.textContent)}`);
}

// The stops of track text in the zone it is read in: stops.csv is gpxtrack --stops --time-zone of the same files in
// Japan time and again in UTC; where one card reads its file in a zone of its own, the files of each zone run apart
// (the earlier day's first), their rows under one header.
async function checkStopsInZones(page) {
  const folder = path.join(outDir, 'planted');
  const texts = ['2004-08-10', '2004-08-11'].map((day) => {
    const text = path.join(outDir, `stops_${day}.txt`);
    fs.writeFileSync(text, spawnSync(path.join(buildDir, 'logtrack', 'logtrack'), [`${day}.nyp`], { cwd: folder }).stdout);
    return text;
  });
  const stopsCsv = async () => {
    await page.waitForFunction(() => window.trackPage.stopsSettled(), { timeout: 60000 });
    return Buffer.from(await page.evaluate(() => window.trackPage.stopsCsv()), 'base64');
  };
  const stopsOf = (zone, files) => spawnSync(gpxtrackPath, ['--stops', `--time-zone=${zone}`, ...files]).stdout;
  await page.reload();
  await setZone(page, JAPAN);
  const [first] = await openAsItIs(page, texts);
  const japan = await stopsCsv();
  check(japan.equals(stopsOf('+09:00', texts)) && summaryOf(japan).rows.length === 5,
    `the track texts' stops in Japan time differ from gpxtrack --stops --time-zone=+09:00's:\n${japan}`);
  // The diary's first stop in the zone chosen, which it names where that is not Japan time.
  const firstStop = () => page.$eval('#trip-list button.stop-item', (button) => button.textContent).catch(() => '');
  check(await firstStop() === en.stopLine('08:05', '08:17', en.stopMinutes(12)), `in Japan time: ${await firstStop()}`);
  await setZone(page, UTC);
  const utc = await stopsCsv();
  check(utc.equals(stopsOf('+00:00', texts)) && !utc.equals(japan),
    `the track texts' stops in UTC differ from gpxtrack --stops --time-zone=+00:00's:\n${utc}`);
  check(await firstStop() === en.stopLineInZone('08:05', '08:17', 'UTC', en.stopMinutes(12)), `in UTC: ${await firstStop()}`);
  check(await readAgain(page, first, 'Japan time'), 'a card in UTC offers no "Read as Japan time instead"');
  const apart = summaryOf(await stopsCsv());
  const own = summaryOf(stopsOf('+09:00', [texts[0]]));
  const rest = summaryOf(stopsOf('+00:00', [texts[1]]));
  check(apart.header === own.header && JSON.stringify(apart.lines) === JSON.stringify([...own.lines, ...rest.lines]),
    `the stops of two zones: ${JSON.stringify(apart.lines)}`);
}

// Every stop of the keyboard shows where it is: an outline of 2 px or more, 3:1 against the page at least. The
// date fields' calendar buttons are stops inside their field, reached by Tab from the field before.
async function checkFocusRings(page) {
  const luminance = (rgb) => rgb.map((c) => c / 255).map((c) => (c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4))
    .reduce((sum, c, i) => sum + c * [0.2126, 0.7152, 0.0722][i], 0);
  const ring = () => page.evaluate(() => {
    const focused = document.activeElement;
    const style = getComputedStyle(focused);
    return { body: focused === document.body, name: focused.id || focused.textContent.trim().slice(0, 30),
      style: style.outlineStyle,
      width: parseFloat(style.outlineWidth), colour: style.outlineColor,
      page: getComputedStyle(document.documentElement).backgroundColor };
  });
  const faint = (shown) => {
    const rgb = (text) => (text.match(/[\d.]+/g) || []).slice(0, 3).map(Number);
    const [a, b] = [luminance(rgb(shown.colour)), luminance(rgb(shown.page))];
    return shown.style === 'none' || !(shown.width >= 2) || (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05) < 3;
  };
  await page.focus('#trips-from');
  await page.keyboard.down('Shift');
  await page.keyboard.press('Tab');
  await page.keyboard.up('Shift');
  let dateStops = 0;
  for (let stop = 0; stop < 8; stop++) {
    await page.keyboard.press('Tab');
    const shown = await ring();
    if (shown.name !== 'trips-from') break;
    dateStops++;
    check(!faint(shown), `the date field "From", its stop ${dateStops} by Tab: ${JSON.stringify(shown)}`);
  }
  check(dateStops >= 2, `the date field "From" has ${dateStops} keyboard stops`);
  // The whole page, from its first control on.
  await page.focus('#file-input');
  const seen = [];
  for (let stop = 0; stop < 400; stop++) {
    await page.keyboard.press('Tab');
    const shown = await ring();
    if (shown.body) break;
    seen.push(shown.name);
    if (faint(shown)) check(false, `no visible focus ring on ${JSON.stringify(shown)}`);
  }
  check(seen.length > 20, `the keyboard's stops on the page: ${seen.join(', ')}`);
}

// A card by its file's name, and the texts of its status line and of its download's note, by the button's words.
const cardState = (page, name, button) => page.evaluate((fileName, label) => {
  const card = [...document.querySelectorAll('article')].find((c) => c.querySelector('h3')?.textContent === fileName);
  if (!card) return null;
  const line = [...card.querySelectorAll('li')].find((li) => li.querySelector('button')?.textContent === label);
  return { status: card.querySelector('p[role=status]').textContent, note: line?.querySelector('[role=status]').textContent };
}, name, button);

// Buttons by their words: whether each is disabled.
const disabledButtons = (page, labels) => page.evaluate((words) => words.map((word) =>
  [...document.querySelectorAll('button')].find((b) => b.textContent === word)?.disabled), labels);

// A download's progress shows beside its button, which then says what came of it; the card's line keeps the opening's.
async function checkDownloadProgress(page, name) {
  const before = await cardState(page, name, 'Download GPX');
  await page.evaluate((fileName) => {
    const card = [...document.querySelectorAll('article')].find((c) => c.querySelector('h3')?.textContent === fileName);
    const button = [...card.querySelectorAll('button')].find((b) => b.textContent === 'Download GPX');
    window.seenTexts = { note: [], status: [] };
    const note = button.parentElement.querySelector('[role=status]');
    const status = card.querySelector('p[role=status]');
    new MutationObserver(() => {
      window.seenTexts.note.push(note.textContent);
      window.seenTexts.status.push(status.textContent);
    }).observe(card, { subtree: true, childList: true, characterData: true });
    button.click();
  }, name);
  await page.waitForFunction((fileName) => {
    const card = [...document.querySelectorAll('article')].find((c) => c.querySelector('h3')?.textContent === fileName);
    const button = [...card.querySelectorAll('button')].find((b) => b.textContent === 'Download GPX');
    return button.parentElement.querySelector('[role=status]').textContent.startsWith('Saved ');
  }, { timeout: 60000 }, name);
  const after = await cardState(page, name, 'Download GPX');
  const seen = await page.evaluate(() => window.seenTexts);
  check(after.status === before.status && seen.status.every((text) => text === before.status),
    `after a GPX download the card said ${JSON.stringify([...new Set(seen.status)])}, not "${before.status}"`);
  check(seen.note.some((text) => text.startsWith('Converting (GPX)')) && after.note.startsWith('Saved '),
    `the GPX download's note: ${JSON.stringify([...new Set(seen.note)])}`);
}

// Many files opening: one line over them all that moves, with its progress bar, and each file's share read.
async function checkOpeningProgress(browser, files) {
  const page = await browser.newPage();
  page.on('pageerror', (error) => check(false, `script error in the page: ${error.message}`));
  await page.goto(pathToFileURL(path.join(siteDir, 'index.html')).href);
  await page.evaluate(() => {
    window.seenOpening = [];
    new MutationObserver(() => {
      const bar = document.querySelector('progress');
      const line = bar?.closest('[role=status]');
      window.seenOpening.push({ label: bar?.labels[0]?.textContent ?? null, value: bar?.value, max: bar?.max,
        shown: Boolean(line && !line.hidden),
        waiting: [...document.querySelectorAll('article p[role=status]')].some((p) => /Waiting/.test(p.textContent)),
        shares: [...document.querySelectorAll('article p[role=status]')].filter((p) => /\d+% of [\d.]+ MB read/
          .test(p.textContent)).length });
    }).observe(document.body, { subtree: true, childList: true, characterData: true, attributes: true });
  });
  await (await page.$('#file-input')).uploadFile(...files);
  await page.waitForFunction((count) => {
    const next = window.trackPage.nextId();
    for (let id = 1; id < next; id++) if (!window.trackPage.settled(id)) return false;
    return next === count + 1;
  }, { timeout: 120000 }, files.length);
  const seen = await page.evaluate(() => window.seenOpening);
  const opening = seen.filter((s) => s.shown && new RegExp(`^Opening \\d+ of ${files.length} files$`).test(s.label));
  const values = new Set(opening.map((s) => s.value));
  // It moved while the files opened: two of its values at least before the end (the files open in a few
  // tenths of a second here, and the line is drawn ten times a second).
  check(opening.length > 0 && opening.every((s) => s.max === files.length) && values.size >= 2,
    `opening ${files.length} files: the progress line showed ${JSON.stringify([...new Set(seen.map((s) => s.label))])} ` +
    `and ${values.size} values`);
  check(seen.some((s) => s.shares > 0), 'no card said how much of its file was read');
  check(!seen.some((s) => s.waiting), 'a card said "Waiting for the converter" while the files opened');
  check(await page.evaluate(() => document.querySelector('progress')?.labels[0]?.textContent) ===
    `Opened ${files.length} files.`,
    'the progress line does not say that the files are opened');
  await page.close();
}

// Files that are none of the three formats, or a drive log cut short, said in plain words; the messages a click away.
async function checkPlainWords(page, cases) {
  for (const { id, name, status } of cases) {
    const shown = await page.evaluate((i) => window.trackPage.entry(i), id);
    const folded = await page.evaluate((fileName) => {
      const card = [...document.querySelectorAll('article')].find((c) => c.querySelector('h3')?.textContent === fileName);
      const details = card.querySelector('details');
      return details ? { summary: details.querySelector('summary').textContent, open: details.open,
        messages: details.querySelector('pre')?.textContent ?? '' } : null;
    }, name);
    check(status.test(shown.statusText), `${name}: the card says "${shown.statusText}"`);
    check(folded && folded.summary === "The program's messages" && !folded.open && folded.messages === shown.summary,
      `${name}: the program's messages are not a click away: ${JSON.stringify(folded)}`);
  }
}

// The map's tracks as the GPX has them, track by track: their names, segments, points and first and last times. A
// text file of more than a part's bytes opens in parts side by side (`cut`), whose maps the page joins: a track that
// goes on across a cut is one track, its segments the GPX's.
function checkTracksAsGpx(shown, gpxText, name, cut) {
  if (cut) check(shown.openedInParts > 1, `${name}: opened in ${shown.openedInParts} part, not in parts`);
  const tracks = gpxText.split('<trk>').slice(1).map((track) => {
    const times = [...track.matchAll(/<trkpt [^>]*><time>([^<]*)<\/time>/g)].map((match) => match[1]);
    return { name: (track.match(/<name>([^<]*)<\/name>/) || [])[1], segments: (track.match(/<trkseg>/g) || []).length,
      points: (track.match(/<trkpt /g) || []).length, first: times[0], last: times[times.length - 1] };
  });
  const mapped = shown.tracks.map(({ name: trackName, segments, points, first, last }) =>
    ({ name: trackName, segments, points, first, last }));
  check(JSON.stringify(mapped) === JSON.stringify(tracks),
    `${name}: the map's tracks differ from the GPX's:\n${JSON.stringify(mapped)}\n--\n${JSON.stringify(tracks)}`);
}

// The same content opened again, by another name or in the same choice: no second card, and the page says so.
async function checkOpenedTwice(page, file, openName) {
  const copy = path.join(outDir, 'same_again', path.basename(file).replace(/(\.[^.]*)$/, '_copy$1'));
  fs.mkdirSync(path.dirname(copy), { recursive: true });
  fs.copyFileSync(file, copy);
  const before = await page.evaluate(() => ({ next: window.trackPage.nextId(), rows: window.trackPage.tripRowCount() }));
  await (await page.$('#file-input')).uploadFile(copy, file);
  const said = `${path.basename(copy)} is already open as ${openName}`;
  await page.waitForFunction((words) => document.body.textContent.includes(words), { timeout: 30000 }, said)
    .catch(() => check(false, `the page does not say "${said}"`));
  await new Promise((resolve) => setTimeout(resolve, 1000));
  const after = await page.evaluate(() => ({ next: window.trackPage.nextId(), rows: window.trackPage.tripRowCount() }));
  check(after.next === before.next && after.rows === before.rows,
    `the same content opened again: cards from ${before.next} to ${after.next}, trips ${before.rows} to ${after.rows}`);
}

// A drop whose entries the browser will not hand over: a top-level file comes from the drop's files, and a file
// that cannot be had says so on a card of its own.
async function checkFailedDrop(page, text) {
  const first = await page.evaluate(() => window.trackPage.nextId());
  await page.evaluate((content) => {
    const dropped = new File([content], 'dropped.txt');
    const failing = (name, fullPath) => ({ isFile: true, isDirectory: false, name, fullPath,
      file: (resolve, reject) => reject(new DOMException('A URI supplied to the API was malformed.', 'EncodingError')) });
    const folder = { isFile: false, isDirectory: true, name: 'folder', fullPath: '/folder',
      createReader: () => {
        let given = false;
        return { readEntries: (resolve) => { resolve(given ? [] : [failing('lost.txt', '/folder/lost.txt')]); given = true; } };
      } };
    const transfer = { items: [{ webkitGetAsEntry: () => failing('dropped.txt', '/dropped.txt') },
      { webkitGetAsEntry: () => folder }], files: [dropped], types: ['Files'] };
    const event = new Event('drop', { bubbles: true, cancelable: true });
    Object.defineProperty(event, 'dataTransfer', { value: transfer });
    document.getElementById('drop-zone').dispatchEvent(event);
  }, text);
  await page.waitForFunction((id) => window.trackPage.nextId() >= id + 2 && window.trackPage.settled(id) &&
    window.trackPage.settled(id + 1), { timeout: 30000 }, first).catch(() => null);
  const cards = await page.evaluate((id) => Promise.all([id, id + 1].map((i) => window.trackPage.entry(i)
    .then((shown) => ({ path: shown.path, status: shown.status, text: shown.statusText })).catch(() => null))), first);
  const lost = cards.find((card) => card?.path.endsWith('lost.txt'));
  const taken = cards.find((card) => card?.path === 'dropped.txt');
  check(taken && taken.status === 0, `a dropped file whose entry failed: ${JSON.stringify(taken)}`);
  check(lost && /could not be read from the drop \(EncodingError: A URI supplied/.test(lost.text),
    `a dropped file that could not be had: ${JSON.stringify(lost)}`);
}

// A PCX5 file of many tracks, each of three points a minute apart.
function manyTracksPcx5(header, count) {
  const lines = [header];
  const two = (n) => String(n).padStart(2, '0');
  for (let t = 0; t < count; t++) {
    lines.push(`H  TN Track ${t + 1}`);
    for (let p = 0; p < 3; p++) {
      lines.push(`T  N3458${two(10 + p)}.250 E13545${two(10 + t % 40)}.094 26-Mar-98 ${two(Math.floor(t / 60) % 24)}:` +
        `${two(t % 60)}:0${p} -9999 `);
    }
  }
  return `${lines.join('\r\n')}\r\n`;
}

// The zone changed while a file converts: the trips and the lines on the map are the new zone's, once each.
async function checkZoneChangedWhileConverting(browser, header) {
  const tracks = 400;
  const file = path.join(outDir, 'many_tracks.pcx');
  fs.writeFileSync(file, manyTracksPcx5(header, tracks));
  const page = await browser.newPage();
  page.on('pageerror', (error) => check(false, `script error in the page: ${error.message}`));
  await page.goto(pathToFileURL(path.join(siteDir, 'index.html')).href);
  await setZone(page, '+08:00');
  await (await page.$('#file-input')).uploadFile(file);
  await setZone(page, '+07:00');
  await page.waitForFunction(() => window.trackPage.settled(1) && window.trackPage.tripRowCount() > 0, { timeout: 120000 });
  const table = Buffer.from(await page.evaluate(() => window.trackPage.tripTableCsv()), 'base64');
  check(table.equals(cli('gpxtrack', ['--summary', '--time-zone=+07:00', file]).out),
    'the zone changed while converting: the trip table is not the new zone\'s');
  const drawn = await page.evaluate(() => ({ lines: window.trackPage.lineCount(),
    tables: document.querySelectorAll('article table.tracks').length, rows: document.querySelectorAll('article table.tracks tbody tr').length,
    card: document.querySelector('article').textContent }));
  check(drawn.lines === tracks && drawn.tables === 1 && drawn.rows === tracks && drawn.card.includes('+07:00'),
    `the zone changed while converting: ${drawn.lines} lines, ${drawn.tables} track tables of ${drawn.rows} rows`);
  await page.close();
}

// Every card's downloads are in the accessibility tree, those far out of view too.
async function checkDownloadsInTree(page, cards) {
  const tree = await page.accessibility.snapshot({ interestingOnly: true });
  let found = 0;
  const walk = (node) => {
    if (node.role === 'button' && node.name === 'Download GPX') found++;
    for (const child of node.children || []) walk(child);
  };
  walk(tree);
  check(found === cards, `${found} "Download GPX" buttons in the accessibility tree for ${cards} cards`);
}

// The page in Japanese, as a browser whose first language is Japanese opens it: the header's and the controls'
// words are the Japanese table's (no control keeps an English label), times are written 1998/03/26 …, the
// programs' messages on the card are theirs byte for byte, and the switch re-renders the words both ways.
// Screenshots of the page in both languages at 1280×800 (docs/page-en.png, docs/page-ja.png are these).
async function checkJapanese(browser) {
  // The English texts a control could show: the table's texts, and its downloads' buttons.
  const english = new Set(Object.entries(en).filter(([key, words]) => typeof words === 'string' && words !== ja[key])
    .map(([, words]) => words));
  for (const label of ['GPX', 'KML', 'GeoJSON', 'CSV', 'PCX5', en.trackTextLabel, en.dmsLabel, en.unitLabel]) {
    english.add(en.download(label));
  }
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  page.on('pageerror', (error) => check(false, `script error in the page: ${error.stack || error.message}`));
  await page.evaluateOnNewDocument(() => {
    Object.defineProperty(navigator, 'languages', { get: () => ['ja-JP', 'ja', 'en-US'] });
  });
  await page.setViewport({ width: 1280, height: 800 });
  await page.goto(pathToFileURL(path.join(siteDir, 'index.html')).href);
  await (await page.$('#file-input')).uploadFile(sample);
  await page.waitForFunction(() => window.trackPage.settled(1), { timeout: 120000 });
  await page.waitForFunction(() => document.querySelectorAll('#trip-list button.trip-item').length > 0, { timeout: 60000 });
  const controlTexts = () => page.evaluate(() => {
    const texts = [...document.querySelectorAll('label, button, legend, summary, caption, th, h1, h2, h3, h4')]
      .map((node) => node.textContent.trim());
    const names = [...document.querySelectorAll('[aria-label]')].map((node) => node.getAttribute('aria-label'));
    return { texts: [...texts, ...names], lang: document.documentElement.lang, title: document.title,
      heading: document.getElementById('choose-heading').textContent };
  });
  const shown = await controlTexts();
  const left = shown.texts.filter((text) => english.has(text));
  check(shown.lang === 'ja' && shown.title === ja.pageTitle && shown.heading === ja.filesHeading && left.length === 0,
    `the page in Japanese: lang ${shown.lang}, "${shown.title}", English left on its controls: ${JSON.stringify(left)}`);
  check(shown.texts.includes(ja.download('GPX')) && shown.texts.includes(ja.zoneLegend),
    `the page in Japanese: no "${ja.download('GPX')}" or "${ja.zoneLegend}" among ${JSON.stringify(shown.texts.slice(0, 40))}`);
  // Times as Japanese users read them, on the card, the trip list and the chosen trip's figures; none with ISO's "T".
  await page.$eval('#trip-list button.trip-item', (button) => button.click());
  const times = await page.evaluate(() => ({
    card: document.querySelector('.result table.tracks')?.textContent ?? '',
    days: [...document.querySelectorAll('#trip-list h3')].map((node) => node.textContent),
    details: document.getElementById('trip-details').textContent,
    page: [...document.querySelectorAll('.panel > *')].map((node) => node.textContent).join(' ').replace(
      [...document.querySelectorAll('pre.summary')].map((pre) => pre.textContent).join(''), ''),
  }));
  check(/1998\/03\/26 \d\d:\d\d:\d\d/.test(times.card) && times.days.includes('1998/03/26') &&
    /1998\/03\/26 \d\d:\d\d:\d\d 日本時間/.test(times.details) && !/\d{4}-\d\d-\d\dT\d\d/.test(times.page),
  `times in Japanese: card "${times.card.slice(0, 120)}", days ${times.days}, details "${times.details.slice(0, 160)}"`);
  // The program's messages as gpxtrack writes them, whatever the page's language.
  const messages = await page.$eval('.result pre.summary', (pre) => pre.textContent);
  check(messages === cli('gpxtrack', [sample]).err, `the messages on the Japanese card differ from gpxtrack's:\n${messages}`);
  await page.screenshot({ path: path.join(outDir, 'page-ja.png') });
  // The switch, by its name: English in place (the file stays open), and Japanese again.
  const language = await page.$('select[aria-label], #language');
  const switchName = await page.$eval('label[for="language"]', (label) => label.textContent);
  check(switchName === ja.languageLabel, `the language switch is named "${switchName}"`);
  await language.select('en');
  const inEnglish = await controlTexts();
  const cards = await page.$$eval('.result', (found) => found.length);
  check(inEnglish.lang === 'en' && inEnglish.heading === en.filesHeading && inEnglish.texts.includes(en.download('GPX')) &&
    inEnglish.texts.includes(en.showAllTrips) && inEnglish.texts.includes(en.zoneLegend) && cards === 1,
  `switched to English: lang ${inEnglish.lang}, "${inEnglish.heading}", ${cards} cards`);
  await page.screenshot({ path: path.join(outDir, 'page-en.png') });
  await language.select('ja');
  const again = await controlTexts();
  check(again.lang === 'ja' && again.texts.filter((text) => english.has(text)).length === 0 &&
    again.texts.includes(ja.download('GPX')) && again.texts.includes(ja.showAllTrips),
  `switched back to Japanese: English left: ${JSON.stringify(again.texts.filter((text) => english.has(text)))}`);
  // The choice is remembered: a page opened again is in the language chosen, whatever the browser's.
  await page.evaluate(() => { document.getElementById('language').value = 'en'; document.getElementById('language')
    .dispatchEvent(new Event('change')); });
  await page.reload();
  check(await page.evaluate(() => document.documentElement.lang) === 'en', 'the language chosen is not remembered');
  console.log(`screenshots in both languages: ${path.join(outDir, 'page-ja.png')}, page-en.png`);
  await context.close();
}

const browserArgs = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', `--user-data-dir=${fs.mkdtempSync(path.join(outDir, 'profile-'))}`,
  // The checks find the page's controls by their English names: the browser's language is English (the Japanese
  // passes open their pages in contexts that have chosen Japanese).
  '--lang=en-US'];
if (process.getuid?.() === 0) browserArgs.push('--no-sandbox');
const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args: browserArgs });
try {
  const page = await browser.newPage();
  await page.setViewport({ width: 1000, height: 900 });
  page.on('pageerror', (error) => check(false, `script error in the page: ${error.stack || error.message}`));
  await page.goto(pathToFileURL(path.join(siteDir, 'index.html')).href);
  const saveAll = ['Download all', 'Download the XMP sidecars', 'Download the CSV for ExifTool'];
  check((await disabledButtons(page, saveAll)).every((disabled) => disabled === true),
    `with nothing opened the downloads are offered: ${await disabledButtons(page, saveAll)}`);

  // Opens files and waits until each card has come to its end, converted or failed.
  async function openSettled(files, zone) {
    await setZone(page, zone);
    const first = await page.evaluate(() => window.trackPage.nextId());
    const ids = Array.from(files, (file, i) => first + i);
    await (await page.$('#file-input')).uploadFile(...files);
    await page.waitForFunction((wanted) => wanted.every((id) => window.trackPage.settled(id)), { timeout: 120000 }, ids);
    return ids;
  }
  // The same for files that convert: their messages are shown.
  async function openInPage(files, zone) {
    const ids = await openSettled(files, zone);
    for (const id of ids) {
      const shown = await page.evaluate((i) => window.trackPage.entry(i), id);
      check(shown.summary !== '' || shown.status !== null, `file ${id}: no messages (${shown.statusText})`);
    }
    return ids;
  }
  const output = async (id, program, format = '') => {
    const result = await page.evaluate((i, p, f) => window.trackPage.output(i, p, f), id, program, format);
    return { status: result.status, err: result.err, out: Buffer.from(result.base64, 'base64') };
  };
  const entry = (id) => page.evaluate((i) => window.trackPage.entry(i), id);
  // The sample drive log and its track text in Japan time, then the PCX5 at +18:00: choosing +18:00 reads the
  // track text again in it, and its card's own button reads it in Japan time again, alone.
  const [driveId] = await openInPage([sample], JAPAN);
  check(JSON.stringify(await disabledButtons(page, saveAll)) === JSON.stringify([false, true, true]),
    `with a file and no photos: ${await disabledButtons(page, saveAll)} for ${saveAll}`);
  const map = await page.$('#map');
  await map.screenshot({ path: path.join(outDir, 'map.png') });
  console.log(`screenshot of the map: ${path.join(outDir, 'map.png')}`);
  const [textId] = await openInPage([trackText], JAPAN);
  const [pcx5Id] = await openInPage([pcx5], '+18:00');
  check(await readAgain(page, textId, JAPAN), 'the track text read at +18:00 offers no "Read as Japan time instead"');
  const cases = [
    { id: driveId, name: 'drive log', format: 'drive log', zone: [], file: sample, gpx: cli('gpxtrack', [sample]),
      outputs: { logtrack: cli('logtrack', [sample]), pcxtrack: cli('pcxtrack', [], trackText),
        dmslist: cli('dmslist', [], trackText), unitlist: cli('unitlist', [], trackText) } },
    { id: textId, name: 'track text', format: 'track text', zone: ['--time-zone=+09:00'], file: trackText,
      gpx: cli('gpxtrack', ['--time-zone=+09:00', trackText]),
      outputs: { pcxtrack: cli('pcxtrack', [], trackText), dmslist: cli('dmslist', [], trackText),
        unitlist: cli('unitlist', [], trackText) } },
    { id: pcx5Id, name: 'PCX5', format: 'PCX5', zone: ['--time-zone=+18:00'], file: pcx5,
      gpx: cli('gpxtrack', ['--time-zone=+18:00', pcx5]), outputs: {} },
  ];
  let segments = 0;
  for (const c of cases) {
    const shown = await entry(c.id);
    check(shown.format === c.format, `${c.name}: taken for ${shown.format}`);
    check(shown.status === c.gpx.status, `${c.name}: status ${shown.status}, gpxtrack ${c.gpx.status}`);
    check(shown.summary === c.gpx.err, `${c.name}: messages differ from gpxtrack's:\n${shown.summary}\n--\n${c.gpx.err}`);
    const cliText = c.gpx.out.toString('utf8');
    const cliSegments = (cliText.match(/<trkseg>/g) || []).length;
    const cliPoints = (cliText.match(/<trkpt /g) || []).length;
    check(shown.tracks.reduce((n, t) => n + t.segments, 0) === cliSegments, `${c.name}: segments on the map`);
    check(shown.tracks.reduce((n, t) => n + t.points, 0) === cliPoints, `${c.name}: points counted`);
    if (c.format !== 'drive log') checkTracksAsGpx(shown, cliText, c.name, fs.statSync(c.file).size > 64 << 10);
    segments += cliSegments;
    const gpx = await output(c.id, 'gpxtrack');
    const { differing, largest } = compareGpx(gpx.out, c.gpx.out, `${c.name} GPX`);
    console.log(`${c.name}: GPX of ${cliPoints} points, ${differing} of ${2 * cliPoints} coordinate texts differ from ` +
      `gpxtrack's (largest difference ${largest} degrees)`);
    // KML, GeoJSON and CSV: offered, and the program's documents for the same file and zone.
    for (const format of ['kml', 'geojson', 'csv']) {
      check(shown.downloads.includes(`gpxtrack:${format}`), `${c.name}: no ${format} download offered`);
      const expected = cli('gpxtrack', [...c.zone, `--format=${format}`, c.file]);
      const got = await output(c.id, 'gpxtrack', format);
      check(got.out.equals(expected.out), `${c.name}: ${format} differs from gpxtrack --format=${format}'s`);
      check(got.status === expected.status, `${c.name}: ${format} status ${got.status}, gpxtrack ${expected.status}`);
      check(got.err === expected.err, `${c.name}: ${format} messages differ:\n${got.err}\n--\n${expected.err}`);
    }
    for (const [program, expected] of Object.entries(c.outputs)) {
      const got = await output(c.id, program);
      check(got.out.equals(expected.out), `${c.name}: ${program} output differs from the program's`);
      check(got.status === expected.status, `${c.name}: ${program} status ${got.status}, program ${expected.status}`);
      check(got.err === expected.err, `${c.name}: ${program} messages differ:\n${got.err}\n--\n${expected.err}`);
    }
  }
  // The trip table: a row for each track, and its CSV gpxtrack --summary's rows of the same files in the same zones.
  const summaryRows = (c) => cli('gpxtrack', ['--summary', ...c.zone, c.file]).out.toString('utf8').replace('\uFEFF', '')
    .split('\r\n').filter((line) => line !== '');
  const expectedTable = [summaryRows(cases[0])[0], ...cases.flatMap((c) => summaryRows(c).slice(1))];
  const tableCsv = Buffer.from(await page.evaluate(() => window.trackPage.tripTableCsv()), 'base64');
  check(tableCsv.equals(Buffer.from(`\uFEFF${expectedTable.map((line) => `${line}\r\n`).join('')}`)),
    `the trip table's CSV differs from gpxtrack --summary's:\n${tableCsv.toString('utf8')}`);
  check(await page.evaluate(() => window.trackPage.tripRowCount()) === expectedTable.length - 1,
    'the trip table has another number of rows than the files have tracks');
  await checkOpenedTwice(page, trackText, path.basename(trackText));
  // "Download all": every chosen output of every file, each equal to its single download, no name covering another.
  const { unzipSync } = createRequire(path.join(webDir, 'node_modules', 'index.js'))('fflate');
  const keys = ['gpxtrack', 'gpxtrack:kml', 'gpxtrack:csv', 'logtrack'];
  const zipped = unzipSync(new Uint8Array(Buffer.from(await page.evaluate((k) => window.trackPage.zipOfAll(k), keys),
    'base64')));
  const expectedEntries = [];
  for (const c of cases) {
    const shown = await entry(c.id);
    for (const key of keys.filter((k) => shown.downloads.includes(k))) {
      const [program, format = ''] = key.split(':');
      expectedEntries.push((await output(c.id, program, format)).out);
    }
  }
  console.log(`the zip of all: ${Object.keys(zipped).join(', ')}`);
  const zippedEntries = Object.values(zipped);
  check(new Set(Object.keys(zipped)).size === expectedEntries.length && zippedEntries.length === expectedEntries.length,
    `the zip holds ${Object.keys(zipped).join(', ')} for ${expectedEntries.length} outputs`);
  for (const [i, bytes] of zippedEntries.entries()) {
    check(expectedEntries[i] && Buffer.from(bytes).equals(expectedEntries[i]),
      `the zip's ${Object.keys(zipped)[i]} differs from its single download`);
  }
  check(await page.$$eval('path.track-line', (paths) => paths.filter((p) => p.getAttribute('tabindex') !== '-1').length)
    === 0, 'a line on the map is a Tab stop');
  const lines = await page.evaluate(() => window.trackPage.lineCount());
  check(lines === segments, `the map holds ${lines} lines for ${segments} segments`);

  // Bad files: the program's own messages and status, and the page goes on.
  const badFiles = [truncated, empty, random, image, cutLog];
  const badIds = await openInPage(badFiles, KIND);
  for (const [i, file] of badFiles.entries()) {
    const expected = cli('gpxtrack', [file]);
    const shown = await entry(badIds[i]);
    check(shown.status === expected.status, `${path.basename(file)}: status ${shown.status}, gpxtrack ${expected.status}`);
    check(shown.summary === expected.err, `${path.basename(file)}: messages differ:\n${shown.summary}\n--\n${expected.err}`);
    const gpx = await output(badIds[i], 'gpxtrack');
    check(gpx.out.equals(expected.out), `${path.basename(file)}: what was converted differs from gpxtrack's`);
  }
  const cutSize = fs.statSync(cutLog).size;
  await checkPlainWords(page, [
    { id: badIds[0], name: 'truncated.nyp', status: /^A drive log cut short after 5000 bytes: its end/ },
    { id: badIds[1], name: 'empty.nyp', status: /^An empty file/ },
    { id: badIds[2], name: 'random.bin', status: /^Not a drive log, track text or PCX5 file/ },
    { id: badIds[3], name: 'image.png', status: /^Not a drive log, track text or PCX5 file/ },
    { id: badIds[4], name: 'cut_short.log', status: new RegExp(`^A drive log cut short after ${cutSize} of \\d+ bytes`) },
  ]);
  // A drive log's name in UTF-8 in its messages, beside the block texts' CP932.
  const memo = path.join(outDir, 'メモ.nyp');
  fs.writeFileSync(memo, Buffer.concat([fs.readFileSync(random), Buffer.from('memo')]));
  const [memoId] = await openInPage([memo], KIND);
  const memoShown = await entry(memoId);
  check(Buffer.from(memoShown.summaryBase64, 'base64').equals(cli('gpxtrack', [memo]).errBytes) &&
    memoShown.summary.includes("'メモ.NYP'"), `a drive log named in UTF-8: its messages read\n${memoShown.summary}`);
  // Japanese block texts (Shift_JIS in the log): the names and messages as the programs give them.
  const japanese = path.join(outDir, 'block_texts.nyp');
  fs.copyFileSync(path.join(buildDir, 'tests', 'fixtures', 'drive_logs', 'block_texts.nyp'), japanese);
  const [japaneseId] = await openInPage([japanese], KIND);
  const japaneseCli = cli('gpxtrack', [japanese]);
  const japaneseShown = await entry(japaneseId);
  check(Buffer.from(japaneseShown.summaryBase64, 'base64').equals(japaneseCli.errBytes),
    `block texts: messages differ:\n${japaneseShown.summary}`);
  check(japaneseShown.summary.includes('京都駅'), 'block texts: the messages do not show 京都駅');
  const cliNames = [...japaneseCli.out.toString('utf8').matchAll(/<name>(.*)<\/name>/g)].map((m) => m[1]
    .replace(/&lt;/g, '<').replace(/&gt;/g, '>').replace(/&quot;/g, '"').replace(/&apos;/g, "'").replace(/&amp;/g, '&'));
  check(JSON.stringify(japaneseShown.tracks.map((t) => t.name)) === JSON.stringify(cliNames),
    `block texts: track names ${JSON.stringify(japaneseShown.tracks.map((t) => t.name))}, gpxtrack ${JSON.stringify(cliNames)}`);
  const shownNames = await page.$$eval('table.tracks tbody tr td:first-child', (cells) => cells.map((c) => c.textContent));
  for (const name of cliNames) check(shownNames.includes(name), `block texts: "${name}" not shown in a table`);
  check((await output(japaneseId, 'gpxtrack')).out.equals(japaneseCli.out), 'block texts: GPX differs from gpxtrack\'s');
  for (const format of ['kml', 'geojson', 'csv']) {
    const expected = cli('gpxtrack', [`--format=${format}`, japanese]);
    check((await output(japaneseId, 'gpxtrack', format)).out.equals(expected.out), `block texts: ${format} differs`);
  }

  // Waypoints and routes as other programs write them, on the map and in the GPX; the file
  // out of GPX's order is read once for each part from the browser's file, as from the disk.
  for (const name of ['pcx5_routes_behind_tracks.pcx', 'gps_utility_variant.pcx', 'waypoints_then_track_points.txt']) {
    const file = path.join(outDir, name);
    fs.copyFileSync(path.join(webDir, '..', 'tests', 'golden', 'gpxtrack', name), file);
    const [id] = await openInPage([file], KIND);
    const expected = cli('gpxtrack', [file]);
    const shown = await entry(id);
    check(shown.summary === expected.err, `${name}: messages differ:\n${shown.summary}\n--\n${expected.err}`);
    check((await output(id, 'gpxtrack')).out.equals(expected.out), `${name}: GPX differs from gpxtrack's`);
    for (const format of ['kml', 'geojson', 'csv']) {
      const document = await output(id, 'gpxtrack', format);
      check(document.out.equals(cli('gpxtrack', [`--format=${format}`, file]).out),
        `${name}: ${format} differs from gpxtrack's`);
    }
    const text = expected.out.toString('utf8');
    const names = (element) => [...text.matchAll(new RegExp(`<${element} lat[^>]*>\\r\\n(?:.*\\r\\n)*?\\s*<name>(.*)</name>`, 'g'))]
      .map((m) => m[1]);
    const waypointNames = shown.waypoints.map((w) => w.name);
    check(JSON.stringify(waypointNames) === JSON.stringify(names('wpt')),
      `${name}: waypoints ${JSON.stringify(waypointNames)}, gpxtrack ${JSON.stringify(names('wpt'))}`);
    const routePoints = shown.routes.reduce((n, r) => n + r.points.length, 0);
    check(routePoints === (text.match(/<rtept /g) || []).length, `${name}: ${routePoints} route points on the map`);
    check(shown.routes.length === (text.match(/<rte>/g) || []).length, `${name}: ${shown.routes.length} routes`);
    check(shown.downloads.length > 0, `${name}: no downloads offered`);
  }

  // A file of many warnings: the first of its messages, how many more, and the whole list as a download.
  const noisy = path.join(outDir, 'many_warnings.txt');
  fs.writeFileSync(noisy, `Datum,WGS 84,WGS 84,0,0,0,0,0\r\n${'TP,X,garbage\r\n'.repeat(1000)}` +
    'TP,D,   35.0112345,    135.7512345,03/26/1998,09:12:06,1\r\n');
  const [noisyId] = await openInPage([noisy], KIND);
  const noisyShown = await entry(noisyId);
  check(noisyShown.summary === cli('gpxtrack', [noisy]).err, 'many warnings: the messages differ from gpxtrack\'s');
  check(/… and \d+ more lines/.test(noisyShown.cardText) && noisyShown.cardText.includes('Download all the messages'),
    'many warnings: the card shows them all');

  // The edges of CP932 read as the programs read them, in the names and the messages alike.
  const edges = path.join(outDir, 'cp932_edges.nyp');
  fs.copyFileSync(path.join(buildDir, 'tests', 'fixtures', 'drive_logs', 'cp932_edges.nyp'), edges);
  const [edgesId] = await openInPage([edges], KIND);
  const edgesShown = await entry(edgesId);
  check(JSON.stringify(edgesShown.tracks.map((t) => t.name)) === JSON.stringify(['\uFFFDA\uFFFD', 'ﾄｱ']),
    `CP932 edges: track names ${JSON.stringify(edgesShown.tracks.map((t) => t.name))}`);
  check(edgesShown.summary.includes('\uFFFDA\uFFFD(1 records) on x\r\n') &&
    edgesShown.summary.includes('ﾄｱ(1 records) on y\r\n'), `CP932 edges: messages read otherwise:\n${edgesShown.summary}`);

  // A drive log opened with a zone in the field says that the zone does not apply.
  check((await entry(driveId)).cardText.includes('does not apply to drive logs'),
    'a drive log opened with a zone says nothing of it');

  // A download says how it went beside its button, and the card's line keeps what it said.
  // (The track text's card, open in this zone: the same file opens no second card.)
  const freshId = textId;
  const saved = await page.evaluate((i) => window.trackPage.download(i, 'pcxtrack'), freshId);
  check(saved.offered && saved.saved && saved.note.startsWith('Saved '), `PCX5 download: ${JSON.stringify(saved)}`);
  check(!saved.status.includes('Converting'), `the card still says "${saved.status}" after a download`);
  const savedCsv = await page.evaluate((i) => window.trackPage.download(i, 'gpxtrack', 'csv'), freshId);
  check(savedCsv.offered && savedCsv.saved && savedCsv.note.startsWith('Saved kyoto_drive.csv. Times in UTC and in Japan'),
    `CSV download: ${JSON.stringify(savedCsv)}`);

  // Downloads that the file does not allow save nothing and say why; a file
  // that is no track file offers none.
  const wgs84 = path.join(outDir, 'wgs84.txt');
  fs.copyFileSync(path.join(path.dirname(new URL(import.meta.url).pathname), '..', 'golden', 'gpxtrack',
    'text_wgs84_mode_d.in'), wgs84);
  const [wgs84Id] = await openInPage([wgs84], KIND);
  await checkDownloadProgress(page, 'wgs84.txt');
  const refused = await page.evaluate((i) => window.trackPage.download(i, 'unitlist'), wgs84Id);
  check(refused.offered && !refused.saved && refused.note.includes('illegal Datum(Tokyo expected)'),
    `a unit list of a WGS 84 track: ${JSON.stringify(refused)}`);
  check((await entry(badIds[2])).downloads.length === 0, 'a file that is no track file offers downloads');

  // File names that look like options, or hold a line feed, are files.
  // (Each its own content, for the same content opens no second card: the track text and blank lines.)
  const oddNames = ['-h', '--version', '-dash.txt', 'line\nfeed.txt'].map((name, i) => {
    const odd = path.join(outDir, name);
    fs.writeFileSync(odd, Buffer.concat([fs.readFileSync(trackText), Buffer.from('\r\n'.repeat(i + 1))]));
    return odd;
  });
  const oddIds = await openInPage(oddNames, JAPAN);
  for (const [i, odd] of oddNames.entries()) {
    const expected = cli('gpxtrack', ['--time-zone=+09:00', '--', path.basename(odd)]);
    const shown = await entry(oddIds[i]);
    check(shown.summary === expected.err, `file named ${JSON.stringify(path.basename(odd))}: messages differ:\n${shown.summary}`);
    check((await output(oddIds[i], 'gpxtrack')).out.equals(expected.out),
      `file named ${JSON.stringify(path.basename(odd))}: GPX differs from gpxtrack's`);
  }

  // A zone chosen after opening converts the text files again (the card of the same file gone first).
  await page.evaluate((i) => window.trackPage.remove(i), textId);
  const [laterId] = await openInPage([trackText], KIND);
  await setZone(page, JAPAN);
  check((await output(laterId, 'gpxtrack')).out.equals(cli('gpxtrack', ['--time-zone=+09:00', trackText]).out),
    'a zone chosen after opening: the GPX keeps the zone of the opening');

  // The zone field's pattern compiles as browsers compile patterns, with the v flag.
  check(await page.evaluate(() => window.trackPage.zonePatternCompiles()), 'the zone pattern does not compile with v');
  // Times beyond the year 9999 in JST are written as years, not as ISO's expanded years.
  const late = await page.evaluate(() => window.trackPage.timeText('9999-12-31T23:00:00Z'));
  check(JSON.stringify(late) === JSON.stringify(['9999/12/31 23:00:00', '10000/01/01 08:00:00']),
    `times of the year 10000: ${JSON.stringify(late)}`);

  // A card that goes takes with it what the worker kept for it.
  await output(driveId, 'logtrack');
  const forgotten = await page.evaluate((i) => window.trackPage.remove(i), driveId);
  check(forgotten.kept === 0, `the worker still keeps ${forgotten.kept} track texts after the card went`);

  // At a tie of the eighth decimal the page's digits are gpxtrack's too.
  const [tieId] = await openInPage([tieText], JAPAN);
  const tieGpx = (await output(tieId, 'gpxtrack')).out;
  check(tieGpx.equals(cli('gpxtrack', ['--time-zone=+09:00', tieText]).out),
    `the GPX of a point at a tie: ${String(tieGpx).match(/<trkpt[^>]*>/)}`);
  await page.evaluate((i) => window.trackPage.remove(i), tieId);

  // A core that fails on one file leaves workers that take the other files in flight.
  await page.evaluate(() => window.trackPage.restartWorker('', `{
    const probe = self.trackWorkerProbe;
    const read = FileReaderSync.prototype.readAsArrayBuffer;
    FileReaderSync.prototype.readAsArrayBuffer = function (...args) {
      if (probe.request()?.file.name.endsWith('.nyp')) throw new Error("a core made to fail");
      return read.apply(this, args);
    };
  }`));
  await page.evaluate((i) => window.trackPage.remove(i), laterId);
  const [brokenId, carriedId] = await openSettled([sample, trackText], KIND);
  check((await entry(brokenId)).statusText.includes('a core made to fail'),
    `a failed core: the card says "${(await entry(brokenId)).statusText}"`);
  check((await entry(carriedId)).status === 0, `the file in flight beside a failed core: "${(await entry(carriedId)).statusText}"`);

  // A module that cannot start still answers, with the reason.
  await page.evaluate((i) => window.trackPage.remove(i), carriedId);
  await page.evaluate(() => window.trackPage.restartWorker('delete self.WebAssembly;', ''));
  const [unstartedId] = await openSettled([trackText], KIND);
  check((await entry(unstartedId)).statusText.includes('could not start'),
    `a module that cannot start: the card says "${(await entry(unstartedId)).statusText}"`);
  await page.evaluate(() => window.trackPage.restartWorker('', ''));

  const [againId] = await openInPage([sample], KIND);
  check((await entry(againId)).status === 0, 'the page converts again after the bad files');
  await checkFailedDrop(page, 'Datum,WGS 84,WGS 84,0,0,0,0,0\r\nTP,D,   35.0212345,    135.7612345,03/26/1998,09:12:06,1\r\n');

  // The trip table by keyboard alone: a column's header sorts it, and again the other way.
  await openSection(page, 'Trip table');
  await page.focus('#trips th[data-key="distance_km"] button');
  await page.keyboard.press('Enter');
  const sortedUp = await page.$$eval('#trips tbody tr', (rows) => rows.map((r) => Number(r.cells[8].textContent)));
  check(JSON.stringify(sortedUp) === JSON.stringify([...sortedUp].sort((a, b) => a - b)) &&
    await page.$eval('#trips th[data-key="distance_km"]', (th) => th.getAttribute('aria-sort')) === 'ascending',
  `the trip table sorted by distance: ${sortedUp}`);
  await page.keyboard.press('Enter');
  check(await page.$eval('#trips th[data-key="distance_km"]', (th) => th.getAttribute('aria-sort')) === 'descending',
    'Enter again does not sort the other way');

  // A user's whole folder, chosen as a folder: drive logs of several blocks with Japanese texts and stops, in
  // folders of their own, and a track text. Its table is gpxtrack --summary of the same files, each distance the
  // sum of geod's over the GPX's consecutive points, each time and speed what the GPX's times give.
  const archive = path.join(outDir, 'archive');
  fs.rmSync(archive, { recursive: true, force: true });
  spawnSync(path.join(buildDir, 'tests', 'fixtures', 'make_drive_logs'), ['--archive', archive]);
  const kyotoDays = path.join(archive, 'summer', 'kyoto_days.nyp');
  fs.writeFileSync(path.join(archive, 'autumn', 'kyoto_days.txt'),
    spawnSync(path.join(buildDir, 'logtrack', 'logtrack'), ['kyoto_days.nyp'], { cwd: path.dirname(kyotoDays) }).stdout);
  const folderPage = await browser.newPage();
  await folderPage.setViewport({ width: 1000, height: 900 });
  folderPage.on('pageerror', (error) => check(false, `script error in the page: ${error.stack || error.message}`));
  await folderPage.goto(pathToFileURL(path.join(siteDir, 'index.html')).href);
  await setZone(folderPage, KIND);
  const downloads = fs.mkdtempSync(path.join(outDir, 'downloads-'));
  await (await folderPage.target().createCDPSession()).send('Browser.setDownloadBehavior',
    { behavior: 'allow', downloadPath: downloads });
  await (await folderPage.$('#folder-input')).uploadFile(archive);
  await folderPage.waitForFunction(() => {
    const next = window.trackPage.nextId();
    for (let id = 1; id < next; id++) if (!window.trackPage.settled(id)) return false;
    return next === 4;
  }, { timeout: 120000 });
  const opened = await folderPage.evaluate(() => Promise.all([1, 2, 3].map((id) => window.trackPage.entry(id))));
  const folderFiles = opened.map((shown) => path.join(path.dirname(archive), shown.path));
  check(JSON.stringify(opened.map((shown) => shown.path).sort()) ===
    JSON.stringify(['archive/autumn/kyoto_days.txt', 'archive/autumn/nara_day.nyp', 'archive/summer/kyoto_days.nyp']),
  `the folder's files as the page took them: ${opened.map((shown) => shown.path)}`);
  const summary = spawnSync(gpxtrackPath, ['--summary', ...folderFiles]).stdout;
  const folderTable = Buffer.from(await folderPage.evaluate(() => window.trackPage.tripTableCsv()), 'base64');
  check(folderTable.equals(summary), `the folder's trip table differs from gpxtrack --summary's:\n${folderTable}\n--\n${summary}`);
  const rows = summary.toString('utf8').replace('\uFEFF', '').split('\r\n').filter((line) => line !== '').slice(1)
    .map((line) => line.split(','));
  check(rows.some((row) => row[1] === '京都駅 to 嵐山') && rows.some((row) => row[1] === '奈良'),
    `the block texts as names: ${rows.map((row) => row[1])}`);
  check(await folderPage.evaluate(() => window.trackPage.tripRowCount()) === rows.length,
    'the folder\'s table has another number of rows than its files have tracks');
  // Each track of each file's GPX download, as the table's figures follow from it.
  const tracks = [];
  for (const id of [1, 2, 3]) {
    const gpx = await folderPage.evaluate((i) => window.trackPage.output(i, 'gpxtrack'), id);
    for (const track of Buffer.from(gpx.base64, 'base64').toString('utf8').split('<trk>').slice(1)) {
      tracks.push(track.split('<trkseg>').slice(1).map((segment) => [...segment.matchAll(
        /<trkpt lat="([-0-9.]+)" lon="([-0-9.]+)">\s*<time>([^<]+)<\/time>/g)]
        .map((m) => ({ lat: m[1], lon: m[2], ms: Date.parse(m[3]) }))));
    }
  }
  check(tracks.length === rows.length, `${tracks.length} tracks in the GPX downloads, ${rows.length} rows`);
  const clock = (seconds) => `${Math.floor(seconds / 3600)}:${String(Math.floor(seconds / 60) % 60).padStart(2, '0')}:` +
    `${String(seconds % 60).padStart(2, '0')}`;
  for (let t = 0; t < Math.min(tracks.length, rows.length); t++) {
    const [, name, , , , , duration, driving, distance, average, fastest, points, segmentCount] = rows[t];
    const pairs = tracks[t].flatMap((segment) => segment.slice(1).map((point, i) => [segment[i], point]));
    const geod = spawnSync('geod', ['-I', '+ellps=WGS84', '-F', '%.6f', '+units=m'],
      { input: pairs.map(([a, b]) => `${a.lat} ${a.lon} ${b.lat} ${b.lon}`).join('\n') + '\n' });
    const metres = geod.stdout.toString().trim().split('\n').map((line) => Number(line.split('\t')[2]));
    const total = metres.reduce((sum, m) => sum + m, 0);
    check(Math.abs(total / 1000 - Number(distance)) <= 1e-4 * total / 1000,
      `${name}: ${distance} km, geod ${(total / 1000).toFixed(6)} km`);
    const all = tracks[t].flat();
    const drivingSeconds = tracks[t].reduce((sum, s) => sum + (s[s.length - 1].ms - s[0].ms) / 1000, 0);
    check(duration === clock((all[all.length - 1].ms - all[0].ms) / 1000) && driving === clock(drivingSeconds),
      `${name}: duration ${duration} and driving time ${driving} against the GPX's times`);
    check(Math.abs(Number(average) - total / 1000 / (drivingSeconds / 3600)) <= 0.05 + 1e-9,
      `${name}: average ${average} km/h`);
    const speeds = pairs.map(([a, b], i) => ({ seconds: (b.ms - a.ms) / 1000, kmh: metres[i] / ((b.ms - a.ms) / 1000) * 3.6 }))
      .filter((pair) => pair.seconds >= 1);
    check(Math.abs(Number(fastest) - Math.max(...speeds.map((pair) => pair.kmh))) <= 0.05 + 1e-9,
      `${name}: largest speed ${fastest} km/h`);
    check(Number(points) === all.length && Number(segmentCount) === tracks[t].length,
      `${name}: ${points} points in ${segmentCount} segments, the GPX ${all.length} in ${tracks[t].length}`);
  }
  // Keyboard alone: a date range, a trip chosen (the map goes to it), the table downloaded.
  await folderPage.focus('#trips-from');
  await folderPage.keyboard.type('07032004');
  await folderPage.focus('#trips-to');
  await folderPage.keyboard.type('07042004');
  await folderPage.keyboard.press('Tab');
  const filtered = await folderPage.$$eval('#trips tbody tr button.trip', (buttons) => buttons.map((b) => b.textContent));
  check(await folderPage.$eval('#trips-from', (input) => input.value) === '2004-07-03' &&
    JSON.stringify(filtered.sort()) === JSON.stringify(['嵐山', '朝の道']), `the trips from 3 to 4 July: ${filtered}`);
  await openSection(folderPage, 'Trip table');
  await folderPage.focus('#trips tbody button.trip');
  await folderPage.keyboard.press('Enter');
  const view = await folderPage.evaluate(() => window.trackPage.mapView());
  const chosen = tracks[rows.findIndex((row) => row[1] === filtered[0])]?.flat() ?? [];
  check(chosen.length > 0 && chosen.every((p) => p.lat >= view.south && p.lat <= view.north &&
    p.lon >= view.west && p.lon <= view.east) && view.north - view.south < 0.5,
  `the map after choosing ${filtered[0]}: ${JSON.stringify(view)}`);
  await folderPage.focus('#trips-download');
  await folderPage.keyboard.press('Enter');
  const tableFile = path.join(downloads, 'trips.csv');
  for (let waited = 0; waited < 100 && !fs.existsSync(tableFile); waited++) await new Promise((r) => setTimeout(r, 100));
  // The download holds the trips shown: the program's bytes less the rows of trips outside the days chosen.
  check(fs.existsSync(tableFile) && fs.readFileSync(tableFile).equals(summaryInDays(summary, '2004-07-03', '2004-07-04')),
    'the trip table of 3 to 4 July downloaded by keyboard');
  await folderPage.close();

  // More trips than the table shows at once: the rest are a keyboard's press away, and the total and CSV hold all.
  const days = path.join(outDir, 'days');
  fs.rmSync(days, { recursive: true, force: true });
  spawnSync(path.join(buildDir, 'tests', 'fixtures', 'make_drive_logs'), ['--days', '101', days]);
  const dayFiles = fs.readdirSync(days).sort().map((name) => path.join(days, name));
  const daysPage = await browser.newPage();
  daysPage.on('pageerror', (error) => check(false, `script error in the page: ${error.stack || error.message}`));
  await daysPage.goto(pathToFileURL(path.join(siteDir, 'index.html')).href);
  await (await daysPage.$('#folder-input')).uploadFile(days);
  await daysPage.waitForFunction((count) => {
    const next = window.trackPage.nextId();
    for (let id = 1; id < next; id++) if (!window.trackPage.settled(id)) return false;
    return next === count + 1;
  }, { timeout: 300000 }, dayFiles.length);
  await checkDownloadsInTree(daysPage, dayFiles.length);
  const dayTable = Buffer.from(await daysPage.evaluate(() => window.trackPage.tripTableCsv()), 'base64');
  const dayOrder = await daysPage.evaluate((count) => Promise.all(Array.from({ length: count },
    (_, i) => window.trackPage.entry(i + 1).then((shown) => shown.path))), dayFiles.length);
  check(dayTable.equals(spawnSync(gpxtrackPath,
    ['--summary', ...dayOrder.map((shown) => path.join(path.dirname(days), shown))]).stdout),
    'the trip table of 101 files differs from gpxtrack --summary\'s');
  const pageOf = () => daysPage.evaluate(() => ({ rows: window.trackPage.tripRowCount(),
    shown: document.getElementById('trips-shown').textContent,
    total: document.querySelector('#trips tfoot td').textContent }));
  await openSection(daysPage, 'Trip table');
  const firstPage = await pageOf();
  check(firstPage.rows === 200 && firstPage.shown === 'Trips 1 to 200 of 202' && firstPage.total === '202 trips',
    `the table's first page: ${JSON.stringify(firstPage)}`);
  await daysPage.focus('#trips-later');
  await daysPage.keyboard.press('Enter');
  const laterPage = await pageOf();
  check(laterPage.rows === 2 && laterPage.shown === 'Trips 201 to 202 of 202', `the later trips: ${JSON.stringify(laterPage)}`);
  await daysPage.close();
  await checkOpeningProgress(browser, dayFiles.slice(0, 30));
  await checkZoneChangedWhileConverting(browser, fs.readFileSync(pcx5, 'latin1').split('\r\n').slice(0, 11).join('\r\n'));

  // The page as a map tool: the map in front, the trip list beside it, trips and map linked; in English, and in
  // Japanese on a page of its own.
  await checkLayout({ opened: await browser.newPage(), words: en, siteDir, buildDir, outDir, gpxtrackPath, sample, check });
  const layoutContext = await browser.createBrowserContext();
  const layoutJa = await layoutContext.newPage();
  await inJapanese(layoutJa);
  await checkLayout({ opened: layoutJa, words: ja, suffix: '-ja', siteDir, buildDir, outDir, gpxtrackPath, sample, check });
  await layoutContext.close();

  // The trip list as a drive diary: the planted stops among the trips, the months' totals, the stops on the map;
  // in English, and in Japanese.
  const diaryFiles = { browser, siteDir, buildDir, webDir, outDir, gpxtrackPath, check };
  await checkDiary({ ...diaryFiles, words: en });
  await checkDiary({ ...diaryFiles, words: ja, prepare: inJapanese });

  // Names from the files are text on the map: a track text named like HTML draws no element and runs nothing.
  const hostile = path.join(outDir, 'hostile');
  fs.rmSync(hostile, { recursive: true, force: true });
  fs.mkdirSync(hostile);
  const hostileFile = path.join(hostile, '<img src=x onerror="window.injected=1">.txt');
  fs.copyFileSync(trackText, hostileFile);
  const hostilePage = await browser.newPage();
  await hostilePage.goto(pathToFileURL(path.join(siteDir, 'index.html')).href);
  await (await hostilePage.$('#file-input')).uploadFile(hostileFile);
  await hostilePage.waitForFunction(() => window.trackPage.settled(1), { timeout: 120000 });
  const tooltips = await hostilePage.evaluate(() => window.trackPage.tooltips());
  check(tooltips.some((tip) => tip.text === path.basename(hostileFile)) && tooltips.every((tip) => tip.elements === 0) &&
    !(await hostilePage.evaluate(() => window.injected)), `a file named like HTML on the map: ${JSON.stringify(tooltips)}`);
  await hostilePage.close();
  // A file named like a spreadsheet's formula: the trip table's CSV is the program's, its name marked as text,
  // and the page's own table shows the name itself.
  const formulaFile = path.join(outDir, '=1+2.txt');
  fs.copyFileSync(trackText, formulaFile);
  const formulaPage = await browser.newPage();
  await formulaPage.goto(pathToFileURL(path.join(siteDir, 'index.html')).href);
  await setZone(formulaPage, KIND);
  await (await formulaPage.$('#file-input')).uploadFile(formulaFile);
  await formulaPage.waitForFunction(() => window.trackPage.settled(1) && window.trackPage.tripRowCount() > 0,
    { timeout: 120000 });
  const formulaTable = Buffer.from(await formulaPage.evaluate(() => window.trackPage.tripTableCsv()), 'base64');
  const formulaCli = cli('gpxtrack', ['--summary', formulaFile]).out;
  const formulaShown = await formulaPage.$$eval('#trips tbody tr button.trip', (buttons) => buttons.map((b) => b.textContent));
  check(formulaTable.equals(formulaCli) && formulaCli.includes("\r\n'=1+2.txt,'=1+2.txt,") &&
    JSON.stringify(formulaShown) === JSON.stringify(['=1+2.txt']),
  `a file named like a formula in the trip table: ${JSON.stringify(formulaShown)}\n${formulaTable.toString('utf8')}`);
  await formulaPage.close();

  // Photos: small JPEGs made here whose DateTimeOriginal puts them inside a segment, near a fix in a gap, far
  // into a gap, before the first fix, on a day without a track, with their own zone, and from a camera 95 s slow.
  // Each place is what exiftool -geotag gives a copy with the same GPX, zone and offset (inside segments), or
  // the nearest fix (in gaps); the sidecars and the CSV, read back by exiftool, give the same tags.
  const photoDir = path.join(outDir, 'photos');
  fs.rmSync(photoDir, { recursive: true, force: true });
  fs.mkdirSync(photoDir);
  const gpxText = cli('gpxtrack', [sample]).out.toString('utf8');
  const fixSegments = gpxText.split('<trkseg>').slice(1).map((segment) => [...segment.matchAll(
    /<trkpt lat="([-0-9.]+)" lon="([-0-9.]+)"><time>([^<]+)<\/time>/g)]
    .map((m) => ({ lat: Number(m[1]), lon: Number(m[2]), ms: Date.parse(m[3]) })));
  const fixes = fixSegments.flat().sort((a, b) => a.ms - b.ms);
  const jstText = (ms) => new Date(ms + 9 * 3600000).toISOString().replace('T', ' ').replace(/-/g, ':').slice(0, 19);
  // The longest gap between segments, and a moving fix inside a segment.
  const ends = fixSegments.map((segment) => [segment[0], segment[segment.length - 1]]).sort((a, b) => a[0].ms - b[0].ms);
  // The longest gap within a day (in JST), for a photo in a gap is a photo of that day.
  let gap = null;
  for (let i = 1; i < ends.length; i++) {
    const span = ends[i][0].ms - ends[i - 1][1].ms;
    const sameDay = jstText(ends[i][0].ms).slice(0, 10) === jstText(ends[i - 1][1].ms).slice(0, 10);
    if (sameDay && (!gap || span > gap.span)) gap = { span, last: ends[i - 1][1], next: ends[i][0] };
  }
  check(gap.span > 180000, `the sample's longest gap within a day is ${gap.span} ms`);
  const moving = fixSegments.find((segment) => segment.length > 20);
  const inside = moving[10];
  const makePhoto = (name, dateTime, extra = [], folder = photoDir) => {
    const file = path.join(folder, name);
    spawnSync('/usr/bin/convert', ['-size', '16x16', 'xc:gray', file]);
    spawnSync('exiftool', ['-q', '-overwrite_original', `-DateTimeOriginal=${dateTime}`, ...extra, file]);
    return file;
  };
  const accurate = [
    { name: 'inside.jpg', time: inside.ms + 500, sub: '5' },
    { name: 'near_gap.jpg', time: gap.last.ms + 30000, near: gap.last },
    { name: 'in_gap.jpg', time: gap.last.ms + gap.span / 2, reason: /^in a gap of \d+ min$/ },
    { name: 'early.jpg', time: fixes[0].ms - 600000, reason: /^10 min before the first fix$/ },
    { name: 'no_track.jpg', time: fixes[0].ms + 5 * 86400000, reason: /^no track that day$/ },
    { name: 'own_zone.jpg', time: moving[12].ms, zone: '+00:00' },
  ];
  for (const photo of accurate) {
    const shown = photo.zone ? new Date(photo.time).toISOString().replace('T', ' ').replace(/-/g, ':').slice(0, 19)
      : jstText(photo.time);
    photo.file = makePhoto(photo.name, shown, [...(photo.sub ? [`-SubSecTimeOriginal=${photo.sub}`] : []),
      ...(photo.zone ? [`-OffsetTimeOriginal=${photo.zone}`] : [])]);
  }
  const originals = new Map(accurate.map((photo) => [photo.file, fs.readFileSync(photo.file)]));
  const gpxFile = path.join(photoDir, 'track.gpx');
  fs.writeFileSync(gpxFile, gpxText);
  // ExifTool's place for a copy of the photo: its time with its fraction, read in the zone (none for a photo that
  // says its own), set right by -geosync.
  const exiftoolPlace = (file, zone, geosync = 0, tag = 'SubSecDateTimeOriginal') => {
    const copy = path.join(photoDir, `copy_${path.basename(file)}`);
    fs.copyFileSync(file, copy);
    spawnSync('exiftool', ['-q', '-overwrite_original', '-api', 'GeoMaxIntSecs=10', '-api', 'GeoMaxExtSecs=60',
      `-geosync=${geosync}`, '-geotag', gpxFile, `-geotime<\${${tag}}${zone}`, copy]);
    const [read] = JSON.parse(spawnSync('exiftool', ['-j', '-n', '-GPSLatitude', '-GPSLongitude', copy]).stdout);
    return read.GPSLatitude === undefined ? null : { latitude: read.GPSLatitude, longitude: read.GPSLongitude };
  };
  const photoPage = await browser.newPage();
  const photoRequests = await requestsLeaving(photoPage);
  photoPage.on('pageerror', (error) => check(false, `script error in the page: ${error.stack || error.message}`));
  await photoPage.goto(pathToFileURL(path.join(siteDir, 'index.html')).href);
  await photoPage.locator('::-p-aria(Outline of land and sea)').click();
  photoRequests.length = 0;
  await (await photoPage.$('#file-input')).uploadFile(sample);
  await photoPage.waitForFunction(() => window.trackPage.settled(1), { timeout: 120000 });
  const placed = async () => {
    await photoPage.waitForFunction((count) => window.trackPage.photos().length === count &&
      window.trackPage.photos().every((photo) => photo.place || photo.error), { timeout: 60000 }, accurate.length);
    return photoPage.evaluate(() => window.trackPage.photos());
  };
  await (await photoPage.$('#photo-input')).uploadFile(...accurate.map((photo) => photo.file));
  const shownPhotos = await placed();
  check(JSON.stringify(await disabledButtons(photoPage, ['Download the XMP sidecars', 'Download the CSV for ExifTool'])) ===
    '[false,false]', 'with photos placed their downloads are not offered');
  for (const photo of accurate) {
    const got = shownPhotos.find((shown) => shown.name === photo.name);
    if (photo.reason) {
      check(got?.place?.reason && photo.reason.test(got.place.reason), `${photo.name}: ${JSON.stringify(got?.place)}`);
      continue;
    }
    const expected = photo.near ? { latitude: photo.near.lat, longitude: photo.near.lon }
      : exiftoolPlace(photo.file, photo.zone ? '' : '+09:00');
    check(expected && got?.place && !got.place.reason && Math.abs(got.place.latitude - expected.latitude) <= 1e-7 &&
      Math.abs(got.place.longitude - expected.longitude) <= 1e-7,
    `${photo.name}: the page ${JSON.stringify(got?.place)}, expected ${JSON.stringify(expected)}`);
  }
  // The sidecars and the CSV, read back by ExifTool.
  const tagged = accurate.filter((photo) => !photo.reason);
  const sidecars = fflate.unzipSync(new Uint8Array(Buffer.from(await photoPage.evaluate(() => window.trackPage.sidecarsZip()),
    'base64')));
  check(JSON.stringify(Object.keys(sidecars).sort()) === JSON.stringify(tagged.map((p) => p.name.replace('.jpg', '.xmp')).sort()),
    `the sidecars: ${Object.keys(sidecars)}`);
  const csvFile = path.join(photoDir, 'photos.csv');
  fs.writeFileSync(csvFile, Buffer.from(await photoPage.evaluate(() => window.trackPage.exiftoolCsv()), 'base64'));
  const taggedDir = path.join(photoDir, 'tagged');
  spawnSync('exiftool', ['-q', `-csv=${csvFile}`, '-o', `${taggedDir}/`, ...tagged.map((p) => p.name)], { cwd: photoDir });
  for (const photo of tagged) {
    const got = shownPhotos.find((shown) => shown.name === photo.name).place;
    const xmpFile = path.join(photoDir, photo.name.replace('.jpg', '.xmp'));
    fs.writeFileSync(xmpFile, sidecars[path.basename(xmpFile)]);
    for (const [what, file] of [['sidecar', xmpFile], ['CSV', path.join(taggedDir, photo.name)]]) {
      const [read] = JSON.parse(spawnSync('exiftool', ['-j', '-n', '-GPSLatitude', '-GPSLongitude', '-GPSMapDatum',
        file]).stdout || '[{}]');
      check(Math.abs(read.GPSLatitude - got.latitude) <= 1e-7 && Math.abs(read.GPSLongitude - got.longitude) <= 1e-7 &&
        read.GPSMapDatum === 'WGS-84', `${photo.name}'s ${what} reads back as ${JSON.stringify(read)}`);
    }
  }
  // A camera 95 s slow: "Find the offset" on one of its photos, then a click where it was taken, gives -95 s back.
  const slow = [moving[15], moving[18]].map((fix, i) => ({ name: `slow_${i}.jpg`, fix,
    file: makePhoto(`slow_${i}.jpg`, jstText(fix.ms - 95000)) }));
  for (const photo of slow) originals.set(photo.file, fs.readFileSync(photo.file));
  await (await photoPage.$('#photo-input')).uploadFile(...slow.map((photo) => photo.file));
  await photoPage.waitForFunction(() => window.trackPage.photos().length === 8 &&
    window.trackPage.photos().every((photo) => photo.place || photo.error), { timeout: 60000 });
  await openSection(photoPage, 'Photos');
  const findButtons = await offsetButtons(photoPage);
  await findButtons[accurate.length].focus();
  await photoPage.keyboard.press('Enter');
  const where = await photoPage.evaluate((lat, lon) => window.trackPage.showPlace(lat, lon), slow[0].fix.lat, slow[0].fix.lon);
  await photoPage.mouse.click(where.x, where.y);
  await photoPage.waitForFunction(() => /clock offset of .* is/.test(document.getElementById('photo-status').textContent),
    { timeout: 60000 });
  // Every photo here is of one camera, which names none: its offset field, by its name.
  const unknownOffset = `input[aria-label=${JSON.stringify(en.cameraOffsetOf(en.unknownCamera))}]`;
  const offset = Number(await photoPage.$eval(unknownOffset, (input) => input.value));
  check(Math.abs(offset + 95) <= 1, `the offset found from a slow camera's photo: ${offset} s`);
  const slowShown = await photoPage.evaluate(() => window.trackPage.photos());
  for (const photo of slow) {
    const got = slowShown.find((shown) => shown.name === photo.name).place;
    const expected = exiftoolPlace(photo.file, '+09:00', -offset, 'DateTimeOriginal');
    check(expected && got && !got.reason && Math.abs(got.latitude - expected.latitude) <= 1e-7 &&
      Math.abs(got.longitude - expected.longitude) <= 1e-7,
    `${photo.name} from the slow camera: the page ${JSON.stringify(got)}, exiftool ${JSON.stringify(expected)}`);
  }
  // The same by keyboard alone: "Find the offset" on the other slow photo, the map moved to its place, Enter.
  await photoPage.$eval(unknownOffset, (input) => { input.value = '0'; input.dispatchEvent(new Event('change')); });
  await photoPage.waitForFunction(() => /^\d+ of 8 photos placed/.test(document.getElementById('photo-status').textContent));
  await (await offsetButtons(photoPage))[accurate.length + 1].focus();
  await photoPage.keyboard.press('Enter');
  await photoPage.evaluate((lat, lon) => window.trackPage.showPlace(lat, lon), slow[1].fix.lat, slow[1].fix.lon);
  await photoPage.keyboard.press('Enter');
  await photoPage.waitForFunction((field) => /is -?\d/.test(document.getElementById('photo-status').textContent) &&
    document.querySelector(field).value !== '0', { timeout: 60000 }, unknownOffset);
  const keyedOffset = Number(await photoPage.$eval(unknownOffset, (input) => input.value));
  check(Math.abs(keyedOffset + 95) <= 1, `the offset found by keyboard: ${keyedOffset} s`);
  // darktable's names for the sidecars, chosen by keyboard.
  await photoPage.focus('#sidecar-plain');
  await photoPage.keyboard.press('ArrowRight');
  const darktable = fflate.unzipSync(new Uint8Array(Buffer.from(await photoPage.evaluate(() => window.trackPage.sidecarsZip()),
    'base64')));
  check(Object.keys(darktable).length > 0 && Object.keys(darktable).every((name) => name.endsWith('.jpg.xmp')),
    `the sidecars by darktable's names: ${Object.keys(darktable)}`);
  for (const [file, bytes] of originals) check(fs.readFileSync(file).equals(bytes), `${path.basename(file)} was changed`);
  check(photoRequests.length === 0, `with photos the page asked for ${photoRequests.slice(0, 3).join(', ')}`);
  await photoPage.addScriptTag({ path: path.join(webDir, 'node_modules', 'axe-core', 'axe.min.js') });
  const photoViolations = await photoPage.evaluate(async () => {
    for (const card of document.querySelectorAll('.result')) card.style.contentVisibility = 'visible';
    const results = await window.axe.run(document);
    return results.violations.filter((v) => v.impact === 'serious' || v.impact === 'critical')
      .map((v) => `${v.impact} ${v.id}: ${v.help} (${v.nodes.length} elements)`);
  });
  check(photoViolations.length === 0, `accessibility with photos: ${photoViolations.join('; ')}`);
  await photoPage.close();

  // Photos of a phone, a fast camera and a drifting one on the same drives; two photos of one name in two folders.
  await checkCameras({ browser, siteDir, outDir, sample, gpxText, fixSegments, fflate, words: en, check });

  // The page on a phone and to a screen reader, with the sample, a folder of day logs and these photos open.
  // In English, and in Japanese (whose words are longer at a phone's width, and whose names are the screen reader's).
  const phoneFiles = { browser, siteDir, buildDir, webDir, outDir, sample, photos: accurate.map((photo) => photo.file), check };
  await checkPhone({ ...phoneFiles, words: en });
  await checkPhone({ ...phoneFiles, words: ja, prepare: inJapanese, screenshot: 'page-phone-ja.png' });

  // The README's ExifTool command, as the README gives it (with this build's gpxtrack), on photos from a camera
  // as slow as its -geosync says: two with sub-seconds and two with their own zone, one of each with both, all inside
  // segments; one near a fix in a gap, one far into a gap, one before the first fix. The page, with the same clock
  // offset and its default zone, places each where the command puts the copy, and leaves untagged what it leaves.
  const readme = fs.readFileSync(path.join(webDir, '..', 'README.md'), 'utf8');
  const readmeCommand = /^ {4}gpxtrack drive\.nyp > drive\.gpx\n {4}exiftool -geotag (?:.*\\\n)*.*$/m.exec(readme)?.[0];
  check(readmeCommand, 'the README gives no "gpxtrack drive.nyp > drive.gpx" and ExifTool command');
  const readmeSlowness = Number(/-geosync=([+-]?\d+)\s/.exec(readmeCommand ?? '')?.[1]);
  check(readmeSlowness > 0, `the README's command names no camera slowness: ${readmeCommand}`);
  const readmeDir = path.join(outDir, 'readme_geotag');
  fs.rmSync(readmeDir, { recursive: true, force: true });
  fs.mkdirSync(path.join(readmeDir, 'photos'), { recursive: true });
  fs.copyFileSync(sample, path.join(readmeDir, 'drive.nyp'));
  // Camera times: the true time less the slowness, written in the photo's zone, whole seconds in DateTimeOriginal.
  const cameraText = (ms, zoneMinutes) => new Date(ms + zoneMinutes * 60000).toISOString().replace('T', ' ')
    .replace(/-/g, ':').slice(0, 19);
  const readmePhotos = [
    { name: 'sub_seconds.jpg', time: moving[10].ms + 750, sub: '75' },
    { name: 'own_zone.jpg', time: moving[12].ms, zone: '+02:00', zoneMinutes: 120 },
    { name: 'own_zone_sub_seconds.jpg', time: moving[14].ms + 250, sub: '25', zone: '-05:00', zoneMinutes: -300 },
    { name: 'sub_seconds_again.jpg', time: moving[16].ms + 400, sub: '4' },
    { name: 'near_gap.jpg', time: gap.last.ms + 30000 },
    { name: 'in_gap.jpg', time: gap.last.ms + gap.span / 2, untagged: true },
    { name: 'early.jpg', time: fixes[0].ms - 600000, untagged: true },
  ];
  for (const photo of readmePhotos) {
    const camera = photo.time - readmeSlowness * 1000;
    const whole = camera - (camera % 1000);
    photo.file = makePhoto(photo.name, cameraText(whole, photo.zoneMinutes ?? 9 * 60),
      [...(photo.sub ? [`-SubSecTimeOriginal=${photo.sub}`] : []), ...(photo.zone ? [`-OffsetTimeOriginal=${photo.zone}`] : [])],
      path.join(readmeDir, 'photos'));
  }
  const gpxtrackDir = path.dirname(gpxtrackPath);
  const readmeRun = spawnSync('bash', ['-e', '-c', readmeCommand ?? 'false'], { cwd: readmeDir,
    env: { ...process.env, PATH: `${gpxtrackDir}:${process.env.PATH}` } });
  check(readmeRun.status === 0, `the README's command: ${readmeRun.stderr}`);
  const readmePage = await browser.newPage();
  readmePage.on('pageerror', (error) => check(false, `script error in the page: ${error.stack || error.message}`));
  await readmePage.goto(pathToFileURL(path.join(siteDir, 'index.html')).href);
  await (await readmePage.$('#file-input')).uploadFile(sample);
  await readmePage.waitForFunction(() => window.trackPage.settled(1), { timeout: 120000 });
  // The camera's offset is its own: its field comes with its photos.
  await (await readmePage.$('#photo-input')).uploadFile(...readmePhotos.map((photo) => photo.file));
  await readmePage.waitForFunction((count) => window.trackPage.photos().length === count &&
    window.trackPage.photos().every((photo) => photo.place || photo.error), { timeout: 60000 }, readmePhotos.length);
  await readmePage.$eval(`input[aria-label=${JSON.stringify(en.cameraOffsetOf(en.unknownCamera))}]`, (input, offset) => {
    input.value = String(offset);
    input.dispatchEvent(new Event('change'));
  }, -readmeSlowness);
  await readmePage.waitForFunction((offset) => window.trackPage.photos().every((photo) => photo.error || photo.offset === offset),
    { timeout: 60000 }, -readmeSlowness);
  const readmeShown = await readmePage.evaluate(() => window.trackPage.photos());
  for (const photo of readmePhotos) {
    const got = readmeShown.find((shown) => shown.name === photo.name)?.place;
    const copy = path.join(readmeDir, 'tagged', photo.name);
    const [read] = fs.existsSync(copy)
      ? JSON.parse(spawnSync('exiftool', ['-j', '-n', '-GPSLatitude', '-GPSLongitude', copy]).stdout) : [{}];
    const same = photo.untagged ? got?.reason && read.GPSLatitude === undefined
      : got && !got.reason && Math.abs(got.latitude - read.GPSLatitude) <= 1e-7 &&
        Math.abs(got.longitude - read.GPSLongitude) <= 1e-7;
    check(same, `${photo.name} by the README's command: the page ${JSON.stringify(got)}, exiftool ${JSON.stringify(read)}`);
  }
  await readmePage.close();

  // Accessibility: axe-core on the page with its results.
  await page.addScriptTag({ path: path.join(webDir, 'node_modules', 'axe-core', 'axe.min.js') });
  const violations = await page.evaluate(async () => {
    // Cards out of view are not rendered until scrolled to (content-visibility), and axe cannot take the colours
    // of what is not rendered: they are rendered for it, as they are for a user who scrolls to them.
    for (const card of document.querySelectorAll('.result')) card.style.contentVisibility = 'visible';
    const results = await window.axe.run(document);
    return results.violations.filter((v) => v.impact === 'serious' || v.impact === 'critical')
      .map((v) => `${v.impact} ${v.id}: ${v.help} (${v.nodes.length} elements)`);
  });
  check(violations.length === 0, `accessibility: ${violations.join('; ')}`);

  // The chosen trip's speed against the clock, in both languages.
  await checkSpeedChart({ browser, siteDir, outDir, webDir, sample, gpxtrackPath, en, ja, check, inJapanese });
  await mapBackgroundChecks(browser);
  await checkJapanese(browser);
  // The zone's choice, on pages of their own that remember nothing yet and whose choices others do not see.
  const zoneContext = await browser.createBrowserContext();
  const zonePage = await zoneContext.newPage();
  zonePage.on('pageerror', (error) => check(false, `script error in the page: ${error.stack || error.message}`));
  await zonePage.goto(pathToFileURL(path.join(siteDir, 'index.html')).href);
  await checkZoneChoice(zonePage);
  await checkOtherOffset(zonePage);
  await checkReadAgain(zonePage);
  await checkStopsInZones(zonePage);
  await checkFocusRings(zonePage);
  await zoneContext.close();

} finally {
  await browser.close();
}
if (failures > 0) {
  console.log(`${failures} checks failed`);
  process.exit(1);
}
console.log('page checks passed');
