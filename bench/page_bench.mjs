// The page against the programs on one file: headless Chromium opens the
// page from the disk, converts the file as a user's choice would, and waits
// until it is on the map with its downloads, and then until its trips are
// in the table; gpxtrack converts the same file to /dev/null, and then
// gpxtrack --summary writes its trips. Prints the times and their ratios,
// and the page's longest answer to a probe (a timer asked for every 50 ms)
// while it converted.
// With --folder N: N generated logs of a day's drive each, chosen as one
// folder, against gpxtrack on each of them one after another.
//   node bench/page_bench.mjs FILE [RUNS]
//   node bench/page_bench.mjs --folder N [RUNS]
// Prints the renderers' peak resident memory too.
// Needs the built page (web/build.sh; SITE names another built page) and the release build (bench/run.sh builds it).
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '..');
const folderMode = process.argv[2] === '--folder';
const [file, runsText = '3'] = process.argv.slice(folderMode ? 3 : 2);
const runs = Number(runsText);
// The folder's files, or the one file.
let inputs = [file];
if (folderMode) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'page-bench-'));
  spawnSync(path.join(root, 'build', 'release', 'tests', 'fixtures', 'make_drive_logs'), ['--days', file, folder]);
  inputs = fs.readdirSync(folder).sort().map((name) => path.join(folder, name));
}
const require = createRequire(path.join(root, 'web', 'node_modules', 'index.js'));
const puppeteer = require('puppeteer-core');
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// The programs' time for the inputs one after another, with these arguments before each.
function programTime(args) {
  const started = process.hrtime.bigint();
  for (const input of inputs) {
    spawnSync(path.join(root, 'build', 'release', 'gpxtrack', 'gpxtrack'), [...args, input],
      { stdio: ['ignore', 'ignore', 'ignore'] });
  }
  return Number(process.hrtime.bigint() - started) / 1e9;
}
const programTimes = [];
const summaryTimes = [];
for (let i = 0; i < runs; i++) {
  programTimes.push(programTime([]));
  summaryTimes.push(programTime(['--summary']));
}

const browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking'], protocolTimeout: 0 });
// The peak resident memory of the browser's renderers (the page's thread
// and its workers live in them), from the kernel's count, in MiB: the most
// any renderer held at once over the runs.
function rendererPeakMiB(browserPid) {
  const parentOf = (pid) => {
    try {
      return Number(fs.readFileSync(`/proc/${pid}/stat`, 'utf8').replace(/^.*\) /s, '').split(' ')[1]);
    } catch {
      return 0;
    }
  };
  const fromBrowser = (pid) => {
    for (let at = pid; at > 1; at = parentOf(at)) if (at === browserPid) return true;
    return false;
  };
  let peak = 0;
  for (const name of fs.readdirSync('/proc').filter((entry) => /^\d+$/.test(entry))) {
    try {
      if (!fs.readFileSync(`/proc/${name}/cmdline`, 'utf8').includes('--type=renderer')) continue;
      if (!fromBrowser(Number(name))) continue;
      const kib = /VmHWM:\s+(\d+) kB/.exec(fs.readFileSync(`/proc/${name}/status`, 'utf8'));
      if (kib) peak = Math.max(peak, Number(kib[1]) / 1024);
    } catch {
      // A renderer that went meanwhile held no more than what is counted.
    }
  }
  return peak;
}
const pageTimes = [];
const drawnTimes = [];
let rendererPeak = 0;
const worstAnswers = [];
const listings = [];
try {
  for (let i = 0; i < runs; i++) {
    const page = await browser.newPage();
    await page.goto(pathToFileURL(path.join(process.env.SITE || path.join(root, 'build', 'web', 'site'), 'index.html')).href);
    await page.evaluate(() => {
      window.worstAnswer = 0;
      let last = performance.now();
      setInterval(() => {
        const now = performance.now();
        window.worstAnswer = Math.max(window.worstAnswer, now - last - 50);
        last = now;
      }, 50);
      // The probe counts from the moment the page has the files: before it,
      // the browser lists the chosen folder in the page's thread (a thousand
      // files, about 170 ms here), the same for any page.
      document.addEventListener('change', () => {
        window.listing = performance.now() - last;
        last = performance.now();
      }, { capture: true, once: true });
    });
    const started = Date.now();
    if (folderMode) {
      await (await page.$('#folder-input')).uploadFile(path.dirname(inputs[0]));
    } else {
      await (await page.$('#file-input')).uploadFile(file);
    }
    const every = (test, count) => {
      if (window.trackPage.nextId() <= count) return false;
      for (let id = 1; id <= count; id++) if (!window.trackPage[test](id)) return false;
      return true;
    };
    await page.waitForFunction(every, { timeout: 0, polling: 50 }, 'drawn', inputs.length);
    drawnTimes.push((Date.now() - started) / 1000);
    await page.waitForFunction(every, { timeout: 0, polling: 50 }, 'settled', inputs.length);
    pageTimes.push((Date.now() - started) / 1000);
    worstAnswers.push(await page.evaluate(() => window.worstAnswer));
    listings.push(await page.evaluate(() => window.listing));
    rendererPeak = Math.max(rendererPeak, rendererPeakMiB(browser.process().pid));
    await page.close();
  }
} finally {
  await browser.close();
}
const program = median(programTimes);
const summary = median(summaryTimes);
const drawn = median(drawnTimes);
const inPage = median(pageTimes);
const files = `${inputs.length} file${inputs.length > 1 ? 's' : ''}`;
console.log(`gpxtrack on ${files} ${program.toFixed(2)} s, the page to the map and downloads ${drawn.toFixed(2)} s: ` +
  `${(drawn / program).toFixed(1)}x`);
console.log(`gpxtrack and gpxtrack --summary ${(program + summary).toFixed(2)} s, the page to its trip table ` +
  `${inPage.toFixed(2)} s: ${(inPage / (program + summary)).toFixed(1)}x (${(inPage / program).toFixed(1)}x gpxtrack's)`);
console.log(`the page's worst answer to its probe ${Math.round(median(worstAnswers))} ms once it had the files, ` +
  `after the browser's ${Math.round(median(listings))} ms listing them (medians of ${runs})`);
console.log(`the renderer's peak resident memory ${Math.round(rendererPeak)} MiB (the most over the runs)`);
