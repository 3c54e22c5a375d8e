// A file's card: opens the file in the zone of the moment, shows its
// messages, its tracks (on the map and in a table), its waypoints and
// routes and its downloads, and takes it all away again on "Remove".
import { addDownloads } from './downloads.js';
import { element, nextTask, save } from './dom.js';
import { addEntry, allEntries, dropEntry, newFile, tripColour } from './files.js';
import { boundsAround, drawRoute, drawTrack, drawWaypoint, fitArchive, newLayer } from './map.js';
import { forget, opening, outputOf, partsOf } from './outputs.js';
import { placePhotos, photoCount } from './photos.js';
import { protocol } from './protocol.js';
import { soon } from './soon.js';
import { JST_OFFSET_MS, stampText } from './times.js';
import { loadTrips, renderTrips } from './trips.js';
import { zoneSeconds } from './zone.js';
import { currentZone, otherCommonZone, zoneWords } from './zone_choice.js';

// A folder's files are given their cards a few dozen to a task, so that the page answers while a thousand arrive.
const CARDS_AT_ONCE = 50;

// The card's words about the zone its times were read in.
const ZONE_TEXTS = {
  notApplied: (words, format) => `The zone chosen above, ${words}, does not apply to ${format}s: their records carry UTC.`,
  readAs: (words) => `Times read as ${words}.`,
  readAsKind: (words, format) => `Times read as ${words}, as ${format} is when no zone is chosen.`,
  readAgain: (words) => `Read as ${words} instead`,
};

function timeCell(stamp) {
  if (!stamp) return element('td', { text: '—' });
  return element('td', {}, [`${stampText(stamp, 0)} UTC`, element('br'), `${stampText(stamp, JST_OFFSET_MS)} JST`]);
}

