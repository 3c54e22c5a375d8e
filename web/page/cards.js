// A file's card: opens the file in the zone of the moment, shows its
// messages, its tracks (on the map and in a table), its waypoints and
// routes and its downloads, and takes it all away again on "Remove".
import { offerArchive } from './archive.js';
import { addDownloads } from './downloads.js';
import { element, nextTask, save } from './dom.js';
import { addEntry, allEntries, dropEntry, newFile, tripColour } from './files.js';
import { boundsAround, drawRoute, drawTrack, drawWaypoint, fitArchive, fitBeforeDrawing, newLayer } from './map.js';
import { forget, opening, outputOf, partsOf, supersede } from './outputs.js';
import { placePhotos, photoCount } from './photos.js';
import { beginOpening, drawSoon, endOpening, shareRead } from './progress.js';
import { protocol } from './protocol.js';
import { readAhead, sameContent, sizeOf } from './same_content.js';
import { soon } from './soon.js';
import { JST_OFFSET_MS, stampText } from './times.js';
import { loadTrips, renderTrips } from './trips.js';
import { labelled, say, worded } from './words.js';
import { zoneSeconds } from './zone.js';
import { currentZone, otherCommonZone, zoneWords } from './zone_choice.js';

// A folder's files are given their cards a few dozen to a task, so that the page answers while a thousand arrive.
const CARDS_AT_ONCE = 50;

function timeCell(stamp) {
  if (!stamp) return element('td', { text: '—' });
  return element('td', {}, [`${stampText(stamp, 0)} `, element('span', worded('utc')), element('br'),
    `${stampText(stamp, JST_OFFSET_MS)} `, element('span', worded('jst'))]);
}

// A table of the card's, its caption and its columns' titles by their words' keys.
function table(className, caption, titles, rows) {
  const head = element('tr', {}, titles.map((title) => element('th', { scope: 'col', ...worded(title) })));
  // It may scroll sideways in the panel: the keyboard reaches it.
  return element('div', { class: 'table-scroll', tabindex: '0', role: 'region', ...labelled(caption) }, [
    element('table', { class: className }, [element('caption', worded(caption)),
      element('thead', {}, [head]), element('tbody', {}, rows)]),
  ]);
}

// A file's waypoints and routes on the map, and a table of them on its card.
function drawWaypointsAndRoutes(entry, bounds) {
  const { waypoints, routes } = entry.opened;
  const rows = [];
  for (const waypoint of waypoints) {
    drawWaypoint(entry.layers, waypoint, entry.colour);
    bounds.push(waypoint.position);
    rows.push(element('tr', {}, [element('td', worded('waypoint')), element('td', { text: waypoint.name }),
      element('td', { text: waypoint.position.map((degrees) => degrees.toFixed(8)).join(', ') })]));
  }
  for (const route of routes) {
    const line = route.points.map((point) => point.position);
    if (line.length > 0) {
      drawRoute(entry.layers, route, line, entry.colour);
      bounds.push(...line);
    }
    rows.push(element('tr', {}, [element('td', worded('route')), element('td', { text: route.name }),
      element('td', worded('routePoints', route.points.length))]));
  }
  if (rows.length > 0) entry.body.append(table('waypoints', 'waypointsCaption', ['kindColumn', 'nameColumn', 'whereColumn'], rows));
}

// A track at a time, each in a task of its own, so that a file of many
// long tracks never holds the page.
async function drawTracks(entry, tracks, current) {
  const bounds = [];
  const rows = [];
  if (![...allEntries()].some((other) => other !== entry && other.bounds)) fitBeforeDrawing(tracks);
  for (const [i, track] of tracks.entries()) {
    await nextTask();
    // A conversion begun again since draws the file anew.
    if (!current()) return;
    const colour = tripColour(entry, i);
    const drawn = drawTrack(entry.layers, track, colour, `${entry.id}-${i}`);
    if (drawn.bounds) bounds.push(drawn.bounds.getSouthWest(), drawn.bounds.getNorthEast());
    entry.trackBounds.push(drawn.bounds);
    entry.trackDrawn.push(drawn);
    rows.push(element('tr', {}, [
      element('td', {}, [element('span', { class: 'swatch', style: `background:${colour}`, 'aria-hidden': 'true' }),
        track.name]),
      element('td', { text: track.description }),
      element('td', { text: String(track.points) }),
      element('td', { text: String(track.segments.length) }),
      timeCell(track.first),
      timeCell(track.last),
    ]));
  }
  drawWaypointsAndRoutes(entry, bounds);
  entry.bounds = boundsAround(bounds);
  soon(fitArchive);
  if (rows.length === 0) return;
  entry.body.append(table('tracks', 'tracksCaption',
    ['trackColumn', 'descriptionColumn', 'pointsColumn', 'segmentsColumn', 'firstPointColumn', 'lastPointColumn'], rows));
}

