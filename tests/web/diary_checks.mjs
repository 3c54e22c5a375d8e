// The trip list as a drive diary, for page_test.mjs: the two days' logs with
// stops planted (make_drive_logs --stops) opened the later day first; the
// page must find exactly the planted stops that count, the night between the
// logs as one, its stops.csv the bytes of gpxtrack --stops of the two files
// in time order, each stop a line among its day's trips in time order, each
// month's totals the sums of its trips' figures, a stop chosen in the diary
// shown on the map and a stop's mark clicked chosen in the diary; axe-core
// finds no serious or critical fault with the stops shown; with UTC chosen
// the stops' lines are in UTC and the stops the same; the days chosen leave
// out the stops that begin outside them. In the language
// of `words`, the page's own table, by whose words the checks find things.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { summaryOf } from './layout_checks.mjs';

const JST_MS = 9 * 3600 * 1000;
const two = (n) => String(n).padStart(2, '0');
// A UTC time in seconds as the page writes JST: "2004/08/10 08:05".
function jst(seconds) {
  const moved = new Date(seconds * 1000 + JST_MS);
  return `${moved.getUTCFullYear()}/${two(moved.getUTCMonth() + 1)}/${two(moved.getUTCDate())} ` +
    `${two(moved.getUTCHours())}:${two(moved.getUTCMinutes())}`;
}
const clock = (seconds) => `${Math.floor(seconds / 3600)}:${two(Math.floor(seconds / 60) % 60)}:${two(seconds % 60)}`;

// A planted stop's line as the diary should say it, by the words' table.
function stopWords(words, stop) {
  const from = jst(stop.arrival);
  const to = jst(stop.departure);
  const minutes = Math.round((stop.departure - stop.arrival) / 60);
  const length = minutes < 60 ? words.stopMinutes(minutes) : words.stopHours(Math.floor(minutes / 60), minutes % 60);
  return { day: from.substring(0, 10),
    line: words.stopLine(from.substring(11), to.substring(0, 10) === from.substring(0, 10) ? to.substring(11) : to, length) };
}

// The diary as shown: its months' headings and totals (by the words' terms), and each day's lines in order.
const diaryShown = (page) => page.evaluate(() => ({
  months: [...document.querySelectorAll('#trip-list .trip-month')].map((month) => ({
    heading: month.querySelector('h3').textContent,
    figures: Object.fromEntries([...month.querySelectorAll('dt')].map((dt) => [dt.textContent, dt.nextElementSibling.textContent])),
  })),
  days: [...document.querySelectorAll('#trip-list .trip-day')].map((day) => ({
    day: day.querySelector('h3').textContent,
    lines: [...day.querySelectorAll('button.trip-item, button.stop-item')].map((button) => ({
      stop: button.classList.contains('stop-item'), text: button.textContent,
      clock: (button.querySelector('.trip-when, .stop-when').textContent.match(/\d\d:\d\d/) || [''])[0],
      pressed: button.getAttribute('aria-pressed') === 'true' })),
  })),
}));

// A stop's mark by its name, and where it is against the map.
const markOf = (page, label) => page.evaluate((name) => {
  const mark = [...document.querySelectorAll('.stop-mark')].find((node) => node.getAttribute('aria-label') === name);
  if (!mark) return null;
  const box = mark.getBoundingClientRect();
  const map = document.getElementById('map').getBoundingClientRect();
  const x = box.left + box.width / 2;
  const y = box.top + box.height / 2;
  return { role: mark.getAttribute('role'), chosen: mark.classList.contains('chosen'), x, y,
    inMap: x >= map.left && x <= map.right && y >= map.top && y <= map.bottom,
    top: document.elementFromPoint(x, y)?.closest('.stop-mark') === mark };
}, label);

