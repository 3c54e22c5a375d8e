// The chosen trip's speed chart, for page_test.mjs: it appears when a trip
// is chosen in the list; its time axis is the clock of the zone chosen (a
// drive log's trip in Japan time and then in UTC, a track text's trip across
// midnight JST with its day change), against the GPX's times from gpxtrack;
// the Right arrow on it steps point by point and the map's mark goes to the
// GPX's point of the time the chart says; the pointer on the map's line puts
// the chart on the point under it; the record's pause is shaded; in
// Japanese its words are the Japanese table's; axe finds nothing serious.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const HOUR_MS = 3600 * 1000;
const JST_MS = 9 * HOUR_MS;

// The GPX's track points from gpxtrack: each track's points, each { time (ms UTC), lat, lon }.
function gpxTracks(gpxtrackPath, file, args = []) {
  const gpx = spawnSync(gpxtrackPath, [...args, file], { maxBuffer: 1 << 28 }).stdout.toString('utf8');
  return gpx.split('<trk>').slice(1).map((track) => [...track.matchAll(
    /<trkpt lat="([-0-9.]+)" lon="([-0-9.]+)"><time>([^<]+)<\/time>/g)]
    .map(([, lat, lon, time]) => ({ lat: Number(lat), lon: Number(lon), time: Date.parse(time) })));
}

// "1998/03/26 09:12:06" on a clock `offset` ms from UTC, as ms UTC.
const fromClock = (text, offset) => Date.parse(`${text.replace(/\//g, '-').replace(' ', 'T')}Z`) - offset;
// ms UTC as "1998/03/26 09:12:06" on a clock `offset` ms from UTC.
const clockOf = (ms, offset) => new Date(ms + offset).toISOString().substring(0, 19).replace(/-/g, '/').replace('T', ' ');

// The trip chosen as a user chooses it: its button in the list, by its name.
async function chooseTrip(page, name) {
  await page.waitForFunction((trip) => [...document.querySelectorAll('#trip-list button.trip-item .trip-name')]
    .some((node) => node.textContent === trip), { timeout: 60000 }, name);
  const button = await page.evaluateHandle((trip) => [...document.querySelectorAll('#trip-list button.trip-item')]
    .find((node) => node.querySelector('.trip-name').textContent === trip), name);
  await button.asElement().click();
}

// The chart, found as a screen reader finds it: the slider named for the trip.
async function chartOf(page, words, name) {
  const label = words.speedChartLabel(name);
  await page.waitForFunction((text) => [...document.querySelectorAll('[role="slider"]')]
    .some((node) => node.getAttribute('aria-label') === text && node.querySelector('canvas')), { timeout: 30000 }, label)
    .catch(() => null);
  return page.$(`::-p-aria([name=${JSON.stringify(label)}][role="slider"])`);
}

// The axis's labels as full times: each label's clock, on the date it or a label before it says.
function axisTimes(labels) {
  let date = null;
  return labels.map((label) => {
    const [clock, day] = label.split('\n');
    date = day ?? date;
    return `${date} ${clock.length === 5 ? `${clock}:00` : clock}`;
  });
}

// The point the chart says it is on: its time (ms UTC) read from the words beside it.
async function chartPoint(page, offset) {
  const { point } = await page.evaluate(() => window.trackPage.speedChart());
  const stamp = /\d{4}\/\d\d\/\d\d \d\d:\d\d:\d\d/.exec(point)?.[0];
  return { text: point, time: stamp ? fromClock(stamp, offset) : NaN };
}

// The axis of a trip's chart holds clock times inside the trip's, in the zone `offset` ms from UTC.
async function checkAxis(page, points, offset, what, check) {
  await page.waitForFunction(() => window.trackPage.speedChart()?.axis.length > 0);
  const { axis } = await page.evaluate(() => window.trackPage.speedChart());
  const first = clockOf(points[0].time, offset);
  const last = clockOf(points[points.length - 1].time, offset);
  const times = axisTimes(axis);
  check(axis.length >= 2 && /^\d\d:\d\d(:\d\d)?\n\d{4}\/\d\d\/\d\d$/.test(axis[0]) &&
    times.every((time) => time >= first.substring(0, 16) && time <= last),
  `${what}: the time axis says ${JSON.stringify(axis)}, the GPX's times run from ${first} to ${last}`);
  return axis;
}

