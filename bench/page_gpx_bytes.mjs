// The page's GPX against gpxtrack's on large generated inputs, by SHA-256:
// a drive log and a DMS track text (Tokyo datum) of POINTS points each, and
// the same track text under a datum of its own parameters, so every datum
// road the two share is taken. Headless Chromium opens the built page from
// the disk and converts each file as a user's choice would (in Japan time,
// as gpxtrack --time-zone=+09:00 reads the texts). Compares the messages too,
// and prints the time of each GPX. Exits 1 when any differs.
//   node bench/page_gpx_bytes.mjs [POINTS]     (1000000 by default)
// Needs the built page (web/build.sh; SITE names another built page) and the
// release build (cmake --preset release && cmake --build --preset release;
// GPXTRACK names another gpxtrack).
import { createHash } from 'node:crypto';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '..');
const points = process.argv[2] || '1000000';
const release = path.join(root, 'build', 'release');
const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'page-gpx-'));
const made = spawnSync(path.join(release, 'bench', 'make_bench_inputs'), [folder, points]);
if (made.status !== 0) throw new Error(`make_bench_inputs failed: ${made.stderr}`);
// The DMS text again under a datum that no name road takes: the file's own five numbers.
const own = path.join(folder, 'track_dms_own.txt');
const text = fs.readFileSync(path.join(folder, 'track_dms.txt'), 'latin1');
fs.writeFileSync(own, text.replace(/^Datum,Tokyo mean,/, 'Datum,Own Bessel,'), 'latin1');
const inputs = [
  { file: path.join(folder, 'drive.nyp'), args: [] },
  { file: path.join(folder, 'track_dms.txt'), args: ['--time-zone=+09:00'] },
  { file: own, args: ['--time-zone=+09:00'] },
];

function gpxtrackRun(input) {
  const started = process.hrtime.bigint();
  const run = spawnSync(process.env.GPXTRACK || path.join(release, 'gpxtrack', 'gpxtrack'), [...input.args, input.file],
    { maxBuffer: 1 << 30, stdio: ['ignore', 'pipe', 'pipe'], cwd: path.dirname(input.file) });
  return { hash: createHash('sha256').update(run.stdout).digest('hex'), err: run.stderr.toString('utf8'),
    seconds: Number(process.hrtime.bigint() - started) / 1e9 };
}

const require = createRequire(path.join(root, 'web', 'node_modules', 'index.js'));
const puppeteer = require('puppeteer-core');
const browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking'], protocolTimeout: 0 });
let differ = 0;
try {
  const page = await browser.newPage();
  await page.goto(pathToFileURL(path.join(process.env.SITE || path.join(root, 'build', 'web', 'site'), 'index.html')).href);
  const label = await page.evaluateHandle(() => [...document.querySelectorAll('#time-zone label')]
    .find((candidate) => candidate.textContent.trim().startsWith('Japan time')));
  await label.asElement().click();
  for (const input of inputs) {
    const id = await page.evaluate(() => window.trackPage.nextId());
    await (await page.$('#file-input')).uploadFile(input.file);
    await page.waitForFunction((i) => window.trackPage.settled(i), { timeout: 0, polling: 100 }, id);
    const inPage = await page.evaluate(async (i) => {
      const output = await window.trackPage.output(i, 'gpxtrack');
      const binary = atob(output.base64);
      const bytes = new Uint8Array(binary.length);
      for (let k = 0; k < binary.length; k++) bytes[k] = binary.charCodeAt(k);
      const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
      return { status: output.status, err: output.err, seconds: output.seconds,
        hash: [...digest].map((b) => b.toString(16).padStart(2, '0')).join('') };
    }, id);
    await page.evaluate((i) => window.trackPage.remove(i), id);
    const program = gpxtrackRun({ ...input, file: input.file });
    const same = inPage.hash === program.hash;
    const sameMessages = inPage.err === program.err.replace(input.file, path.basename(input.file));
    if (!same || !sameMessages) differ++;
    console.log(`${path.basename(input.file)} (${points} points): page ${inPage.hash.slice(0, 16)}, ` +
      `gpxtrack ${program.hash.slice(0, 16)}: ${same ? 'the same bytes' : 'DIFFERENT'}, ` +
      `${sameMessages ? 'the same messages' : 'OTHER MESSAGES'}; ` +
      `the page's GPX ${inPage.seconds.toFixed(2)} s once opened, gpxtrack's ${program.seconds.toFixed(2)} s`);
  }
} finally {
  await browser.close();
  fs.rmSync(folder, { recursive: true, force: true });
}
process.exit(differ === 0 ? 0 : 1);