// A photo in the middle of the first pause the record resumed from where it stopped, placed at the stop.
async function photoAtStop(page, { words, found, outDir, check, where }) {
  const stop = found.find((row) => row.kind === 'pause' && row.moved_m === '');
  if (!stop) {
    check(false, `no pause${where} to take a photo in`);
    return;
  }
  const middle = (Date.parse(stop.arrival_utc) + Date.parse(stop.departure_utc)) / 2;
  const file = path.join(outDir, `lunch-${words.stopsFigure.length}.jpg`);
  spawnSync('/usr/bin/convert', ['-size', '16x16', 'xc:gray', file]);
  const camera = new Date(middle + JST_MS).toISOString().substring(0, 19).replace('T', ' ').replace(/-/g, ':');
  spawnSync('exiftool', ['-q', '-overwrite_original', `-DateTimeOriginal=${camera}`, file]);
  await (await page.$('#photo-input')).uploadFile(file);
  await page.waitForFunction(() => window.trackPage.photos().some((photo) => photo.place), { timeout: 60000 });
  const [photo] = await page.evaluate(() => window.trackPage.photos());
  const minutes = Math.round((Date.parse(stop.departure_utc) - Date.parse(stop.arrival_utc)) / 60000);
  const length = minutes < 60 ? words.stopMinutes(minutes) : words.stopHours(Math.floor(minutes / 60), minutes % 60);
  const said = words.placedAtStop(jst(Date.parse(stop.arrival_utc) / 1000).substring(11), length);
  const row = await page.$eval('#photos tbody', (body) => body.textContent);
  check(photo.place && photo.place.latitude === Number(stop.latitude) && photo.place.longitude === Number(stop.longitude) &&
    row.includes(said), `a photo during a stop${where}: ${JSON.stringify(photo.place)}, the stop at ` +
    `${stop.latitude}, ${stop.longitude}; its row "${row}", not "${said}"`);
  // Its button shows it: the map on its place, its mark's tooltip with its time on the drive and how it was placed.
  const name = path.basename(file);
  // The photos' section may be folded (out of the accessibility tree): the button by its label.
  const show = await page.evaluateHandle((label) => [...document.querySelectorAll('#photos button')]
    .find((button) => button.getAttribute('aria-label') === label) ?? null, words.showPhotoOf(name));
  await page.evaluate(() => { document.getElementById('photos').closest('details').open = true; });
  if (!show.asElement()) {
    check(false, `no button shows ${name} on the map${where}`);
    return;
  }
  await show.asElement().click();
  const shown = await page.evaluate(() => {
    const view = window.trackPage.mapView();
    return { centre: { lat: (view.south + view.north) / 2, lng: (view.west + view.east) / 2 },
      tooltips: [...document.querySelectorAll('.leaflet-tooltip')].map((tip) => tip.textContent) };
  });
  const time = jst(middle / 1000);
  // The view's middle within a few pixels of the place at zoom 15 or more.
  check(Math.abs(shown.centre.lat - Number(stop.latitude)) < 1e-4 && Math.abs(shown.centre.lng - Number(stop.longitude)) < 1e-4 &&
    shown.tooltips.some((text) => text.includes(name) && text.includes(time) && text.includes(said)),
  `${name} shown${where}: the map at ${JSON.stringify(shown.centre)}, tooltips ${JSON.stringify(shown.tooltips)}`);
}