// A file's messages: the first of them and how many more there are, and
// the whole list as a download; a damaged archive's hundreds of thousands of
// warnings would hold the page for seconds.
// Where the card says in plain words what the file holds, the messages are a click away.
function showMessages(entry, opened, folded) {
  const more = opened.messageLines - protocol.messageLinesShown;
  // The page's words after the program's messages, apart from them: they change language, the messages never.
  const shown = more > 0 ? [opened.messagesHead, element('span', worded('moreLines', more))] : [opened.messagesHead];
  // It scrolls: the keyboard reaches it.
  const parts = [element('pre', { class: 'summary', tabindex: '0', ...labelled('messagesOf', entry.file.name) }, shown)];
  if (more > 0) {
    const all = element('button', { type: 'button', ...worded('downloadMessages') });
    all.addEventListener('click', () => save(opened.messageBytes, `${entry.base}.messages.txt`));
    parts.push(element('p', {}, [all]));
  }
  entry.body.append(...(folded ? [element('details', {}, [element('summary', worded('programMessages')), ...parts])]
    : parts));
}

// Which zone the file's times were read in (the core says which when none was
// chosen), with a button that reads this file alone in the other common zone;
// or that a zone does not apply to it.
function zoneNote(entry, opened) {
  if (!opened.zoneApplies) {
    return entry.zone ? element('p', { class: 'zone-note', ...worded('zoneNotApplied', zoneWords(zoneSeconds(entry.zone)), opened.format) }) : null;
  }
  const seconds = opened.zone ? zoneSeconds(opened.zone) : opened.defaultZoneSeconds;
  const words = zoneWords(seconds);
  const other = otherCommonZone(seconds);
  const again = element('button', { type: 'button', ...worded('zoneReadAgain', other.words) });
  again.addEventListener('click', () => {
    entry.ownZone = other.zone;
    // The button goes with the card's old content: the keyboard finds the new one where it was.
    convert(entry).then(() => { const button = entry.body.querySelector('.zone-note button'); if (button) button.focus(); });
  });
  return element('p', { class: 'zone-note' },
    [element('span', opened.zone ? worded('zoneReadAs', words) : worded('zoneReadAsKind', words, opened.format)), ' ', again]);
}

// What the opening's requests tell of their progress: the card says when a
// worker has taken the file and how much of it has been read, and so does
// the line over all the files being opened.
const READING_WORDS = ['queued', 'converting', 'readShare'];
function hearing(entry) {
  const read = new Map();
  return {
    taken: () => { if (entry.status.dataset.words === 'queued') say(entry.status, 'converting'); },
    read: (number, bytes, size) => {
      read.set(number, bytes);
      const share = size > 0 ? Math.min(1, [...read.values()].reduce((sum, b) => sum + b, 0) / size) : 0;
      // The first news at once (a small file's opening ends before the next drawing), the rest a moment later,
      // unless the card has said meanwhile how the opening ended.
      const draw = () => { if (READING_WORDS.includes(entry.status.dataset.words)) say(entry.status, 'readShare', share, size); };
      if (entry.status.dataset.words === 'readShare') drawSoon(entry.status, draw);
      else draw();
      shareRead(entry.id, share);
    },
  };
}

