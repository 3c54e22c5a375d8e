// The page on a phone and to a screen reader, for page_test.mjs: at 390×844
// (a phone's window, touch and all) nothing is cut off and the page never
// scrolls sideways, every control is a target of 24×24 CSS px at least
// (WCAG 2.2's minimum), the trip list's "Sort by" orders it by the figures it
// shows, axe-core finds no serious or critical fault there nor at 1280×800,
// every feature of the map has a name, and what is out of view (a far card's
// downloads, the trip list's far trips) is in the accessibility tree. A
// screenshot at the phone's size. The controls are found by `words`, the
// page's own table of the language it is shown in: a pass in English and one
// in Japanese.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const PHONE = { width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 1 };
const DESKTOP = { width: 1280, height: 800 };
const TARGET_PX = 24;
const DAY_LOGS = 12;

// A file input found by its label's words, as a user finds it.
async function inputLabelled(page, name) {
  const label = await page.$(`label::-p-text(${JSON.stringify(name)})`);
  if (!label) throw new Error(`no file chooser labelled "${name}"`);
  return label.evaluateHandle((node) => node.control);
}

async function openSection(page, title) {
  await page.evaluate((text) => {
    const summary = [...document.querySelectorAll('details > summary')].find((node) => node.textContent.trim() === text);
    if (summary && !summary.parentNode.open) summary.click();
  }, title);
}

// The sample, a folder of day logs and photos opened, the sections opened and a trip chosen.
async function openFiles(page, { sample, days, photos, words }) {
  await (await inputLabelled(page, words.chooseFiles)).uploadFile(sample);
  await page.waitForFunction(() => window.trackPage.settled(1), { timeout: 120000 });
  await (await inputLabelled(page, words.chooseFolder)).uploadFile(days);
  await page.waitForFunction((count) => {
    for (let id = 1; id <= count; id++) if (!window.trackPage.settled(id)) return false;
    return window.trackPage.nextId() === count + 1;
  }, { timeout: 120000 }, 1 + DAY_LOGS);
  // The diary draws the trip list again once the stops of every file come, later on a machine of few cores:
  // the list's figures are read after it.
  await page.waitForFunction(() => window.trackPage.stopsSettled(), { timeout: 120000 });
  await openSection(page, words.photosHeading);
  const photoInput = await page.$$eval('label', (labels, name) => labels.findIndex((label) => label.textContent === name),
    words.photosLabel);
  await (await (await page.$$('label'))[photoInput].evaluateHandle((label) => label.control)).uploadFile(...photos);
  await page.waitForFunction((count) => window.trackPage.photos().length === count &&
    window.trackPage.photos().every((photo) => photo.place || photo.error), { timeout: 60000 }, photos.length);
  await openSection(page, words.tripTableHeading);
  await openSection(page, words.allHeading);
  // The list is drawn after the trip table, which the page asks the worker for once the files are read.
  await page.waitForSelector('#trip-list button.trip-item', { timeout: 60000 });
  await page.$eval('#trip-list button.trip-item', (button) => button.click());
}

// Elements that reach beyond the window, or beyond a box that clips them (but the map's own panes), and boxes
// that scroll sideways without the keyboard reaching them.
const cutOff = (page) => page.evaluate(() => {
  const name = (node) => `${node.tagName.toLowerCase()}${node.id ? `#${node.id}` : ''}` +
    `${node.classList.length ? `.${[...node.classList].join('.')}` : ''} "${(node.textContent || '').trim().slice(0, 30)}"`;
  const clips = (node) => {
    const style = getComputedStyle(node);
    return style.overflowX !== 'visible' || /paint|strict|content/.test(style.contain);
  };
  const found = [];
  if (document.scrollingElement.scrollWidth > innerWidth) {
    found.push(`the page scrolls sideways: ${document.scrollingElement.scrollWidth} px in ${innerWidth}`);
  }
  for (const node of document.body.querySelectorAll('*')) {
    const box = node.getBoundingClientRect();
    if (box.width === 0 && box.height === 0) continue;
    if (node.closest('.leaflet-container') && node !== node.closest('.leaflet-container')) continue;
    let clipper = node.parentElement;
    while (clipper && clipper !== document.body && !clips(clipper)) clipper = clipper.parentElement;
    const clip = clipper && clipper !== document.body ? clipper.getBoundingClientRect() : null;
    // Inside a box of a pixel (for a screen reader alone, as the table's headers on a phone), nothing is seen.
    if (clip && clip.width <= 1 && clip.height <= 1) continue;
    const edge = clip ? clip.right : innerWidth;
    const scrolls = clipper && clipper !== document.body && /auto|scroll/.test(getComputedStyle(clipper).overflowX);
    if (box.right > Math.min(edge, innerWidth) + 0.5 && !scrolls) found.push(`${name(node)} to ${box.right.toFixed(0)} px`);
    if (/auto|scroll/.test(getComputedStyle(node).overflowX) && node.scrollWidth > node.clientWidth + 1 &&
      node.tabIndex < 0) found.push(`${name(node)} scrolls sideways out of the keyboard's reach`);
  }
  return found;
});

