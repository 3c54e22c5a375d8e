// The page as a map tool, for page_test.mjs: the first screen says what the
// page does and offers its files' choice; the map fills the window beside a
// list of trips sorted by their start, grouped by day, each in its line's
// colour; a trip chosen by keyboard or by a click on its line is drawn above
// the others dimmed, shown whole, its figures beside; Escape clears; a line
// under the pointer says its time and speed; the days chosen hide the other
// trips' lines and leave their rows out of the trip table's download; a scale
// bar. Screenshots at a desktop's and a phone's size. Each check finds the
// page's controls and words by `words`, the page's own table of the language
// the page is shown in, so that one pass runs in English and one in Japanese.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

// A CSV line's fields, quoted ones as their text.
function fieldsOf(line) {
  const fields = [];
  let field = '';
  let quoted = false;
  for (let i = 0; i < line.length; i++) {
    const c = line[i];
    if (quoted && c === '"' && line[i + 1] === '"') { field += '"'; i++; } else if (c === '"') quoted = !quoted;
    else if (c === ',' && !quoted) { fields.push(field); field = ''; } else field += c;
  }
  fields.push(field);
  return fields;
}

// gpxtrack --summary's lines and its rows by the header's names.
export function summaryOf(bytes) {
  const lines = bytes.toString('utf8').replace('\uFEFF', '').split('\r\n').filter((line) => line !== '');
  const names = fieldsOf(lines[0]);
  return { header: lines[0], lines: lines.slice(1),
    rows: lines.slice(1).map((line) => Object.fromEntries(fieldsOf(line).map((value, i) => [names[i], value]))) };
}

// The summary's bytes less the rows of trips that start outside the days (JST), as the page's download holds them.
export function summaryInDays(bytes, from, to) {
  const { header, lines, rows } = summaryOf(bytes);
  const kept = lines.filter((line, i) => {
    const day = rows[i].start_jst.substring(0, 10);
    return day >= from && day <= to;
  });
  return Buffer.from(`\uFEFF${[header, ...kept].map((line) => `${line}\r\n`).join('')}`, 'utf8');
}

// What the map's SVG draws of each trip: its tag, stroke, opacity, and whether it is drawn last of the lines.
const linesDrawn = (page) => page.$$eval('path.track-line', (paths) => paths.map((p) => ({
  tag: [...p.classList].find((name) => name.startsWith('trip-'))?.substring('trip-'.length),
  stroke: p.getAttribute('stroke'), opacity: Number(p.getAttribute('stroke-opacity') ?? 1),
  last: [...p.parentNode.querySelectorAll('path.track-line')].at(-1) === p })));

// The trip list as shown: its days, and each trip's tag, swatch colour (as #rrggbb), name and whether it is chosen.
const tripList = (page) => page.$$eval('#trip-list .trip-day', (days) => days.map((day) => ({
  day: day.querySelector('h3').textContent,
  trips: [...day.querySelectorAll('button.trip-item')].map((button) => {
    const [r, g, b] = getComputedStyle(button.querySelector('.swatch')).backgroundColor.match(/\d+/g).map(Number);
    return { tag: button.dataset.trip, name: button.querySelector('.trip-name').textContent,
      swatch: `#${[r, g, b].map((n) => n.toString(16).padStart(2, '0')).join('')}`,
      pressed: button.getAttribute('aria-pressed') === 'true' };
  }) })));

// A point on a trip's line in the window, at a share of its length, and what the window has on top there.
const pointOnLine = (page, tag, share) => page.$eval(`path.trip-${tag}`, (line, at) => {
  const point = line.getPointAtLength(line.getTotalLength() * at);
  const screen = point.matrixTransform(line.getScreenCTM());
  const top = document.elementFromPoint(screen.x, screen.y);
  return { x: screen.x, y: screen.y, top: top && top.classList.contains('track-line')
    ? [...top.classList].find((name) => name.startsWith('trip-')).substring('trip-'.length) : null };
}, share);

async function firstScreen(page, check, words) {
  const seen = await page.evaluate((w) => {
    const inView = (node) => {
      const box = node.getBoundingClientRect();
      return box.width > 0 && box.top >= 0 && box.bottom <= innerHeight && box.left >= 0 && box.right <= innerWidth;
    };
    const sentence = [...document.querySelectorAll('header p')].find((p) => p.textContent.trim() === w.lede);
    const choose = [...document.querySelectorAll('label')].find((label) => label.textContent.trim() === w.chooseFiles);
    const folder = [...document.querySelectorAll('label')].find((label) => label.textContent.trim() === w.chooseFolder);
    return { sentence: Boolean(sentence) && inView(sentence),
      choose: Boolean(choose) && inView(choose) && inView(document.getElementById(choose.htmlFor)),
      folder: Boolean(folder) && inView(folder) };
  }, { lede: words.lede, chooseFiles: words.chooseFiles, chooseFolder: words.chooseFolder });
  check(seen.sentence, `the first screen's sentence of what the page does is not in view: "${words.lede}"`);
  check(seen.choose && seen.folder, `the first screen's choice of files (and drop) and folder: ${JSON.stringify(seen)}`);
}