export async function checkDiary({ browser, words, prepare = null, siteDir, buildDir, webDir, outDir, gpxtrackPath, check }) {
  const folder = path.join(outDir, 'planted');
  fs.rmSync(folder, { recursive: true, force: true });
  spawnSync(path.join(buildDir, 'tests', 'fixtures', 'make_drive_logs'), ['--stops', folder]);
  const files = ['2004-08-10.nyp', '2004-08-11.nyp'].map((name) => path.join(folder, name));
  const planted = fs.readFileSync(path.join(folder, 'planted_stops.csv'), 'utf8').trim().split('\n').slice(1)
    .map((line) => line.split(',')).map(([kind, , , arrival, departure, , , counts]) =>
      ({ kind, arrival: Number(arrival), departure: Number(departure), counts: counts === 'yes' }));
  const counting = planted.filter((stop) => stop.counts);
  const cliStops = spawnSync(gpxtrackPath, ['--stops', ...files]).stdout;
  const cliTrips = summaryOf(spawnSync(gpxtrackPath, ['--summary', ...files]).stdout).rows;
  const where = ` (${words.stopsFigure})`;

  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  if (prepare) await prepare(page);
  page.on('pageerror', (error) => check(false, `script error in the page: ${error.stack || error.message}`));
  await page.setViewport({ width: 1280, height: 900 });
  await page.goto(pathToFileURL(path.join(siteDir, 'index.html')).href);
  const downloads = fs.mkdtempSync(path.join(outDir, 'stops-downloads-'));
  await (await page.target().createCDPSession()).send('Browser.setDownloadBehavior',
    { behavior: 'allow', downloadPath: downloads, browserContextId: context.id });
  // The later day first, as a browser may hand a folder's files over: the night is still one stop.
  await (await page.$('#file-input')).uploadFile(files[1], files[0]);
  await page.waitForFunction(() => window.trackPage.nextId() === 3 && window.trackPage.allSettled() &&
    window.trackPage.stopsSettled(), { timeout: 120000 });

  const csv = Buffer.from(await page.evaluate(() => window.trackPage.stopsCsv()), 'base64');
  check(csv.equals(cliStops), `the stops${where} differ from gpxtrack --stops':\n${csv}\n--\n${cliStops}`);
  const found = summaryOf(csv).rows;
  const seconds = (text) => Date.parse(text) / 1000;
  check(found.length === counting.length && counting.every((stop) => found.some((row) =>
    seconds(row.arrival_utc) === stop.arrival && seconds(row.departure_utc) === stop.departure)),
  `the stops found${where} are not the planted ones that count: ${found.map((row) => row.arrival_utc)}`);

  // A photo taken while the engine was off (no fix for the whole stop) gets the stop's place, and says so.
  await photoAtStop(page, { words, found, outDir, check, where });

  // The download, by its button's words.
  const download = await page.evaluateHandle((text) => [...document.querySelectorAll('button')]
    .find((button) => button.textContent.trim() === text), words.downloadStops);
  await download.asElement().click();
  const saved = path.join(downloads, 'stops.csv');
  for (let waited = 0; waited < 100 && !fs.existsSync(saved); waited++) await new Promise((r) => setTimeout(r, 100));
  check(fs.existsSync(saved) && fs.readFileSync(saved).equals(cliStops), `stops.csv downloaded${where} is not gpxtrack --stops'`);

  // Each stop that counts a line on the day it began, among the trips in time order.
  const shown = await diaryShown(page);
  const expected = counting.map((stop) => stopWords(words, stop));
  const lines = shown.days.flatMap((day) => day.lines.filter((line) => line.stop).map((line) => ({ day: day.day, line: line.text })));
  check(JSON.stringify(lines) === JSON.stringify(expected),
    `the diary's stop lines: ${JSON.stringify(lines)}, planted ${JSON.stringify(expected)}`);
  for (const day of shown.days) {
    const clocks = day.lines.map((line) => line.clock);
    check(clocks.every((c, i) => i === 0 || clocks[i - 1] <= c), `${day.day}'s lines out of time order: ${clocks}`);
  }
  check(shown.days.flatMap((day) => day.lines.filter((line) => !line.stop)).length === cliTrips.length,
    `the diary's trips: ${shown.days.map((day) => day.lines.length)}`);

  // August's totals: its trips' written figures summed, and its stops.
  const metres = cliTrips.reduce((sum, row) => sum + Math.round(Number(row.distance_km) * 1000), 0);
  const driving = cliTrips.reduce((sum, row) => sum + row.driving_time.split(':').reduce((s, p) => s * 60 + Number(p), 0), 0);
  const august = shown.months.find((month) => month.heading === words.monthHeading(2004, 8));
  const wanted = { [words.tripsFigure]: String(cliTrips.length), [words.distanceFigure]: `${(metres / 1000).toFixed(3)} ${words.km}`,
    [words.drivingFigure]: clock(driving), [words.stopsFigure]: String(counting.length) };
  check(shown.months.length === 1 && august && JSON.stringify(august.figures) === JSON.stringify(wanted),
    `the month's totals: ${JSON.stringify(shown.months)}, the trips' sums ${JSON.stringify(wanted)}`);

  // A stop chosen in the diary: pressed, its mark chosen and in the map's view.
  const pause = expected[counting.findIndex((stop) => stop.kind === 'pause')];
  const button = await page.evaluateHandle((text) => [...document.querySelectorAll('#trip-list button.stop-item')]
    .find((node) => node.textContent === text), pause.line);
  await button.asElement().click();
  const pauseMark = await markOf(page, words.mapStop(pause.day, pause.line));
  check(pauseMark && pauseMark.role === 'img' && pauseMark.chosen && pauseMark.inMap && pauseMark.top,
    `the stop chosen in the diary on the map: ${JSON.stringify(pauseMark)}`);
  // Its tooltip says its day and times.
  await page.mouse.move(pauseMark?.x ?? 0, pauseMark?.y ?? 0);
  const tip = await page.evaluate(() => [...document.querySelectorAll('.leaflet-tooltip')].map((node) => node.textContent));
  check(tip.includes(`${pause.day}${pause.line}`), `the stop's tooltip: ${JSON.stringify(tip)}`);
  // Accessibility with the stops in the diary and on the map.
  await page.addScriptTag({ path: path.join(webDir, 'node_modules', 'axe-core', 'axe.min.js') });
  const violations = await page.evaluate(async () => {
    const results = await window.axe.run(document);
    return results.violations.filter((v) => v.impact === 'serious' || v.impact === 'critical')
      .map((v) => `${v.impact} ${v.id}: ${v.help} (${v.nodes.length} elements)`);
  });
  check(violations.length === 0, `accessibility with the stops${where}: ${violations.join('; ')}`);

  // Another stop's mark clicked: that stop is chosen in the diary, and the pause no longer.
  const parkedStop = counting.find((stop) => stop.kind === 'parked');
  const parked = stopWords(words, parkedStop);
  const place = summaryOf(csv).rows.find((row) => seconds(row.arrival_utc) === parkedStop.arrival);
  await page.evaluate((lat, lon) => window.trackPage.showPlace(lat, lon), Number(place.latitude), Number(place.longitude));
  const parkedMark = await markOf(page, words.mapStop(parked.day, parked.line));
  if (parkedMark) await page.mouse.click(parkedMark.x, parkedMark.y);
  const pressed = (await diaryShown(page)).days.flatMap((day) => day.lines).filter((line) => line.pressed).map((line) => line.text);
  check(JSON.stringify(pressed) === JSON.stringify([parked.line]), `after a click on the mark of ${parked.line}: ${pressed}`);

  // UTC chosen for the times: the drive logs are not read again (their records carry UTC), and the diary's stops
  // are written in UTC, saying so; the stops are the same.
  const utcLabel = await page.evaluateHandle((text) => [...document.querySelectorAll('#time-zone label')]
    .find((label) => label.textContent.trim() === text), words.zoneUtc);
  await utcLabel.asElement().click();
  await page.waitForFunction(() => window.trackPage.allSettled() && window.trackPage.stopsSettled(), { timeout: 60000 });
  const utcLine = (stop) => {
    const at = (seconds) => new Date(seconds * 1000).toISOString().substring(11, 16);
    const minutes = Math.round((stop.departure - stop.arrival) / 60);
    return words.stopLineInZone(at(stop.arrival), at(stop.departure), words.utc, words.stopMinutes(minutes));
  };
  const utcLines = (await diaryShown(page)).days.flatMap((day) => day.lines.filter((line) => line.stop)).map((line) => line.text);
  check(utcLines[0] === utcLine(parkedStop) && utcLines.length === counting.length &&
    Buffer.from(await page.evaluate(() => window.trackPage.stopsCsv()), 'base64').equals(cliStops),
  `the stops in UTC${where}: ${JSON.stringify(utcLines)}`);

  // The days chosen from 11 August: the night began on the 10th, so no stop is shown, drawn or downloaded; the
  // month's totals are the one trip's.
  await page.focus('#trips-from');
  await page.keyboard.type('08112004');
  await page.keyboard.press('Tab');
  const later = await diaryShown(page);
  const header = summaryOf(cliStops).header;
  const nextMorning = cliTrips.filter((row) => row.start_jst.startsWith('2004-08-11'));
  check(later.days.flatMap((day) => day.lines).filter((line) => line.stop).length === 0 &&
    await page.$$eval('.stop-mark', (marks) => marks.length) === 0 &&
    Buffer.from(await page.evaluate(() => window.trackPage.stopsCsv()), 'base64').toString('utf8') === `\uFEFF${header}\r\n` &&
    later.months[0]?.figures[words.tripsFigure] === String(nextMorning.length) && later.months[0]?.figures[words.stopsFigure] === '0',
  `the diary from 11 August${where}: ${JSON.stringify(later)}`);

  // A core that fails on the stops: the diary says why, and the stops are none until they are found.
  await page.evaluate(() => window.trackPage.restartWorker('', `{
    const probe = self.trackWorkerProbe;
    const read = FileReaderSync.prototype.readAsArrayBuffer;
    FileReaderSync.prototype.readAsArrayBuffer = function (...args) {
      if (probe.request()?.kind === 'stops') throw new Error('a core made to fail');
      return read.apply(this, args);
    };
  }`));
  await page.evaluate(() => window.trackPage.remove(1));
  await page.waitForFunction(() => window.trackPage.allSettled() && window.trackPage.stopsSettled(), { timeout: 60000 });
  const said = await page.$eval('#trip-list', (list) => list.querySelector('.status-failed')?.textContent ?? '');
  check(said === words.stopsFailed('a core made to fail'), `a core that failed on the stops${where}: "${said}"`);
  await page.evaluate(() => window.trackPage.restartWorker('', ''));
  await context.close();
}