// Home, then the Right arrow `presses` times: the chart's point is the GPX's point that many after the first (of
// a thinned track, one up to `stride` times as many), and the map's mark is on the GPX's point of that time.
async function checkSteps(page, chart, points, offset, presses, what, check, stride = 1) {
  await chart.focus();
  await page.keyboard.press('Home');
  for (let i = 0; i < presses; i++) await page.keyboard.press('ArrowRight');
  const { text, time } = await chartPoint(page, offset);
  const mark = await page.evaluate(() => window.trackPage.chartMark());
  const at = points.findIndex((point) => point.time === time);
  check(stride === 1 ? at === presses : at >= presses && at <= presses * stride, `${what}: after ${presses} Right ` +
    `arrows the chart says "${text}", the GPX's point ${presses} is at ${clockOf(points[presses].time, offset)}`);
  const atTime = points[at];
  check(mark && atTime && Math.abs(mark.lat - atTime.lat) <= 1e-7 && Math.abs(mark.lon - atTime.lon) <= 1e-7,
    `${what}: the map's mark at ${JSON.stringify(mark)}, the GPX's point of ${text} at ${JSON.stringify(atTime)}`);
}

// The pointer on the map's line at a GPX point: the chart's point is that point.
async function checkPointer(page, points, index, offset, what, check) {
  const { x, y } = await page.evaluate((lat, lon) => window.trackPage.showPlace(lat, lon), points[index].lat,
    points[index].lon);
  await page.mouse.move(x - 3, y - 3);
  await page.mouse.move(x, y);
  const { text, time } = await chartPoint(page, offset);
  check(time === points[index].time, `${what}: the pointer on the line at ${clockOf(points[index].time, offset)}, ` +
    `the chart says "${text}"`);
}

async function axeFindings(page, webDir) {
  await page.addScriptTag({ path: path.join(webDir, 'node_modules', 'axe-core', 'axe.min.js') });
  return page.evaluate(async () => (await window.axe.run(document.getElementById('trip-details'))).violations
    .filter((v) => v.impact === 'serious' || v.impact === 'critical')
    .map((v) => `${v.impact} ${v.id}: ${v.help} (${v.nodes.length} elements)`));
}

// A track text of a drive across midnight JST, 10 s a point: 15 min, a pause of 7 min, 8 min, and after 2 min a
// segment of its own of 8 min.
function midnightTrackText(file, every = 10, runs = null) {
  const lines = ['Datum,WGS 84,WGS 84,0,0,0,0,0'];
  let latitude = 35;
  const run = (start, minutes, step, first) => {
    for (let s = 0; s < minutes * 60; s += every) {
      const clock = new Date(Date.parse(start) + s * 1000).toISOString();
      const [year, month, day] = clock.substring(0, 10).split('-');
      lines.push(`TP,D,   ${latitude.toFixed(7)},    135.7600000,${month}/${day}/${year},${clock.substring(11, 19)},` +
        `${first && s === 0 ? 1 : 0}`);
      latitude += step;
    }
  };
  for (const args of runs ?? [['1998-03-26T23:40:00Z', 15, 0.001, true], ['1998-03-27T00:02:00Z', 8, 0.0005, false],
    ['1998-03-27T00:12:00Z', 8, 0.0015, true]]) run(...args);
  fs.writeFileSync(file, `${lines.join('\r\n')}\r\n`);
}

async function openPage(browser, siteDir, check, prepare) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  page.on('pageerror', (error) => check(false, `script error in the page: ${error.stack || error.message}`));
  if (prepare) await prepare(page);
  await page.setViewport({ width: 1280, height: 900 });
  await page.goto(pathToFileURL(path.join(siteDir, 'index.html')).href);
  return { context, page };
}

async function openFile(page, file) {
  await (await page.$('#file-input')).uploadFile(file);
  await page.waitForFunction(() => window.trackPage.allSettled(), { timeout: 120000 });
}

