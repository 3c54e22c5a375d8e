// Reads one input's documents as two web tools do: togeojson turns the KML
// and the GPX into GeoJSON, whose track lines must hold the same
// coordinates; check-geojson must find nothing wrong with the GeoJSON.
//   node read_with_node.mjs NODE_MODULES DOCUMENT.gpx DOCUMENT.kml DOCUMENT.geojson
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';

const [modules, gpxPath, kmlPath, geojsonPath] = process.argv.slice(2);
const require = createRequire(path.join(path.resolve(modules), 'index.js'));
const { DOMParser } = require('@xmldom/xmldom');
const toGeoJSON = require('@tmcw/togeojson');
const { getIssues } = require('@placemarkio/check-geojson');

// xmldom warns of U+FFFD, which the documents hold for bytes that are no text.
const parse = (file) => new DOMParser({ onError: () => {} }).parseFromString(readFileSync(file, 'utf8'), 'text/xml');

// Every position of the lines, in order, as [lon, lat]: a track's segments
// (a GPX track is one MultiLineString; a KML segment its own LineString),
// routes excluded. togeojson leaves out a GPX segment of one point, which
// the KML has as a Point: lines only.
function trackPositions(collection, isTrack) {
  const positions = [];
  for (const feature of collection.features) {
    if (!isTrack(feature) || feature.geometry === null) continue;
    const { type, coordinates } = feature.geometry;
    const lines = type === 'MultiLineString' ? coordinates : type === 'LineString' ? [coordinates] : [];
    for (const line of lines) for (const [lon, lat] of line) positions.push([lon, lat]);
  }
  return positions;
}

const fromGpx = trackPositions(toGeoJSON.gpx(parse(gpxPath)), (f) => f.properties._gpxType === 'trk');
// Our KML names track segments "TRACK, segment N"; waypoints and routes have
// other names. togeojson reads a line twice, as its gx:Track (with its
// times) and its LineString (with its time span): the gx:Track's here.
const fromKml = trackPositions(toGeoJSON.kml(parse(kmlPath)), (f) =>
  /(^S|, s)egment \d+$/.test(f.properties.name || '') && f.properties.coordinateProperties !== undefined);
let failed = false;
if (JSON.stringify(fromGpx) !== JSON.stringify(fromKml)) {
  console.log(`togeojson reads other positions from the KML (${fromKml.length}) than from the GPX (${fromGpx.length})`);
  failed = true;
}
const issues = getIssues(readFileSync(geojsonPath, 'utf8'));
if (issues.length > 0) {
  console.log(`check-geojson: ${JSON.stringify(issues.slice(0, 5))}`);
  failed = true;
}
process.exit(failed ? 1 : 0);