// Every control whose box (a radio's or a checkbox's with its labels) is smaller than the target size.
const smallTargets = (page, size) => page.evaluate((px) => {
  const controls = document.querySelectorAll('button, a[href], input:not([type="hidden"]), select, textarea, summary, ' +
    '[tabindex]:not([tabindex="-1"]), .leaflet-control-zoom a');
  const small = [];
  for (const node of controls) {
    let { left, top, right, bottom, width, height } = node.getBoundingClientRect();
    if (width === 0 && height === 0) continue;
    if (node.type === 'radio' || node.type === 'checkbox') {
      for (const label of node.labels) {
        const box = label.getBoundingClientRect();
        left = Math.min(left, box.left);
        top = Math.min(top, box.top);
        right = Math.max(right, box.right);
        bottom = Math.max(bottom, box.bottom);
      }
    }
    if (right - left < px - 0.01 || bottom - top < px - 0.01) {
      const words = (node.getAttribute('aria-label') || node.textContent || node.labels?.[0]?.textContent || node.name || '')
        .trim().slice(0, 30);
      small.push(`${node.tagName.toLowerCase()}${node.type ? `[${node.type}]` : ''} "${words}" ` +
        `${(right - left).toFixed(1)}×${(bottom - top).toFixed(1)}`);
    }
  }
  return small;
}, size);

async function axeViolations(page, axePath) {
  await page.addScriptTag({ path: axePath });
  return page.evaluate(async () => {
    const results = await window.axe.run(document);
    return results.violations.filter((v) => v.impact === 'serious' || v.impact === 'critical')
      .map((v) => `${v.impact} ${v.id} at ${v.nodes.slice(0, 5).map((node) => node.target.join(' ')).join(', ')}` +
        `${v.nodes.length > 5 ? ` and ${v.nodes.length - 5} more` : ''}`);
  });
}

// The trip list's figures as shown: each trip's distance (km) and duration (s), and the days' order.
const listFigures = (page, words) => page.$$eval('#trip-list button.trip-item', (buttons, km) => buttons.map((button) => {
  const when = button.querySelector('.trip-when').textContent;
  const [h, m, s] = (when.match(/(\d+):(\d\d):(\d\d)/) || [0, 0, 0, 0]).slice(1).map(Number);
  return { tag: button.dataset.trip, km: Number(when.match(new RegExp(`([\\d.]+) ${km}`))?.[1]), seconds: h * 3600 + m * 60 + s,
    day: button.closest('.trip-day')?.querySelector('h3')?.textContent ?? null };
}), words.km);

async function sortsBy(page, check, words) {
  const sortBy = `::-p-aria([name=${JSON.stringify(words.sortBy)}][role="combobox"])`;
  const [select] = await page.$$(sortBy);
  if (!select) {
    check(false, `the trip list has no "${words.sortBy}"`);
    return;
  }
  const before = await listFigures(page, words);
  const byWords = async (option) => {
    const value = await select.evaluate((node, w) => [...node.options].find((o) => o.textContent === w)?.value, option);
    check(value !== undefined, `the trip list's "${words.sortBy}" offers no "${option}"`);
    await select.select(value ?? '');
    return listFigures(page, words);
  };
  const descending = (list, key) => list.every((trip, i) => i === 0 || list[i - 1][key] >= trip[key]);
  const byDistance = await byWords(words.sortDistance);
  check(byDistance.length === before.length && descending(byDistance, 'km') &&
    JSON.stringify(byDistance.map((t) => t.tag)) !== JSON.stringify(before.map((t) => t.tag)),
  `the trip list by distance: ${byDistance.map((t) => t.km)}`);
  const byDuration = await byWords(words.sortDuration);
  check(byDuration.length === before.length && descending(byDuration, 'seconds') && byDuration.every((t) => t.seconds > 0),
    `the trip list by duration: ${byDuration.map((t) => t.seconds)}`);
  // The trip table's own, at a phone's width where its headers are not shown: its figures by their labels.
  const tableSelect = (await page.$$(sortBy))[1];
  const descendingKm = words.descending(words.distanceColumn);
  const tableValue = await tableSelect?.evaluate((node, w) =>
    [...node.options].find((o) => o.textContent === w)?.value, descendingKm);
  if (tableValue) await tableSelect.select(tableValue);
  const tableKm = await page.$$eval(`#trips tbody td[data-label=${JSON.stringify(words.distanceColumn)}]`,
    (cells) => cells.map((c) => Number(c.textContent)));
  check(tableValue && tableKm.length > 1 && tableKm.every((km, i) => i === 0 || tableKm[i - 1] >= km),
    `the trip table by "${words.sortBy}" "${descendingKm}": ${tableKm}`);
  const byStart = await byWords(words.sortStart);
  check(JSON.stringify(byStart.map((t) => t.tag)) === JSON.stringify(before.map((t) => t.tag)) &&
    byStart.every((t, i) => i === 0 || byStart[i - 1].day <= t.day), 'the trip list by start again');
}

