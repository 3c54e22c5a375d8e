// For the browser test (tests/web/page_test.mjs): window.trackPage, the
// same roads the buttons take, and what the page holds, read back.
import { zipOfAll } from './archive.js';
import { openFiles, removeEntry, zoneChanged } from './cards.js';
import { DOWNLOADS, downloadKey } from './download_table.js';
import { download } from './downloads.js';
import { allEntries, entryOf, upcomingId } from './files.js';
import { chartPointMarked, segmentLines, theMap } from './map.js';
import { outputOf } from './outputs.js';
import { photoCsv, photoLayer, photoList, photoSidecars } from './photos.js';
import { restartWorkers } from './pool.js';
import { anySoon } from './soon.js';
import { speedChartShown } from './speed_chart.js';
import { stopsBlob, stopsSettled } from './stops.js';
import { JST_OFFSET_MS, stampText } from './times.js';
import { chooseTrip, chosenTrip } from './trip_list.js';
import { tripTableBlob } from './trips.js';

async function base64Of(blob) {
  return new Promise((resolve) => {
    const reader = new FileReader();
    reader.onload = () => resolve(reader.result.substring(reader.result.indexOf(',') + 1));
    reader.readAsDataURL(blob);
  });
}

const busy = (entry) => /^(Queued|Converting)/.test(entry.status.textContent);

export function setUpProbe() {
  window.trackPage = {
    openFiles,
    nextId: upcomingId,
    // Whether the file's card has come to its end, converted or failed.
    settled(id) {
      const entry = entryOf(id);
      return Boolean(entry) && !busy(entry) && (!entry.opened || entry.tripsDone) && !anySoon();
    },
    // Whether every card has come to its end, those being read again too (a download may still be going on).
    allSettled() {
      return [...allEntries()].every((entry) => !entry.converting && (!entry.opened || entry.tripsDone)) && !anySoon();
    },
    // Whether the file is converted and on the map, its downloads offered (its trips may still be coming).
    drawn(id) {
      const entry = entryOf(id);
      return Boolean(entry) && (entry.drawn || (!busy(entry) && !entry.opened));
    },
    zoneChanged,
    // The output, and the seconds it took to come (the bytes' base64 apart).
    async output(id, program, format = '') {
      const started = performance.now();
      const output = await outputOf(entryOf(id), program, format);
      const seconds = (performance.now() - started) / 1000;
      return { status: output.status, err: output.err, seconds, base64: await base64Of(output.out) };
    },
    async download(id, program, format = '') {
      const entry = entryOf(id);
      const item = DOWNLOADS[entry.format].find((candidate) =>
        downloadKey(candidate.program, candidate.format) === downloadKey(program, format));
      if (!entry.downloadLines.has(downloadKey(program, format))) return { offered: false };
      return { offered: true, ...(await download(entry, item)), status: entry.status.textContent };
    },
    async entry(id) {
      const entry = entryOf(id);
      return { format: entry.format, path: entry.file.webkitRelativePath || entry.file.name,
        openedInParts: entry.opened ? entry.opened.joinedFrom : 0,
        status: entry.opened ? entry.opened.status : null,
        statusText: entry.status.textContent, cardText: entry.card.textContent,
        summary: entry.opened ? await entry.opened.messages.text() : '',
        summaryBase64: entry.opened ? await base64Of(entry.opened.messageBytes) : '',
        tracks: entry.opened ? entry.opened.tracks.map((track) => ({ name: track.name, points: track.points,
          segments: track.segments.length, first: track.first, last: track.last })) : [],
        waypoints: entry.opened ? entry.opened.waypoints : [],
        routes: entry.opened ? entry.opened.routes.map((route) => ({ name: route.name,
          points: route.points.map((point) => ({ name: point.name, position: point.position })) })) : [],
        waypointMarks: entry.card.isConnected ? document.querySelectorAll('.waypoint').length : 0,
        downloads: [...entry.downloadLines.keys()] };
    },
    async remove(id) {
      const reply = await removeEntry(entryOf(id));
      return { kept: reply ? reply.kept : null };
    },
    zonePatternCompiles() {
      try {
        new RegExp(document.getElementById('zone-offset').pattern, 'v');
        return true;
      } catch {
        return false;
      }
    },
    // The workers start again with these texts before and after their own (the test breaks them so), and so
    // does a worker that takes another's place after a failure, until the next call.
    restartWorker: restartWorkers,
    timeText: (stamp) => [stampText(stamp, 0), stampText(stamp, JST_OFFSET_MS)],
    // Every tooltip on the map open, and what they show.
    tooltips() {
      const shown = [];
      for (const group of [...[...allEntries()].map((entry) => entry.layers), photoLayer()]) {
        group.eachLayer((layer) => {
          if (!layer.getTooltip()) return;
          layer.openTooltip(layer.getLatLng ? layer.getLatLng() : layer.getBounds().getCenter());
          shown.push({ text: layer.getTooltip().getElement().textContent,
            elements: layer.getTooltip().getElement().querySelectorAll('img, script').length });
          layer.closeTooltip();
        });
      }
      return shown;
    },
    // The segments drawn as lines on the map, each track's in one line.
    lineCount: () => segmentLines([...allEntries()].map((entry) => entry.layers)),
    mapView() {
      const bounds = theMap().getBounds();
      return { south: bounds.getSouth(), north: bounds.getNorth(), west: bounds.getWest(), east: bounds.getEast() };
    },
    tripTableCsv: async () => base64Of(tripTableBlob()),
    // Whether the stops of the files open are in hand, and their table as the page's download holds it.
    stopsSettled,
    stopsCsv: async () => base64Of(stopsBlob()),
    // The zip "Download all" makes of these outputs (keys as downloadKey gives them).
    zipOfAll: async (keys) => base64Of((await zipOfAll(keys)).blob),
    // The photos as the page placed them, and its downloads for them.
    photos: () => photoList().map((photo) => ({ name: photo.name, path: photo.path, error: photo.error || '',
      utc: photo.utc ?? null, place: photo.place || null, offset: photo.offset ?? null })),
    // The map moved to a place, close up, and where on the screen the place is.
    showPlace(lat, lon) {
      theMap().setView([lat, lon], 18, { animate: false });
      const box = document.getElementById('map').getBoundingClientRect();
      const point = theMap().latLngToContainerPoint([lat, lon]);
      return { x: box.left + point.x, y: box.top + point.y };
    },
    sidecarsZip: async () => base64Of(photoSidecars()),
    exiftoolCsv: async () => base64Of(photoCsv()),
    tripRowCount: () => document.querySelectorAll('#trips tbody tr').length,
    // The speed chart's axis labels, point and stops, and where its mark is on the map.
    speedChart: () => speedChartShown(),
    chartMark() {
      const marked = chartPointMarked();
      return marked ? { lat: marked.lat, lon: marked.lng } : null;
    },
    // The map's new size taken (a phone's window, say) and the chosen trip shown whole in it again.
    fitChosen() {
      theMap().invalidateSize({ animate: false });
      if (chosenTrip()) chooseTrip(chosenTrip());
    },
  };
}