async function mapFillsWindow(page, check, words) {
  const share = await page.evaluate((name) => {
    const map = [...document.querySelectorAll('[role="region"]')].find((node) => node.getAttribute('aria-label') === name)
      .getBoundingClientRect();
    return (Math.min(map.right, innerWidth) - Math.max(map.left, 0)) * (Math.min(map.bottom, innerHeight) -
      Math.max(map.top, 0)) / (innerWidth * innerHeight);
  }, words.mapRegion);
  check(share >= 0.55, `the map takes ${(share * 100).toFixed(0)}% of a 1280×800 window`);
}

// Sorted by start, grouped by the day (JST) each starts, every trip once, each swatch its line's colour.
async function listMatchesMap(page, check, trips) {
  const listed = await tripList(page);
  const drawn = new Map((await linesDrawn(page)).map((line) => [line.tag, line]));
  const flat = listed.flatMap((day) => day.trips.map((trip) => ({ ...trip, day: day.day })));
  const expected = [...trips].sort((a, b) => (a.start_utc < b.start_utc ? -1 : a.start_utc > b.start_utc ? 1 : 0));
  check(JSON.stringify(flat.map((trip) => trip.tag)) === JSON.stringify(expected.map((trip) => trip.tag)),
    `the trip list's order: ${flat.map((trip) => trip.name)}, by start ${expected.map((trip) => trip.name)}`);
  check(listed.every((day, i) => i === 0 || listed[i - 1].day < day.day) &&
    // The day as the page writes dates, "1998/03/26".
    flat.every((trip) => trips.find((t) => t.tag === trip.tag)?.start_jst.startsWith(trip.day.replaceAll('/', '-'))),
  `the trip list's days: ${listed.map((day) => `${day.day}: ${day.trips.length}`)}`);
  check(flat.length > 0 && flat.every((trip) => drawn.get(trip.tag)?.stroke === trip.swatch) &&
    new Set(flat.map((trip) => trip.swatch)).size === flat.length,
  `each trip's swatch its line's colour, no two alike: ${flat.map((t) => `${t.swatch}/${drawn.get(t.tag)?.stroke}`)}`);
}

async function chosenShows(page, check, trip, how, words) {
  const drawn = await linesDrawn(page);
  const chosen = drawn.find((line) => line.tag === trip.tag);
  check(chosen && chosen.opacity === 1 && chosen.last && drawn.every((line) => line === chosen || line.opacity <= 0.3),
    `${how}: the chosen line on top, the others dimmed: ${JSON.stringify(drawn)}`);
  const view = await page.evaluate(() => window.trackPage.mapView());
  const { south, north, west, east } = trip.bounds;
  check(view.south <= south && view.north >= north && view.west <= west && view.east >= east &&
    (view.north - view.south) <= 3 * Math.max(north - south, 1e-4) + 1e-9 &&
    (view.east - view.west) <= 3 * Math.max(east - west, 1e-4) + 1e-9,
  `${how}: the map ${JSON.stringify(view)} shows the trip ${JSON.stringify(trip.bounds)} whole and close`);
  const details = await page.$eval('#trip-details', (box) => ({ hidden: box.hidden, text: box.textContent,
    downloads: [...box.querySelectorAll('button')].map((button) => button.textContent) }));
  // The summary's times as the page writes them: "1998/03/26 14:40:30 JST", "1998/03/26 05:40:30 UTC" (日本時間 in Japanese).
  const shown = (stamp) => stamp.replace('T', ' ').replace(/(Z|[+-]\d\d:\d\d)$/, '').replaceAll('-', '/');
  check(!details.hidden && details.text.includes(trip.name) && details.text.includes(`${shown(trip.start_jst)} ${words.jst}`) &&
    details.text.includes(`${shown(trip.end_utc)} ${words.utc}`) && details.text.includes(`${trip.distance_km} ${words.km}`) &&
    details.text.includes(trip.driving_time) && details.text.includes(`${trip.max_kmh} ${words.kmh}`) &&
    details.downloads.includes(words.download('GPX')), `${how}: the trip's details: ${JSON.stringify(details)}`);
  const pressed = (await tripList(page)).flatMap((day) => day.trips).filter((t) => t.pressed).map((t) => t.tag);
  check(JSON.stringify(pressed) === JSON.stringify([trip.tag]), `${how}: the list's chosen trips ${pressed}`);
}

