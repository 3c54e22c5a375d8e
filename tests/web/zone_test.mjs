// The page's zone grammar (web/page/zone.js) held to gpxtrack's read_zone:
// both read the cases of tests/zones.json. The zone fields' pattern, as a
// browser compiles it (whole, with the v flag), takes the same texts.
//   node zone_test.mjs WEB_DIR ZONES_JSON
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { pathToFileURL } from 'node:url';

const [webDir, table] = process.argv.slice(2);
const { zoneName, zonePattern, zoneSeconds } = await import(pathToFileURL(path.join(webDir, 'page', 'zone.js')).href);
const { cases } = JSON.parse(fs.readFileSync(table, 'utf8'));

test('a zone reads as gpxtrack reads it', () => {
  assert.ok(cases.length >= 20);
  for (const { text, seconds } of cases) assert.equal(zoneSeconds(text), seconds, JSON.stringify(text));
});

test('the zone fields take the texts that are zones, and no other', () => {
  const pattern = new RegExp(`^(?:${zonePattern})$`, 'v');
  for (const { text, seconds } of cases) assert.equal(pattern.test(text), seconds !== null, JSON.stringify(text));
});

test('a zone read is named as the page names it', () => {
  for (const { text, seconds } of cases) {
    if (seconds !== null) assert.equal(zoneName(seconds), seconds === 0 ? 'UTC' : text, text);
  }
});