function table(className, caption, titles, rows) {
  const head = element('tr', {}, titles.map((title) => element('th', { scope: 'col', text: title })));
  // It may scroll sideways in the panel: the keyboard reaches it.
  return element('div', { class: 'table-scroll', tabindex: '0', role: 'region', 'aria-label': caption }, [
    element('table', { class: className }, [element('caption', { text: caption }),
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
    rows.push(element('tr', {}, [element('td', { text: 'waypoint' }), element('td', { text: waypoint.name }),
      element('td', { text: waypoint.position.map((degrees) => degrees.toFixed(8)).join(', ') })]));
  }
  for (const route of routes) {
    const line = route.points.map((point) => point.position);
    if (line.length > 0) {
      drawRoute(entry.layers, route, line, entry.colour);
      bounds.push(...line);
    }
    rows.push(element('tr', {}, [element('td', { text: 'route' }), element('td', { text: route.name }),
      element('td', { text: `${route.points.length} points` })]));
  }
  if (rows.length > 0) entry.body.append(table('waypoints', 'Waypoints and routes on the map', ['Kind', 'Name', 'Where'], rows));
}

// A track at a time, each in a task of its own, so that a file of many
// long tracks never holds the page.
async function drawTracks(entry, tracks) {
  const bounds = [];
  const rows = [];
  for (const [i, track] of tracks.entries()) {
    await nextTask();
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
  entry.body.append(table('tracks', 'Tracks on the map',
    ['Track', 'Description', 'Points', 'Segments', 'First point', 'Last point'], rows));
}

// A file's messages: the first of them and how many more there are, and
// the whole list as a download; a damaged archive's hundreds of thousands of
// warnings would hold the page for seconds.
function showMessages(entry, opened) {
  const more = opened.messageLines - protocol.messageLinesShown;
  const shown = more > 0 ? `${opened.messagesHead}… and ${more} more lines` : opened.messagesHead;
  // It scrolls: the keyboard reaches it.
  entry.body.append(element('pre', { class: 'summary', tabindex: '0', 'aria-label': `Messages for ${entry.file.name}`,
    text: shown }));
  if (more <= 0) return;
  const all = element('button', { type: 'button', text: 'Download all the messages' });
  all.addEventListener('click', () => save(opened.messageBytes, `${entry.base}.messages.txt`));
  entry.body.append(element('p', {}, [all]));
}

// Which zone the file's times were read in (the core says which when none was
// chosen), with a button that reads this file alone in the other common zone;
// or that a zone does not apply to it.
function zoneNote(entry, opened) {
  if (!opened.zoneApplies) {
    return entry.zone ? element('p', { class: 'zone-note', text: ZONE_TEXTS.notApplied(zoneWords(zoneSeconds(entry.zone)), opened.format) }) : null;
  }
  const seconds = opened.zone ? zoneSeconds(opened.zone) : opened.defaultZoneSeconds;
  const words = zoneWords(seconds);
  const other = otherCommonZone(seconds);
  const again = element('button', { type: 'button', text: ZONE_TEXTS.readAgain(other.words) });
  again.addEventListener('click', () => {
    entry.ownZone = other.zone;
    // The button goes with the card's old content: the keyboard finds the new one where it was.
    convert(entry).then(() => { const button = entry.body.querySelector('.zone-note button'); if (button) button.focus(); });
  });
  return element('p', { class: 'zone-note' },
    [opened.zone ? ZONE_TEXTS.readAs(words) : ZONE_TEXTS.readAsKind(words, opened.format), ' ', again]);
}

// Converts the file to GPX in the zone of the moment and shows what came of it.
async function convert(entry) {
  entry.converting = true;
  try {
    return await readFile(entry);
  } finally {
    entry.converting = false;
  }
}

async function readFile(entry) {
  entry.zone = entry.ownZone === null ? currentZone() : entry.ownZone;
  entry.outputs.clear();
  entry.points = null;
  entry.trips = [];
  entry.trackBounds = [];
  entry.trackDrawn = [];
  entry.bounds = null;
  entry.layers.clearLayers();
  entry.body.replaceChildren();
  entry.status.className = '';
  entry.status.textContent = 'Waiting for the converter…';
  entry.written.clear();
  let opened;
  const started = performance.now();
  try {
    entry.parts = await partsOf(entry);
    // The trip table is asked for at once, in the same parts, and first: its
    // geodesics make it the longer conversion.
    outputOf(entry, protocol.openProgram, protocol.tripTable).catch(() => null);
    opened = await opening(entry);
    opened.seconds = (performance.now() - started) / 1000;
  } catch (error) {
    entry.status.textContent = `The conversion failed in the browser: ${error.message}`;
    entry.status.className = 'status-failed';
    return entry;
  }
  entry.opened = opened;
  entry.format = opened.format;
  const outcome = opened.status === 0 ? 'converted'
    : 'stopped with an error (exit status 1); what was converted so far is kept';
  entry.status.textContent = `${opened.format}, ${outcome} in ${opened.seconds.toFixed(1)} s.`;
  if (opened.status !== 0) entry.status.className = 'status-failed';
  const note = zoneNote(entry, opened);
  if (note) entry.body.append(note);
  showMessages(entry, opened);
  entry.drawn = false;
  try {
    await drawTracks(entry, opened.tracks);
  } catch (error) {
    // The file is converted whatever the map makes of it: its downloads and trips stay.
    entry.body.append(element('p', { class: 'status-failed', text: `The map could not draw this file: ${error.message}` }));
  }
  entry.drawn = true;
  addDownloads(entry, opened);
  entry.tripsDone = false;
  try {
    await loadTrips(entry);
  } catch (error) {
    entry.trips = [];
    entry.body.append(element('p', { class: 'status-failed', text: `The trip table failed in the browser: ${error.message}` }));
  }
  entry.tripsDone = true;
  soon(renderTrips);
  // Photos chosen before the drives were opened find their places on them now.
  if (photoCount() > 0) soon(placePhotos);
  return entry;
}

// The card goes, with its lines on the map and what the worker keeps for it.
export function removeEntry(entry) {
  entry.layers.remove();
  entry.card.remove();
  dropEntry(entry);
  soon(renderTrips);
  soon(fitArchive);
  if (photoCount() > 0) soon(placePhotos);
  return forget(entry).catch(() => null);
}

async function openFile(file) {
  const { id, colour } = newFile();
  const status = element('p', { text: 'Waiting for the converter…', role: 'status' });
  const remove = element('button', { type: 'button', class: 'remove', text: 'Remove', 'aria-label': `Remove ${file.name}` });
  const body = element('div');
  const card = element('article', { class: 'result', 'aria-labelledby': `file-${id}` },
    [element('h3', { id: `file-${id}`, text: file.name }), status, body, remove]);
  document.getElementById('results').append(card);
  const entry = { id, file, card, status, body, outputs: new Map(), format: null, opened: null, zone: '', trips: [],
    ownZone: null, converting: false,
    parts: [protocol.wholeFile], written: new Map(),
    colour, trackColours: [colour], bounds: null, trackBounds: [], trackDrawn: [],
    base: file.name.replace(/\.[^.]*$/, ''), layers: newLayer(), downloadLines: new Map() };
  addEntry(entry);
  remove.addEventListener('click', () => removeEntry(entry));
  return convert(entry);
}

// Opens the files, each on a card of its own; their ids once every one has come to its end.
export async function openFiles(files) {
  const converting = [];
  for (const [i, file] of Array.from(files).entries()) {
    if (i > 0 && i % CARDS_AT_ONCE === 0) await nextTask();
    converting.push(openFile(file));
  }
  const entries = await Promise.all(converting);
  return entries.map((entry) => entry.id);
}

// Another zone chosen after opening: every file it applies to is read in it
// again, those read in a zone of their own too.
export function zoneChanged() {
  const zone = currentZone();
  const converting = [];
  for (const entry of allEntries()) {
    if (!entry.opened || !entry.opened.zoneApplies) continue;
    entry.ownZone = null;
    if (entry.zone !== zone) converting.push(convert(entry));
  }
  return Promise.all(converting);
}