async function choosing(page, check, trips, words) {
  // By keyboard: to the first trip of the list, the arrow down to the second (past the stops between, which are
  // lines of the diary too), Enter.
  const [first, second] = (await tripList(page)).flatMap((day) => day.trips);
  const trip = trips.find((t) => t.tag === second?.tag);
  if (!trip) {
    check(false, 'no trip list to choose a trip from');
    return;
  }
  await page.focus(`#trip-list button[data-trip="${first.tag}"]`);
  for (let lines = 0; lines < 20; lines++) {
    await page.keyboard.press('ArrowDown');
    if (await page.evaluate((tag) => document.activeElement?.dataset.trip === tag, second.tag)) break;
  }
  await page.keyboard.press('Enter');
  await chosenShows(page, check, trip, 'a trip chosen by keyboard', words);
  await page.keyboard.press('Escape');
  const cleared = await linesDrawn(page);
  check(cleared.every((line) => line.opacity === 1) && await page.$eval('#trip-details', (box) => box.hidden) &&
    (await tripList(page)).flatMap((day) => day.trips).every((t) => !t.pressed),
  `Escape clears the choice: ${JSON.stringify(cleared)}`);
  // A click on a line chooses the trip drawn on top there.
  for (const candidate of trips) {
    const point = await pointOnLine(page, candidate.tag, 0.37);
    if (point.top === null) continue;
    await page.mouse.click(point.x, point.y);
    await chosenShows(page, check, trips.find((t) => t.tag === point.top), 'a trip chosen by a click on its line', words);
    // Its line under the pointer: the nearest point's time and speed (where no stop's mark lies over it).
    let over = await pointOnLine(page, point.top, 0.5);
    for (const share of [0.3, 0.7, 0.2, 0.8]) if (over.top !== point.top) over = await pointOnLine(page, point.top, share);
    await page.mouse.move(over.x, over.y);
    await page.mouse.move(over.x + 1, over.y);
    const tip = await page.$eval('.leaflet-tooltip', (node) => node.textContent).catch(() => '');
    const stamp = (zone, date) => new RegExp(`${date}\\d\\d:\\d\\d:\\d\\d ${zone}`);
    check(stamp(words.jst, '\\d{4}/\\d\\d/\\d\\d ').test(tip) && stamp(words.utc, '').test(tip) && new RegExp(`\\d+\\.\\d ${words.kmh}`).test(tip),
      `the line under the pointer says its time and speed: "${tip}"`);
    await page.keyboard.press('Escape');
    return;
  }
  check(false, 'no trip\'s line is on top anywhere on the map');
}

async function datesChosen(page, check, trips, summaryBytes) {
  const day = [...new Set(trips.map((trip) => trip.start_jst.substring(0, 10)))].sort()[1];
  const [year, month, date] = day.split('-');
  // Typed, as a user types into the date fields.
  for (const id of ['#trips-from', '#trips-to']) {
    await page.focus(id);
    await page.keyboard.type(`${month}${date}${year}`);
  }
  await page.keyboard.press('Tab');
  const inside = trips.filter((trip) => trip.start_jst.startsWith(day)).map((trip) => trip.tag).sort();
  const drawn = (await linesDrawn(page)).map((line) => line.tag).sort();
  const listed = (await tripList(page)).flatMap((shown) => shown.trips.map((trip) => trip.tag)).sort();
  check(inside.length > 0 && inside.length < trips.length && JSON.stringify(drawn) === JSON.stringify(inside) &&
    JSON.stringify(listed) === JSON.stringify(inside), `the trips of ${day}: lines ${drawn}, list ${listed}, ${inside}`);
  const table = Buffer.from(await page.evaluate(() => window.trackPage.tripTableCsv()), 'base64');
  check(table.equals(summaryInDays(summaryBytes, day, day)), `the trip table's download on ${day}:\n${table}`);
  for (const id of ['#trips-from', '#trips-to']) await page.$eval(id, (input) => { input.value = ''; input.dispatchEvent(new Event('change')); });
}

