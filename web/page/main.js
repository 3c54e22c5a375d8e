// The page: takes the user's files and photos, has its workers convert the
// files with the suite's programs (pool.js), and shows each file's card
// (cards.js), its tracks on the map (map.js), the trip list beside it
// (trip_list.js), the trip table (trips.js),
// "Download all" (archive.js) and the photos' places (photos.js).
import { setUpArchive } from './archive.js';
import { openFiles, zoneChanged } from './cards.js';
import { addScaleBar, setUpMap } from './map.js';
import { addPhotos, isPhoto, setUpPhotos } from './photos.js';
import { startWorkers } from './pool.js';
import { setUpProbe } from './probe.js';
import { setUpTripList } from './trip_list.js';
import { setUpTrips } from './trips.js';
import { zonePattern } from './zone.js';
import { setUpZoneChoice } from './zone_choice.js';

// The files of a drop, those in dropped folders too, however deep.
async function filesDropped(transfer) {
  const entries = [...transfer.items].map((item) => item.webkitGetAsEntry && item.webkitGetAsEntry()).filter(Boolean);
  if (entries.length === 0) return [...transfer.files];
  const files = [];
  const walk = async (entry) => {
    if (entry.isFile) {
      files.push(await new Promise((resolve, reject) => entry.file(resolve, reject)));
      return;
    }
    const reader = entry.createReader();
    for (;;) {
      const batch = await new Promise((resolve, reject) => reader.readEntries(resolve, reject));
      if (batch.length === 0) break;
      for (const child of batch) await walk(child);
    }
  };
  for (const entry of entries) await walk(entry);
  return files;
}

function setUp() {
  setUpProbe();
  setUpMap(document.getElementById('map-background'));
  addScaleBar();
  const folder = document.getElementById('folder-input');
  folder.addEventListener('change', () => { openFiles(folder.files); folder.value = ''; });
  startWorkers();
  setUpPhotos();
  setUpTripList();
  setUpTrips();
  setUpArchive();
  const input = document.getElementById('file-input');
  input.addEventListener('change', () => { openFiles(input.files); input.value = ''; });
  // Both zone fields take gpxtrack's grammar (zone.js) as their pattern.
  document.getElementById('camera-zone').pattern = zonePattern;
  setUpZoneChoice(zonePattern, zoneChanged);
  // Files and folders dropped anywhere on the page are taken; the box shows where.
  const zone = document.getElementById('drop-zone');
  document.addEventListener('dragover', (event) => { event.preventDefault(); zone.classList.add('over'); });
  document.addEventListener('dragleave', (event) => { if (!event.relatedTarget) zone.classList.remove('over'); });
  document.addEventListener('drop', (event) => {
    event.preventDefault();
    zone.classList.remove('over');
    // Photos among the dropped files go to the photos, the rest are tracks.
    filesDropped(event.dataTransfer).then((files) => {
      addPhotos(files.filter(isPhoto));
      return openFiles(files.filter((file) => !isPhoto(file)));
    });
  });
}

setUp();
