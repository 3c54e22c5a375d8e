// The page: takes the user's files and photos, has its workers convert the
// files with the suite's programs (pool.js), and shows each file's card
// (cards.js), its tracks on the map (map.js), the trip list beside it
// (trip_list.js), the trip table (trips.js),
// "Download all" (archive.js) and the photos' places (photos.js).
import { setUpArchive } from './archive.js';
import { openFiles, unreadableFile, zoneChanged } from './cards.js';
import { addScaleBar, setUpMap } from './map.js';
import { addPhotos, isPhoto, setUpPhotos } from './photos.js';
import { startWorkers } from './pool.js';
import { setUpProbe } from './probe.js';
import { setUpTripList } from './trip_list.js';
import { setUpTrips } from './trips.js';
import { setUpLanguage } from './words.js';
import { zonePattern } from './zone.js';
import { setUpZoneChoice } from './zone_choice.js';

// The files of a drop, those in dropped folders too, however deep, and
// those the browser would not hand over by their entries: a top-level file
// is then taken from the drop's list of files, which the browser fills
// apart (it is read now, while the drop lasts); any other is named with why.
async function filesDropped(transfer) {
  const entries = [...transfer.items].map((item) => item.webkitGetAsEntry && item.webkitGetAsEntry()).filter(Boolean);
  const listed = [...transfer.files];
  if (entries.length === 0) return { files: listed, unreadable: [] };
  const files = [];
  const unreadable = [];
  const walk = async (entry, topLevel) => {
    if (entry.isFile) {
      try {
        files.push(await new Promise((resolve, reject) => entry.file(resolve, reject)));
      } catch (error) {
        const file = topLevel ? listed.find((candidate) => candidate.name === entry.name) : null;
        if (file) files.push(file);
        else unreadable.push({ name: entry.fullPath || entry.name, message: `${error.name}: ${error.message}` });
      }
      return;
    }
    const reader = entry.createReader();
    for (;;) {
      const batch = await new Promise((resolve, reject) => reader.readEntries(resolve, reject));
      if (batch.length === 0) break;
      for (const child of batch) await walk(child, false);
    }
  };
  for (const entry of entries) await walk(entry, true);
  return { files, unreadable };
}

// The files of a drop opened: photos among them go to the photos, the rest
// are tracks; a file the browser would not hand over gets a card that says so.
async function openDropped(transfer) {
  const { files, unreadable } = await filesDropped(transfer);
  const ids = unreadable.map((file) => unreadableFile(file.name, file.message));
  addPhotos(files.filter(isPhoto));
  return [...ids, ...await openFiles(files.filter((file) => !isPhoto(file)))];
}

function setUp() {
  // The page's words first, in the language the user reads (words.js).
  setUpLanguage();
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
    openDropped(event.dataTransfer);
  });
}

setUp();