// The checks in the language of `words` (en.js's or ja.js's), on `opened`, a page not yet loaded: English in the
// test's browser, whose language is English; Japanese in a context of its own that has chosen it (the switch's
// choice, remembered). The screenshots' names end in `suffix`.
export async function checkLayout({ opened, words, suffix = '', siteDir, buildDir, outDir, gpxtrackPath, sample, check }) {
  const page = opened;
  await page.setViewport({ width: 1280, height: 800 });
  page.on('pageerror', (error) => check(false, `script error in the page: ${error.message}`));
  await page.goto(pathToFileURL(path.join(siteDir, 'index.html')).href);
  await firstScreen(page, check, words);
  const days = path.join(outDir, 'layout_days');
  fs.rmSync(days, { recursive: true, force: true });
  spawnSync(path.join(buildDir, 'tests', 'fixtures', 'make_drive_logs'), ['--days', '3', days]);
  const count = 1 + fs.readdirSync(days).length;
  const input = async (name) => {
    const label = await page.$(`label::-p-text(${JSON.stringify(name)})`);
    if (!label) throw new Error(`no file chooser labelled "${name}"`);
    return label.evaluateHandle((node) => node.control);
  };
  await (await input(words.chooseFiles)).uploadFile(sample);
  await page.waitForFunction(() => window.trackPage.settled(1), { timeout: 120000 });
  await (await input(words.chooseFolder)).uploadFile(days);
  await page.waitForFunction((wanted) => {
    for (let id = 1; id <= wanted; id++) if (!window.trackPage.settled(id)) return false;
    return window.trackPage.nextId() === wanted + 1;
  }, { timeout: 120000 }, count);
  // Each file's trips, by gpxtrack --summary, with the bounds of its GPX's points.
  const trips = [];
  const files = [];
  for (let id = 1; id <= count; id++) {
    const shown = await page.evaluate((i) => window.trackPage.entry(i), id);
    const file = id === 1 ? sample : path.join(path.dirname(days), shown.path);
    files.push(file);
    const gpx = Buffer.from((await page.evaluate((i) => window.trackPage.output(i, 'gpxtrack'), id)).base64, 'base64')
      .toString('utf8').split('<trk>').slice(1);
    summaryOf(spawnSync(gpxtrackPath, ['--summary', file]).stdout).rows.forEach((row, track) => {
      const points = [...gpx[track].matchAll(/<trkpt lat="([-0-9.]+)" lon="([-0-9.]+)"/g)].map((m) => [Number(m[1]), Number(m[2])]);
      const lats = points.map((p) => p[0]);
      const lons = points.map((p) => p[1]);
      trips.push({ ...row, tag: `${id}-${track}`, bounds: { south: Math.min(...lats), north: Math.max(...lats),
        west: Math.min(...lons), east: Math.max(...lons) } });
    });
  }
  // The list is drawn after the trip table, which the page asks the worker for once the files are read.
  await page.waitForFunction((wanted) => document.querySelectorAll('#trip-list button.trip-item').length === wanted,
    { timeout: 60000 }, trips.length).catch(() => null);
  await mapFillsWindow(page, check, words);
  await listMatchesMap(page, check, trips);
  const scale = await page.$eval('.leaflet-control-scale', (node) => node.textContent).catch(() => '');
  check(/^\d+ (m|km)$/.test(scale.trim()), `the map's scale bar: "${scale}"`);
  await choosing(page, check, trips, words);
  await datesChosen(page, check, trips, spawnSync(gpxtrackPath, ['--summary', ...files]).stdout);
  // The screenshots, with a trip chosen: a desktop's window, and a phone's.
  await page.$eval(`#trip-list button[data-trip="${trips[1].tag}"]`, (button) => button.click()).catch(() => null);
  await page.mouse.move(0, 0);
  // The map is fitted to the trip when its move has ended, which the screenshot waits for.
  await page.waitForFunction((b) => {
    const view = window.trackPage.mapView();
    return view.south <= b.south && view.north >= b.north && view.west <= b.west && view.east >= b.east &&
      view.north - view.south <= 3 * Math.max(b.north - b.south, 1e-4);
  }, { timeout: 5000 }, trips[1].bounds).catch(() => null);
  await page.screenshot({ path: path.join(outDir, `layout${suffix}-1280x800.png`) });
  // A phone's window by its size alone: puppeteer opens the page again where isMobile changes.
  await page.setViewport({ width: 390, height: 844 });
  await page.evaluate(() => window.trackPage.fitChosen());
  await page.screenshot({ path: path.join(outDir, `layout${suffix}-390x844.png`) });
  console.log(`screenshots of the layout: ${path.join(outDir, `layout${suffix}-1280x800.png`)}, layout${suffix}-390x844.png`);
  await page.close();
}
