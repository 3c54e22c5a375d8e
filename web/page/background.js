// The map's background, by the switch "Map background": the outline of land
// and sea that ships with the page (Natural Earth's land at 1:50 million,
// through world-atlas), OpenStreetMap's tiles from the internet, or a map file
// of the user's own. The outline is always beneath, so that the map is never
// a blank panel: without a network, outside a map file's area, or before a
// file is chosen. Only the online tiles leave the computer.
import { feature } from 'topojson-client';
import land from 'world-atlas/land-50m.json';
import { openMapFile } from './pmtiles_file.js';
import { say } from './words.js';

// Where the switch keeps its choice (the key the on/off switch before it used).
export const BACKGROUND_KEY = 'drivelog-tracks.map-background';
export const CHOICES = ['outline', 'online', 'file'];
const DEFAULT_CHOICE = 'outline';
// The on/off switch's choices, read as the choices that do the same.
const OLDER_CHOICES = { on: 'online', off: 'outline' };

// The outline's colours: OpenStreetMap's land and water, so that the choices look alike.
export const OUTLINE_COLOURS = { land: '#f2efe9', sea: '#aad3df', coast: '#8fb3c2' };
// The outline's pane: under the tile pane (200), so that tiles of either other choice cover it, and so under the
// overlay pane (400) that holds the tracks.
const OUTLINE_PANE = 'outline';
const OUTLINE_PANE_Z = 150;

// The choice the page was left with, or the outline.
export function rememberedChoice(storage) {
  const stored = storage.getItem(BACKGROUND_KEY);
  const choice = OLDER_CHOICES[stored] || stored;
  return CHOICES.includes(choice) ? choice : DEFAULT_CHOICE;
}

// Land drawn on a sea colour, in its own pane on one canvas, not answering the pointer.
export function outlineLayer(L, map) {
  const pane = map.createPane(OUTLINE_PANE);
  pane.style.zIndex = String(OUTLINE_PANE_Z);
  pane.style.pointerEvents = 'none';
  map.getContainer().style.backgroundColor = OUTLINE_COLOURS.sea;
  return L.geoJSON(feature(land, land.objects.land), {
    pane: OUTLINE_PANE,
    renderer: L.canvas({ pane: OUTLINE_PANE }),
    interactive: false,
    style: { color: OUTLINE_COLOURS.coast, weight: 1, fillColor: OUTLINE_COLOURS.land, fillOpacity: 1 },
    attribution: 'Land: <a href="https://www.naturalearthdata.com/">Natural Earth</a>',
  });
}

// OpenStreetMap's tiles: their servers learn which area is shown.
export function onlineLayer(L) {
  return L.tileLayer('https://tile.openstreetmap.org/{z}/{x}/{y}.png', {
    maxZoom: 19,
    attribution: '&copy; <a href="https://www.openstreetmap.org/copyright">OpenStreetMap</a> contributors',
  });
}

// The switch: its radio buttons (name "map-background"), its file input and its status line, all inside root.
export function setUpBackground(L, map, root, storage = localStorage) {
  const radios = [...root.querySelectorAll('input[type="radio"][name="map-background"]')];
  const fileInput = root.querySelector('input[type="file"]');
  const status = root.querySelector('[role="status"]');
  const online = onlineLayer(L);
  const state = { choice: rememberedChoice(storage), file: null, opening: 0 };
  outlineLayer(L, map).addTo(map);

  const show = () => {
    for (const radio of radios) radio.checked = radio.value === state.choice;
    if (state.choice === 'online') online.addTo(map);
    else online.remove();
    if (state.file && state.choice === 'file') state.file.layer.addTo(map);
    else if (state.file) state.file.layer.remove();
  };
  const choose = (choice) => {
    state.choice = choice;
    storage.setItem(BACKGROUND_KEY, choice);
    show();
  };

  for (const radio of radios) {
    radio.addEventListener('change', () => {
      if (!radio.checked) return;
      choose(radio.value);
      if (radio.value === 'file' && !state.file) say(status, 'chooseMapFile');
    });
  }
  fileInput.addEventListener('change', async () => {
    const file = fileInput.files[0];
    fileInput.value = '';
    if (!file) return;
    const opening = ++state.opening;
    if (state.file) state.file.layer.remove();
    state.file = null;
    choose('file');
    say(status, 'openingMapFile', file.name);
    try {
      const opened = await openMapFile(L, file, 'tilePane');
      if (opening !== state.opening) return;
      state.file = { ...opened, name: file.name };
      show();
      say(status, 'mapFileOpened', file.name, opened.kind, opened.minZoom, opened.maxZoom);
    } catch (error) {
      if (opening !== state.opening) return;
      say(status, 'mapFileFailed', file.name, error.message);
    }
  });
  show();
  if (state.choice === 'file') {
    say(status, 'mapFileLost');
  }
}