// Every line and mark the map draws, and every trip of the list and card's download, by name in the tree.
async function namedInTree(page, check, cards, words) {
  const unnamed = await page.$$eval('.leaflet-overlay-pane path', (paths) => paths
    .filter((p) => !p.getAttribute('aria-label') || p.getAttribute('role') !== 'img').map((p) => p.getAttribute('class')));
  check(unnamed.length === 0, `${unnamed.length} of the map's lines and marks have no name: ${unnamed.slice(0, 5).join('; ')}`);
  const tree = await page.accessibility.snapshot({ interestingOnly: true });
  const names = [];
  const walk = (node) => {
    names.push(`${node.role}:${node.name}`);
    for (const child of node.children || []) walk(child);
  };
  walk(tree);
  const trips = await page.$$eval('#trip-list button.trip-item', (buttons) => buttons.length);
  const tripButtons = names.filter((n) => n.startsWith('button:') && n.includes(` ${words.km}`)).length;
  check(trips > 0 && tripButtons >= trips, `${tripButtons} of the trip list's ${trips} trips in the accessibility tree`);
  const gpx = names.filter((n) => n === `button:${words.download('GPX')}`).length;
  check(gpx >= cards, `${gpx} "${words.download('GPX')}" buttons in the accessibility tree for ${cards} cards`);
  // A line's name around a trip's name: "The line of …", "… の線".
  const [before, after] = words.mapLine('\u0000').split('\u0000');
  check(names.some((n) => n.startsWith(`image:${before}`) && n.endsWith(after) && n.length > `image:${before}${after}`.length),
    `no line of the map in the accessibility tree by its name ("${words.mapLine('…')}")`);
}

// The checks in the language of `words` (en.js's or ja.js's), on pages of a context of their own, each given to
// `prepare` before it loads (to choose the page's language as the switch does); the screenshot is `screenshot`.
export async function checkPhone({ browser, words, prepare = async () => {}, screenshot = 'page-phone.png', siteDir,
  buildDir, webDir, outDir, sample, photos, check }) {
  const days = path.join(outDir, 'phone_days');
  fs.rmSync(days, { recursive: true, force: true });
  spawnSync(path.join(buildDir, 'tests', 'fixtures', 'make_drive_logs'), ['--days', String(DAY_LOGS), days]);
  const axePath = path.join(webDir, 'node_modules', 'axe-core', 'axe.min.js');
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await prepare(page);
    await page.setViewport(PHONE);
    page.on('pageerror', (error) => check(false, `script error in the page: ${error.stack || error.message}`));
    await page.goto(pathToFileURL(path.join(siteDir, 'index.html')).href);
    await openFiles(page, { sample, days, photos, words });
    const cut = await cutOff(page);
    check(cut.length === 0, `at 390×844 cut off or sideways: ${cut.slice(0, 20).join('; ')}`);
    const small = await smallTargets(page, TARGET_PX);
    check(small.length === 0, `${small.length} targets under ${TARGET_PX}×${TARGET_PX} px at 390×844: ${small.join('; ')}`);
    await sortsBy(page, check, words);
    await namedInTree(page, check, 1 + DAY_LOGS, words);
    await page.screenshot({ path: path.join(outDir, screenshot) });
    console.log(`screenshot at a phone's size: ${path.join(outDir, screenshot)}`);
    const phoneFaults = await axeViolations(page, axePath);
    check(phoneFaults.length === 0, `accessibility at 390×844 (${words.languageLabel}): ${phoneFaults.join('; ')}`);
    const desktop = await context.newPage();
    await prepare(desktop);
    await desktop.setViewport(DESKTOP);
    desktop.on('pageerror', (error) => check(false, `script error in the page: ${error.stack || error.message}`));
    await desktop.goto(pathToFileURL(path.join(siteDir, 'index.html')).href);
    await openFiles(desktop, { sample, days, photos, words });
    const desktopFaults = await axeViolations(desktop, axePath);
    check(desktopFaults.length === 0, `accessibility at 1280×800 (${words.languageLabel}): ${desktopFaults.join('; ')}`);
  } finally {
    await context.close();
  }
}
