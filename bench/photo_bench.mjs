// The page reading a folder of photos: headless Chromium opens the page from
// the disk and a generated day's drive log, then a folder of N photos taken
// during that drive (JPEGs made with ImageMagick, each with its embedded
// thumbnail and its own time, written by ExifTool), and times from the
// choice of the folder until every photo has its place on the drive.
//   node bench/photo_bench.mjs [N] [RUNS]
// Needs the built page (web/build.sh; SITE names another built page), the
// release build (bench/run.sh builds it), ImageMagick and ExifTool.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '..');
const [countText = '2000', runsText = '3'] = process.argv.slice(2);
const count = Number(countText);
const runs = Number(runsText);
const release = path.join(root, 'build', 'release');
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'photo-bench-'));

// A day's drive, and its first trip's first and last times from the trip table.
const logs = path.join(work, 'logs');
fs.mkdirSync(logs);
spawnSync(path.join(release, 'tests', 'fixtures', 'make_drive_logs'), ['--days', '1', logs]);
const [log] = fs.readdirSync(logs).map((name) => path.join(logs, name));
const table = spawnSync(path.join(release, 'gpxtrack', 'gpxtrack'), ['--summary', log]).stdout.toString('utf8')
  .replace('\uFEFF', '').trim().split('\r\n');
const header = table[0].split(',');
const row = table[1].split(',');
const utc = (column) => Date.parse(row[header.indexOf(column)]);
const [first, last] = [utc('start_utc'), utc('end_utc')];
const JST_MS = 9 * 3600 * 1000;  // the camera's clock, in the page's default camera zone

// One photo with its thumbnail, copied N times, each copy's time set by one ExifTool run over a CSV.
const photos = path.join(work, 'photos');
fs.mkdirSync(photos);
const base = path.join(work, 'base.jpg');
const thumbnail = path.join(work, 'thumbnail.jpg');
spawnSync('convert', ['-size', '640x480', 'gradient:navy-orange', base]);
spawnSync('convert', ['-size', '160x120', 'gradient:orange-navy', thumbnail]);
spawnSync('exiftool', ['-q', '-overwrite_original', `-ThumbnailImage<=${thumbnail}`, base]);
const csv = ['SourceFile,DateTimeOriginal'];
for (let i = 0; i < count; i++) {
  const name = `IMG_${String(i).padStart(4, '0')}.jpg`;
  fs.copyFileSync(base, path.join(photos, name));
  const stamp = new Date(first + JST_MS + Math.round((last - first) * (i + 0.5) / count / 1000) * 1000).toISOString();
  csv.push(`${path.join(photos, name)},${stamp.substring(0, 19).replace('T', ' ').replaceAll('-', ':')}`);
}
fs.writeFileSync(path.join(work, 'times.csv'), `${csv.join('\n')}\n`);
spawnSync('exiftool', ['-q', '-overwrite_original', `-csv=${path.join(work, 'times.csv')}`, photos]);

const require = createRequire(path.join(root, 'web', 'node_modules', 'index.js'));
const puppeteer = require('puppeteer-core');
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking'], protocolTimeout: 0 });
const times = [];
let placed = 0;
try {
  for (let i = 0; i < runs; i++) {
    const page = await browser.newPage();
    await page.goto(pathToFileURL(path.join(process.env.SITE || path.join(root, 'build', 'web', 'site'), 'index.html')).href);
    await (await page.$('#file-input')).uploadFile(log);
    await page.waitForFunction(() => window.trackPage.nextId() > 1 && window.trackPage.settled(1), { timeout: 0, polling: 50 });
    const started = Date.now();
    await (await page.$('#photo-folder')).uploadFile(photos);
    await page.waitForFunction((n) => {
      const list = window.trackPage.photos();
      return list.length === n && list.every((photo) => photo.place || photo.error);
    }, { timeout: 0, polling: 50 }, count);
    times.push((Date.now() - started) / 1000);
    placed = await page.evaluate(() => window.trackPage.photos().filter((photo) => photo.place && !photo.place.reason).length);
    await page.close();
  }
} finally {
  await browser.close();
  fs.rmSync(work, { recursive: true, force: true });
}
console.log(`the page read and placed a folder of ${count} photos in ${median(times).toFixed(2)} s ` +
  `(${placed} placed on the drive; medians of ${runs}, on ${os.availableParallelism()} cores)`);