// The card's line once the file is converted, its words' key and values: what
// the opening gave, in plain words where a file taken for a drive log did not convert.
function outcome(entry, opened) {
  const content = opened.content;
  if (opened.status !== 0 && content && content.kind !== 'drive log') {
    if (content.kind === 'empty') return ['emptyFile'];
    if (content.kind === 'cut short') return ['cutShort', content.fileBytes, content.neededBytes];
    return ['noDriveLog'];
  }
  return [opened.status === 0 ? 'converted' : 'stopped', opened.format, opened.seconds];
}

// Converts the file to GPX in the zone of the moment and shows what came of
// it. A conversion begun again (the zone changed) ends the one before: its
// replies are not heard, and it stops at its next step.
async function convert(entry) {
  // A count, not a flag: a conversion begun again overlaps the end of the one it ends.
  entry.converting += 1;
  try {
    return await readFile(entry);
  } finally {
    entry.converting -= 1;
  }
}

async function readFile(entry) {
  supersede(entry, 'the zone changed while it converted; it converts again in the new zone');
  const conversion = entry.conversion;
  const current = () => entry.conversion === conversion;
  entry.zone = entry.ownZone === null ? currentZone() : entry.ownZone;
  entry.outputs.clear();
  entry.textPlan = null;
  entry.points = null;
  entry.trips = [];
  entry.trackBounds = [];
  entry.trackDrawn = [];
  entry.bounds = null;
  entry.opened = null;
  entry.drawn = false;
  entry.tripsDone = false;
  entry.layers.clearLayers();
  entry.body.replaceChildren();
  offerArchive();
  entry.status.className = '';
  say(entry.status, 'queued');
  beginOpening(entry.id);
  const hear = hearing(entry);
  let opened;
  const started = performance.now();
  try {
    const parts = await partsOf(entry, hear);
    if (!current()) return entry;
    entry.parts = parts.parts;
    entry.textPlan = parts.textPlan;
    entry.zoneApplies = parts.zoneApplies;
    // The trip table is asked for at once, in the same parts, behind the
    // map's: the drives are on the map as soon as the workers can draw them,
    // and the table, whose geodesics make it the longer conversion, follows.
    const map = opening(entry, hear);
    outputOf(entry, protocol.openProgram, protocol.tripTable).catch(() => null);
    opened = await map;
    if (!current()) return entry;
    opened.seconds = (performance.now() - started) / 1000;
  } catch (error) {
    if (!current()) return entry;
    say(entry.status, 'failedInBrowser', error.message);
    entry.status.className = 'status-failed';
    entry.failed = true;
    endOpening(entry.id);
    return entry;
  }
  entry.failed = false;
  endOpening(entry.id);
  entry.opened = opened;
  entry.format = opened.format;
  say(entry.status, ...outcome(entry, opened));
  if (opened.status !== 0) entry.status.className = 'status-failed';
  const note = zoneNote(entry, opened);
  if (note) entry.body.append(note);
  showMessages(entry, opened, opened.status !== 0 && opened.content && opened.content.kind !== 'drive log');
  try {
    await drawTracks(entry, opened.tracks, current);
  } catch (error) {
    // The file is converted whatever the map makes of it: its downloads and trips stay.
    entry.body.append(element('p', { class: 'status-failed', ...worded('mapFailed', error.message) }));
  }
  if (!current()) return entry;
  entry.drawn = true;
  addDownloads(entry, opened);
  offerArchive();
  try {
    await loadTrips(entry);
  } catch (error) {
    if (!current()) return entry;
    entry.trips = [];
    entry.body.append(element('p', { class: 'status-failed', ...worded('tripTableFailed', error.message) }));
  }
  if (!current()) return entry;
  entry.tripsDone = true;
  soon(renderTrips);
  // Photos chosen before the drives were opened find their places on them now.
  if (photoCount() > 0) soon(placePhotos);
  return entry;
}

// The card goes, with its lines on the map and what the worker keeps for it.
export function removeEntry(entry) {
  supersede(entry, 'its card went');
  endOpening(entry.id);
  entry.layers.remove();
  const shelf = entry.card.parentElement;
  entry.card.remove();
  if (shelf.childElementCount === 0) shelf.remove();
  dropEntry(entry);
  offerArchive();
  soon(renderTrips);
  soon(fitArchive);
  if (photoCount() > 0) soon(placePhotos);
  return forget(entry).catch(() => null);
}