// A drive log's trip: Japan time, then UTC chosen; steps and the pointer.
async function checkDriveLogChart({ browser, siteDir, sample, gpxtrackPath, words, check }) {
  const { context, page } = await openPage(browser, siteDir, check);
  await openFile(page, sample);
  const name = 'Kinkakuji to Arashiyama';
  const points = gpxTracks(gpxtrackPath, sample)[1];
  const noChart = await page.evaluate(() => window.trackPage.speedChart());
  check(noChart === null, `a speed chart before any trip is chosen: ${JSON.stringify(noChart)}`);
  await chooseTrip(page, name);
  const chart = await chartOf(page, words, name);
  check(chart !== null, 'no speed chart for the chosen trip');
  if (!chart) return context.close();
  await checkAxis(page, points, JST_MS, 'the drive log in Japan time', check);
  await checkSteps(page, chart, points, JST_MS, 25, 'the drive log', check);
  await checkPointer(page, points, 300, JST_MS, 'the drive log', check);
  // UTC chosen as a user chooses it, by its words.
  const utc = await page.evaluateHandle((text) => [...document.querySelectorAll('#time-zone label')]
    .find((label) => label.textContent.trim() === text), words.zoneUtc);
  await utc.asElement().click();
  await page.waitForFunction(() => window.trackPage.allSettled(), { timeout: 120000 });
  const again = await chartOf(page, words, name);
  await checkAxis(page, points, 0, 'the drive log in UTC', check);
  await checkSteps(page, again, points, 0, 40, 'the drive log in UTC', check);
  await context.close();
}

// A track text's trip across midnight JST: the day change on the axis, steps across its pause and segments,
// the pause shaded; axe on the chart.
async function checkMidnightChart({ browser, siteDir, outDir, gpxtrackPath, webDir, words, check, prepare, what }) {
  const file = path.join(outDir, 'midnight.txt');
  midnightTrackText(file);
  const points = gpxTracks(gpxtrackPath, file, ['--time-zone=+09:00']).flat();
  const { context, page } = await openPage(browser, siteDir, check, prepare);
  await openFile(page, file);
  await chooseTrip(page, 'midnight.txt');
  const chart = await chartOf(page, words, 'midnight.txt');
  check(chart !== null, `${what}: no speed chart for the trip across midnight`);
  if (!chart) return context.close();
  const axis = await checkAxis(page, points, JST_MS, `${what}: across midnight JST`, check);
  check(axis.some((label) => /^00:00\n1998\/03\/27$/.test(label)) && /\n1998\/03\/26$/.test(axis[0]),
    `${what}: the time axis shows no day change at midnight JST: ${JSON.stringify(axis)}`);
  // Across the pause (after point 89), and across the segments' break (after point 137).
  for (const presses of [100, 150]) await checkSteps(page, chart, points, JST_MS, presses, `${what}: across midnight`, check);
  const { stops } = await page.evaluate(() => window.trackPage.speedChart());
  check(JSON.stringify(stops) === JSON.stringify([{ start: points[89].time, end: points[90].time }]),
    `${what}: the chart shades ${JSON.stringify(stops)}, the record pauses from ${points[89].time} to ${points[90].time}`);
  const { point } = await page.evaluate(() => window.trackPage.speedChart());
  check(point.includes(words.kmh) && point.includes(words.japanTime),
    `${what}: the chart's point in other words than the page's: ${point}`);
  await checkPhotoTicks(page, chart, outDir, points[40].time, words, what, check);
  const findings = await axeFindings(page, webDir);
  check(findings.length === 0, `${what}: accessibility of the speed chart: ${findings.join('; ')}`);
  await page.screenshot({ path: path.join(outDir, `speed-chart${what === 'English' ? '' : '-ja'}.png`) });
  // At a phone's width the chart is as wide as the panel, and nothing scrolls sideways.
  await page.setViewport({ width: 390, height: 844 });
  await page.waitForFunction(() => document.querySelector('.speed-chart-plot canvas').getBoundingClientRect().width <=
    document.querySelector('.speed-chart-plot').getBoundingClientRect().width + 1);
  const fit = await page.evaluate(() => {
    const canvas = document.querySelector('.speed-chart-plot canvas').getBoundingClientRect();
    const details = document.getElementById('trip-details').getBoundingClientRect();
    return { left: canvas.left, right: canvas.right, width: canvas.width, panelLeft: details.left,
      panelRight: details.right, scrolls: document.scrollingElement.scrollWidth > innerWidth };
  });
  check(fit.left >= fit.panelLeft && fit.right <= fit.panelRight && fit.width > fit.panelRight - fit.panelLeft - 60 &&
    !fit.scrolls, `${what}: at a phone's width the chart is ${JSON.stringify(fit)}`);
  await context.close();
}

