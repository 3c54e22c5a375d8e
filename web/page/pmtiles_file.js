// A map file of the user's own: a PMTiles archive on this computer, read
// where it lies. The pmtiles package asks its source for byte ranges (the
// header, a directory, one tile), and a File gives each of them by slice, so
// an archive of gigabytes is neither read whole nor sent anywhere. Raster
// tiles become images from Blob URLs; vector tiles are drawn by
// protomaps-leaflet.
import { PMTiles, TileType } from 'pmtiles';
import { leafletLayer, PolygonSymbolizer, LineSymbolizer, CircleSymbolizer, GeomType } from 'protomaps-leaflet';
import { phrase } from './words.js';

// The pmtiles package's Source: byte ranges of the chosen file.
export class FileSlices {
  constructor(file) {
    this.file = file;
  }

  // The archive's directories are cached under this key: another file of the same name is another key.
  getKey() {
    return `${this.file.name}|${this.file.size}|${this.file.lastModified}`;
  }

  async getBytes(offset, length, signal) {
    const data = await this.file.slice(offset, offset + length).arrayBuffer();
    if (signal && signal.aborted) throw new DOMException('The tile is no longer wanted', 'AbortError');
    return { data };
  }
}

// The image type of each raster tile type, for the Blob its bytes become.
const RASTER_TYPES = new Map([
  [TileType.Png, 'image/png'],
  [TileType.Jpeg, 'image/jpeg'],
  [TileType.Webp, 'image/webp'],
  [TileType.Avif, 'image/avif'],
]);

// Leaflet's tiles are 256 pixels; an archive's tiles are drawn at that size whatever their own.
const TILE_SIZE = 256;

// What the page says about an archive's kind, as words of the page (words.js's phrase).
function kindOf(header) {
  if (header.tileType === TileType.Mvt) return phrase('vectorTiles');
  const type = RASTER_TYPES.get(header.tileType);
  return type ? phrase('rasterTiles', type.slice('image/'.length).toUpperCase()) : null;
}

// The archive's own attribution is a text of the file's: shown as text, never as markup that would run in the page.
function attributionText(metadata) {
  const text = metadata && typeof metadata.attribution === 'string' ? metadata.attribution : '';
  const escapes = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' };
  return text.replace(/[&<>"']/g, (character) => escapes[character]);
}

// Where the archive has tiles, so that no tile outside is asked for.
function boundsOf(L, header) {
  const usable = [header.minLat, header.minLon, header.maxLat, header.maxLon].every(Number.isFinite) &&
    header.minLat < header.maxLat && header.minLon < header.maxLon;
  return usable ? L.latLngBounds([header.minLat, header.minLon], [header.maxLat, header.maxLon]) : undefined;
}

// Raster tiles: each an image of the archive's bytes, through a Blob URL let go once it has been drawn.
function rasterLayer(L, archive, header, options) {
  const type = RASTER_TYPES.get(header.tileType);
  const Layer = L.GridLayer.extend({
    createTile(coords, done) {
      const tile = document.createElement('img');
      tile.alt = '';
      tile.setAttribute('role', 'presentation');
      archive.getZxy(coords.z, coords.x, coords.y).then((found) => {
        if (!found) {
          done(null, tile);
          return;
        }
        const url = URL.createObjectURL(new Blob([found.data], { type }));
        tile.onload = () => {
          URL.revokeObjectURL(url);
          done(null, tile);
        };
        tile.onerror = () => {
          URL.revokeObjectURL(url);
          done(new Error('a tile of the map file is not an image'), tile);
        };
        tile.src = url;
      }, (error) => done(error, tile));
      return tile;
    },
  });
  return new Layer(options);
}

// Paint rules for vector tiles of any schema: each of the archive's layers, its areas filled, lines and points drawn.
function genericPaintRules(metadata) {
  const layers = Array.isArray(metadata && metadata.vector_layers) ? metadata.vector_layers : [];
  const rules = [];
  for (const layer of layers) {
    if (!layer || typeof layer.id !== 'string') continue;
    rules.push(
      { dataLayer: layer.id, symbolizer: new PolygonSymbolizer({ fill: '#d8d4c8', opacity: 0.6 }),
        filter: (zoom, feature) => feature.geomType === GeomType.Polygon },
      { dataLayer: layer.id, symbolizer: new LineSymbolizer({ color: '#8a8a8a', width: 1 }),
        filter: (zoom, feature) => feature.geomType === GeomType.Line },
      { dataLayer: layer.id, symbolizer: new CircleSymbolizer({ radius: 2, fill: '#6b6b6b' }),
        filter: (zoom, feature) => feature.geomType === GeomType.Point });
  }
  return rules;
}

// Vector tiles: Protomaps' basemap schema (its "earth" layer) in its light style, any other schema plainly.
function vectorLayer(L, archive, header, metadata, options) {
  // protomaps-leaflet builds its layer on the global L (L.GridLayer, L.DomUtil); where Leaflet came in as a module
  // there is none, and the one handed in is it.
  if (!globalThis.L) globalThis.L = L;
  const layers = Array.isArray(metadata && metadata.vector_layers) ? metadata.vector_layers : [];
  const protomaps = layers.some((layer) => layer && layer.id === 'earth');
  const style = protomaps ? { flavor: 'light', lang: 'en' } : { paintRules: genericPaintRules(metadata), labelRules: [] };
  return leafletLayer({ url: archive, maxDataZoom: header.maxZoom, ...style, ...options });
}

// Opens the file as a PMTiles archive and makes its Leaflet layer, in the given pane. It fails (with a message the
// page can show after the file's name) where the file is not an archive this page draws.
export async function openMapFile(L, file, pane) {
  const archive = new PMTiles(new FileSlices(file));
  let header;
  try {
    header = await archive.getHeader();
  } catch {
    throw new Error('is not a PMTiles archive');
  }
  const kind = kindOf(header);
  if (!kind) throw new Error('holds tiles of a type this page cannot draw');
  let metadata = {};
  try {
    metadata = await archive.getMetadata();
  } catch {
    metadata = {};
  }
  // Below the archive's least zoom the layer is not drawn (scaling its tiles down would ask for thousands of them);
  // above its greatest, its greatest zoom's tiles are drawn larger.
  const options = { pane, tileSize: TILE_SIZE, bounds: boundsOf(L, header), minZoom: header.minZoom,
    attribution: attributionText(metadata) };
  const layer = header.tileType === TileType.Mvt ? vectorLayer(L, archive, header, metadata, options)
    : rasterLayer(L, archive, header, { ...options, maxNativeZoom: header.maxZoom });
  return { layer, kind, minZoom: header.minZoom, maxZoom: header.maxZoom };
}