// The cards go on shelves of a few dozen each: a card whose height changes
// (its status, its tables, its downloads arriving) has its shelf laid out
// again, not every card before and after it.
const CARDS_A_SHELF = 32;
function resultsShelf() {
  const results = document.getElementById('results');
  const last = results.lastElementChild;
  if (last && last.childElementCount < CARDS_A_SHELF) return last;
  return results.appendChild(element('div', { class: 'shelf' }));
}

// A card for a file, its status line saying `status`, its words' key and values.
function newCard(file, status) {
  const { id, colour } = newFile();
  const line = element('p', { ...worded(...status), role: 'status' });
  const remove = element('button', { type: 'button', class: 'remove', ...worded('remove'), ...labelled('removeFile', file.name) });
  const body = element('div');
  const card = element('article', { class: 'result', 'aria-labelledby': `file-${id}` },
    [element('h3', { id: `file-${id}`, text: file.name }), line, body, remove]);
  resultsShelf().append(card);
  const entry = { id, file, card, status: line, body, outputs: new Map(), format: null, opened: null, zone: '', trips: [],
    ownZone: null, converting: 0, parts: [protocol.wholeFile], written: new Map(), conversion: null, failed: false,
    zoneApplies: null, textPlan: null, colour, trackColours: [colour], bounds: null, trackBounds: [], trackDrawn: [],
    base: file.name.replace(/\.[^.]*$/, ''), layers: newLayer(), downloadLines: new Map() };
  addEntry(entry);
  remove.addEventListener('click', () => removeEntry(entry));
  return entry;
}

// A dropped file the browser could not hand over: a card that says so.
export function unreadableFile(name, message) {
  const entry = newCard({ name, size: 0, webkitRelativePath: '' }, ['unreadable', message]);
  entry.status.className = 'status-failed';
  entry.failed = true;
  return entry.id;
}

// Says on the page what came of a file that opened no card.
function fileNote(...words) {
  document.getElementById('file-notes').append(element('li', worded(...words)));
}

// The files open (not those that failed in the browser), whose twins open no card.
const openEntries = () => [...allEntries()].filter((entry) => !entry.failed && entry.file instanceof Blob);

// Opens the files, each on a card of its own; their ids once every one has
// come to its end. A file whose content is already open opens no second
// card (its trips would count twice): the page says so. Only a file of an
// open file's size can be its twin; the files open and their sizes are
// looked at again with each batch (a card may have gone meanwhile), not for
// each file: a folder of a thousand would look a million times.
export async function openFiles(files) {
  const converting = [];
  const list = Array.from(files);
  let open = [];
  let sizes = new Set();
  for (const [i, file] of list.entries()) {
    if (i % CARDS_AT_ONCE === 0) {
      if (i > 0) await nextTask();
      open = openEntries();
      sizes = new Set(open.map((entry) => sizeOf(entry.file)));
      // Their sizes are read here, a batch at a time: a file's first size costs a call to the browser.
      await readAhead(list.slice(i, i + CARDS_AT_ONCE), open);
    }
    const same = sizes.has(sizeOf(file)) && await sameContent(file, open);
    if (same) {
      fileNote('alreadyOpen', file.webkitRelativePath || file.name, same.file.webkitRelativePath || same.file.name);
      continue;
    }
    const entry = newCard(file, ['queued']);
    converting.push(convert(entry));
    open.push(entry);
    sizes.add(sizeOf(file));
  }
  const entries = await Promise.all(converting);
  return entries.map((entry) => entry.id);
}

// Another zone chosen after opening: every file it applies to is read in it
// again, those read in a zone of their own and those still converting too
// (a file whose format is not yet known among them).
export function zoneChanged() {
  const zone = currentZone();
  const converting = [];
  for (const entry of allEntries()) {
    if (entry.failed || entry.zoneApplies === false) continue;
    entry.ownZone = null;
    if (entry.zone !== zone) converting.push(convert(entry));
  }
  return Promise.all(converting);
}