// A photo taken during the trip: its time is a tick on the chart's axis, and the chart says so; the chart, drawn
// anew for it, keeps the keyboard's focus and point.
async function checkPhotoTicks(page, chart, outDir, time, words, what, check) {
  await chart.focus();
  await page.keyboard.press('Home');
  for (let i = 0; i < 5; i++) await page.keyboard.press('ArrowRight');
  const before = (await page.evaluate(() => window.trackPage.speedChart())).point;
  const file = path.join(outDir, 'chart_photo.jpg');
  spawnSync('/usr/bin/convert', ['-size', '16x16', 'xc:gray', file]);
  spawnSync('exiftool', ['-q', '-overwrite_original', `-DateTimeOriginal=${clockOf(time, JST_MS).replace(/\//g, ':')}`,
    file]);
  await (await page.$('#photo-input')).uploadFile(file);
  await page.waitForFunction(() => window.trackPage.speedChart()?.photos.length > 0, { timeout: 30000 }).catch(() => null);
  const { photos } = await page.evaluate(() => window.trackPage.speedChart());
  const said = await page.evaluate(() => document.querySelector('.speed-chart').textContent);
  check(JSON.stringify(photos) === JSON.stringify([time]) && said.includes(words.speedChartPhotos(1)),
    `${what}: the chart marks photos at ${JSON.stringify(photos)}, the photo was taken at ${time}`);
  const after = await page.evaluate(() => ({ point: window.trackPage.speedChart().point,
    focused: document.activeElement?.getAttribute('role') === 'slider' }));
  check(after.focused && after.point === before, `${what}: after the photo the chart is at "${after.point}"` +
    `${after.focused ? '' : ', unfocused'}, before it at "${before}"`);
}

// A track text too long for the map to keep every point: the chart says it is drawn from fewer, and its steps
// go to points of the GPX.
async function checkThinnedChart({ browser, siteDir, outDir, gpxtrackPath, words, check }) {
  const file = path.join(outDir, 'long_drive.txt');
  midnightTrackText(file, 1, [['1998-03-26T20:00:00Z', 420, 0.00001, true]]);
  const points = gpxTracks(gpxtrackPath, file, ['--time-zone=+09:00']).flat();
  const { context, page } = await openPage(browser, siteDir, check);
  await openFile(page, file);
  await chooseTrip(page, 'long_drive.txt');
  const chart = await chartOf(page, words, 'long_drive.txt');
  const said = await page.evaluate(() => document.querySelector('.speed-chart')?.textContent ?? '');
  const kept = Number(/Drawn from (\d+) of/.exec(said)?.[1]);
  check(chart !== null && said.includes(words.speedChartThinned(kept, points.length)) && kept < points.length,
    `the long drive's chart says nothing of the map's thinning: ${said}`);
  if (chart) await checkSteps(page, chart, points, JST_MS, 500, 'the long drive', check, Math.ceil(points.length / kept));
  await context.close();
}

export async function checkSpeedChart(options) {
  await checkDriveLogChart({ ...options, words: options.en });
  await checkMidnightChart({ ...options, words: options.en, what: 'English' });
  await checkThinnedChart({ ...options, words: options.en });
  await checkMidnightChart({ ...options, words: options.ja, what: 'Japanese', prepare: options.inJapanese });
}
