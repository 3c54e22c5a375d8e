// The page's words (web/page/words/): both languages' tables hold the same
// keys, each function takes the same values in both and gives words for
// them, the language follows the browser's, and no module of the page but
// the tables writes a sentence of its own for the user.
//   node words_test.mjs WEB_DIR
// Needs web/node_modules (espree, ESLint's parser, reads the modules' literals): exits 77 without it.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { pathToFileURL } from 'node:url';

const [webDir] = process.argv.slice(2);
const pageDir = path.join(webDir, 'page');
const load = async (name) => (await import(pathToFileURL(path.join(pageDir, name)).href)).default;
const en = await load('words/en.js');
const ja = await load('words/ja.js');
const { browserLanguage } = await import(pathToFileURL(path.join(pageDir, 'words.js')).href);
const espreePath = path.join(webDir, 'node_modules', 'espree', 'dist', 'espree.cjs');
if (!fs.existsSync(espreePath)) {
  console.log('words_test.mjs needs web/node_modules (npm ci in web/, which web/build.sh runs)');
  process.exit(77);
}
const espree = await import(pathToFileURL(espreePath).href);

// A sample for each name a table's function gives its values (a new name needs one here).
const SAMPLES = {
  arrival: '12:00', departure: '12:35', length: '35 min', minutes: 35, hours: 21, year: 2004, month: 8, day: '2004/08/10',
  line: 'Stop 12:00–12:35, 35 min',
  words: 'Japan time (+09:00)', format: 'track text', share: 0.5, size: 2500000, message: 'Error: a sample',
  seconds: 1.25, fileBytes: 100, neededBytes: 2048, name: 'kyoto_drive.nyp', more: 3, open: 'copy.nyp',
  count: 2, label: 'GPX', program: 'unitlist', status: 1, said: 'unitlist: a sample message', time: 'Times in UTC.',
  inZone: true, step: 'gpxtrack', bytes: 1500000, total: 5, done: 2, zones: ['track text UTC', 'PCX5 Japan time'],
  zone: '+09:00', points: 3474, segments: 2, start: '1998/03/26 14:40:30', first: 1, last: 200, kind: 'vector tiles',
  minZoom: 0, maxZoom: 14, tagged: 1, error: 'it has no DateTimeOriginal', reason: 'in a gap of 10 min',
  how: 'nearest fix', offset: -95, type: 'PNG', title: 'Distance (km)',
  from: '1998/03/26 23:50:00', to: '1998/03/27 00:20:00', top: '87.2 km/h', average: '35.0 km/h', speed: '42.3 km/h',
  kept: 10000,
  inside: 3, nearest: 1, atStops: 2, reasons: ['1 in a gap longer than the gap limit', '2 on a day with no track'],
  camera: 'Canon EOS R5, No. 012345', serial: '012345',
};
const parameters = (fn) => /^\(?([^)=]*)\)?\s*=>/.exec(fn.toString())[1].split(',').map((p) => p.trim()).filter(Boolean);

test('both tables hold the same keys, of the same kinds', () => {
  assert.deepEqual(Object.keys(ja).sort(), Object.keys(en).sort());
  for (const key of Object.keys(en)) assert.equal(typeof ja[key], typeof en[key], key);
  for (const [key, words] of [...Object.entries(en), ...Object.entries(ja)]) {
    if (typeof words === 'string') assert.ok(words.trim() !== '', key);
  }
});

test('every function takes the same values in both and gives words for them', () => {
  for (const [key, words] of Object.entries(en)) {
    if (typeof words !== 'function') continue;
    const names = parameters(words);
    assert.deepEqual(parameters(ja[key]), names, key);
    for (const name of names) assert.ok(name in SAMPLES, `${key}: no sample for ${name}`);
    const values = names.map((name) => SAMPLES[name]);
    for (const table of [en, ja]) {
      const text = table[key](...values);
      assert.equal(typeof text, 'string', key);
      assert.ok(text.trim() !== '' && !text.includes('undefined') && !text.includes('NaN'), `${key}: ${text}`);
    }
  }
  // A drive log cut short before its directory's size is known, and a file that is none of the formats' words.
  assert.match(ja.cutShort(100, 0), /100/);
  assert.equal(ja.formatName('drive log'), 'ドライブログ');
});

test('the Japanese table is Japanese: no text of it is the English one', () => {
  // The same in both: format and unit names, and the files' own names.
  const SAME = new Set(['utc', 'km', 'kmh', 'sidecarPlain', 'sidecarFull']);
  for (const [key, words] of Object.entries(en)) {
    if (typeof words === 'string' && !SAME.has(key)) assert.notEqual(ja[key], words, key);
  }
});

test('the page is in Japanese where the first of Japanese and English among the browser\'s languages is Japanese', () => {
  const cases = [[['ja-JP', 'en-US'], 'ja'], [['ja'], 'ja'], [['fr-FR', 'ja', 'en'], 'ja'], [['en-GB', 'ja-JP'], 'en'],
    [['fr-FR'], 'en'], [[], 'en'], [undefined, 'en'], [['JA-jp'], 'ja']];
  for (const [languages, expected] of cases) assert.equal(browserLanguage(languages), expected, JSON.stringify(languages));
});

// A sentence for the user in a module's literal: a word, a space and a lower-case word. The exceptions:
const EXEMPT_FILES = [
  /^words[/.]/,        // the tables themselves, and words.js
  /^worker\//,         // the worker's errors, shown after "failed in the browser:" as the browser's own are
  /^geotag\.js$/,      // its reasons and ways of placing a photo are data, put in words by the tables
  /^protocol\.js$/,    // the protocol's names
];
const EXEMPT_LINES = [
  /new (Error|DOMException)\(|supersede\(|withdraw\(|console\./,  // errors and reasons inside the page, never its words
  /querySelector|className|\.on\(/,                      // CSS selectors, class names and events
];
// The core's names of formats and kinds, compared, never shown as they are; markup (XMP, tiles' credits).
const EXEMPT_TEXTS = [/^(drive log|track text|cut short|trip table)$/, /</];

test('no module of the page writes a sentence of its own for the user', () => {
  const found = [];
  for (const name of fs.readdirSync(pageDir, { recursive: true }).filter((n) => n.endsWith('.js')).sort()) {
    if (EXEMPT_FILES.some((pattern) => pattern.test(name))) continue;
    const code = fs.readFileSync(path.join(pageDir, name), 'utf8');
    const lines = code.split('\n');
    for (const token of espree.tokenize(code, { ecmaVersion: 'latest', sourceType: 'module', loc: true })) {
      if (token.type !== 'String' && token.type !== 'Template') continue;
      const text = token.value.replace(/^['"`}]|(['"`]|\$\{)$/g, '');
      const line = lines[token.loc.start.line - 1];
      if (!/[A-Za-z]+ [a-z]{2,}/.test(text) || EXEMPT_TEXTS.some((pattern) => pattern.test(text)) ||
        EXEMPT_LINES.some((pattern) => pattern.test(line))) continue;
      found.push(`${name}:${token.loc.start.line}: ${JSON.stringify(text)}`);
    }
  }
  assert.deepEqual(found, []);
});
