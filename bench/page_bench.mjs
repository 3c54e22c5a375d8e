// The page on a big drive log: the time from choosing the file to its
// summary, next to gpxtrack's own time on the same file, and the size of the
// GPX the page holds. Not a test; run by hand after web/build.sh:
//   node bench/page_bench.mjs [DRIVE_LOG]   (default: the benchmark's 10-million-record log)
import { spawnSync } from 'node:child_process';
import { createRequire } from 'node:module';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const log = process.argv[2] || path.join(root, 'build/release/bench/data-10000000/drive.nyp');
const chromium = process.env.CHROMIUM || '/usr/bin/chromium';
const puppeteer = createRequire(path.join(root, 'web/package.json'))('puppeteer-core');

let started = process.hrtime.bigint();
const cli = spawnSync(path.join(root, 'build/release/gpxtrack/gpxtrack'), [log], { stdio: ['ignore', 'ignore', 'pipe'] });
const cliSeconds = Number(process.hrtime.bigint() - started) / 1e9;

const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', `--user-data-dir=${fs.mkdtempSync(path.join(os.tmpdir(), 'page-'))}`];
if (process.getuid?.() === 0) args.push('--no-sandbox');
const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args, protocolTimeout: 0 });
const page = await browser.newPage();
await page.goto(pathToFileURL(path.join(root, 'build/web/site/index.html')).href);
const input = await page.$('#file-input');
started = process.hrtime.bigint();
await input.uploadFile(log);
// While the worker converts, the page answers and says how far it has come.
const progress = new Set();
let slowestAnswerMs = 0;
for (;;) {
  const asked = process.hrtime.bigint();
  const state = await page.evaluate(() => ({
    done: document.querySelector('pre.summary') !== null,
    status: document.querySelector('.result [role=status]')?.textContent || '',
  }));
  slowestAnswerMs = Math.max(slowestAnswerMs, Number(process.hrtime.bigint() - asked) / 1e6);
  if (state.done) break;
  if (state.status.startsWith('Converting')) progress.add(state.status);
  await new Promise((resolve) => setTimeout(resolve, 500));
}
const pageSeconds = Number(process.hrtime.bigint() - started) / 1e9;
const shown = await page.evaluate(() => {
  const entry = window.trackPage.entry(1);
  return { status: entry.status, points: entry.tracks.reduce((n, t) => n + t.points, 0),
    summaryLines: entry.summary.split('\n').length, summary: entry.summary.slice(-300) };
});
await browser.close();
console.log(`gpxtrack: ${cliSeconds.toFixed(1)} s, status ${cli.status}`);
console.log(`progress lines seen: ${progress.size} (last: ${[...progress].pop()}); ` +
  `slowest answer of the page while converting: ${slowestAnswerMs.toFixed(0)} ms`);
console.log(`page:     ${pageSeconds.toFixed(1)} s, status ${shown.status}, ${shown.points} points, ` +
  `messages ${shown.summaryLines} lines, ending:\n${shown.summary}`);
