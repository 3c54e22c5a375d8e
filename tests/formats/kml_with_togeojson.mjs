// A KML document's features as togeojson reads them, as JSON on standard
// output, for check_readers.py to hold against the GPX.
//   node kml_with_togeojson.mjs NODE_MODULES DOCUMENT.kml
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';

const [modules, kmlPath] = process.argv.slice(2);
const require = createRequire(path.join(path.resolve(modules), 'index.js'));
const { DOMParser } = require('@xmldom/xmldom');
const toGeoJSON = require('@tmcw/togeojson');

// xmldom warns of U+FFFD, which the documents hold for bytes that are no text.
const document = new DOMParser({ onError: () => {} }).parseFromString(readFileSync(kmlPath, 'utf8'), 'text/xml');
process.stdout.write(JSON.stringify(toGeoJSON.kml(document).features));
