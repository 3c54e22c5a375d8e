// The photos' times and places (web/page/geotag.js), case by case: the
// camera's zone, its clock offset and fractions of a second; a place inside
// a segment, at a fix, in a gap within and beyond the limit, before the
// first fix, after the last, and on a day without a track.
//   node geotag_test.mjs WEB_DIR
import assert from 'node:assert/strict';
import path from 'node:path';
import { test } from 'node:test';
import { pathToFileURL } from 'node:url';

const [webDir] = process.argv.slice(2);
const { clockOffsetAt, driftPerDay, photoTime, place } = await import(pathToFileURL(path.join(webDir, 'page', 'geotag.js')).href);

test('a camera time is made UTC by its zone and clock offset', () => {
  const cases = [
    ['2004:07:02 08:30:00', '', '+09:00', 0, '2004-07-01T23:30:00.000Z'],
    ['2004:07:02 08:30:00', '25', '+09:00', 0, '2004-07-01T23:30:00.250Z'],
    ['2004:07:02 08:30:00', '', '-05:30', 0, '2004-07-02T14:00:00.000Z'],
    // A camera 95 s slow shows an earlier time than the true one: its offset is -95.
    ['2004:07:02 08:28:25', '', '+09:00', -95, '2004-07-01T23:30:00.000Z'],
    ['2004-07-02 00:00:00', '', '+09:00', 0, '2004-07-01T15:00:00.000Z'],
  ];
  for (const [text, sub, zone, offset, utc] of cases) {
    assert.equal(new Date(photoTime(text, sub, zone, offset)).toISOString(), utc, `${text} ${sub} ${zone} ${offset}`);
  }
  for (const bad of ['2004:02:30 08:00:00', '2004:07:02 24:00:00', '0000:00:00 00:00:00', '', 'yesterday']) {
    assert.equal(photoTime(bad, '', '+09:00', 0), null, bad);
  }
  // The camera's zone as gpxtrack reads zones (zone.js): minutes past 59 and hours past 24 are none.
  for (const zone of ['9:00', '+25:00', '+09:75', '+24:30', '']) {
    assert.equal(photoTime('2004:07:02 08:30:00', '', zone, 0), null, zone);
  }
  assert.equal(new Date(photoTime('2004:07:02 08:30:00', '', '-03:30', 0)).toISOString(), '2004-07-02T12:00:00.000Z');
  assert.equal(new Date(photoTime('2004:07:02 08:30:00', '', '+24:00', 0)).toISOString(), '2004-07-01T08:30:00.000Z');
});

test('a place is interpolated in a segment, the nearest fix near one, and else a reason', () => {
  const at = (text) => Date.parse(text);
  const segment = (fixes) => ({ times: fixes.map(([t]) => at(t)), latitudes: fixes.map(([, la]) => la),
    longitudes: fixes.map(([, , lo]) => lo) });
  // Two segments on 2 July (JST), ten minutes apart, and one on 4 July.
  const segments = [
    segment([['2004-07-01T23:30:00Z', 35.0, 135.7], ['2004-07-01T23:30:10Z', 35.001, 135.702]]),
    segment([['2004-07-01T23:40:10Z', 35.01, 135.71], ['2004-07-01T23:41:10Z', 35.02, 135.72]]),
    segment([['2004-07-03T23:00:00Z', 34.9, 135.6]]),
  ];
  const cases = [
    ['2004-07-01T23:30:02.500Z', { latitude: 35.00025, longitude: 135.7005, how: 'interpolated' }],
    ['2004-07-01T23:30:10Z', { latitude: 35.001, longitude: 135.702, how: 'at a fix' }],
    ['2004-07-01T23:31:00Z', { latitude: 35.001, longitude: 135.702, how: 'nearest fix' }],
    ['2004-07-01T23:39:30Z', { latitude: 35.01, longitude: 135.71, how: 'nearest fix' }],
    ['2004-07-01T23:35:00Z', { reason: 'in a gap of 10 min', why: 'gap' }],
    ['2004-07-01T23:20:00Z', { reason: '10 min before the first fix', why: 'before' }],
    ['2004-07-01T23:50:00Z', { reason: '9 min after the last fix', why: 'after' }],
    ['2004-07-02T23:00:00Z', { reason: 'no track that day', why: 'noTrack' }],
    ['2004-07-03T23:00:30Z', { latitude: 34.9, longitude: 135.6, how: 'nearest fix' }],
  ];
  for (const [time, expected] of cases) {
    const got = place(segments, at(time), 60);
    if (expected.reason) {
      assert.deepEqual(got, expected, time);
    } else {
      assert.equal(got.how, expected.how, time);
      assert.ok(Math.abs(got.latitude - expected.latitude) < 1e-12 && Math.abs(got.longitude - expected.longitude) < 1e-12,
        `${time}: ${got.latitude} ${got.longitude}`);
    }
  }
  assert.deepEqual(place([], at('2004-07-01T23:30:00Z'), 60), { reason: 'no track that day', why: 'noTrack' });
});

test('a clock offset from references is ExifTool\'s -geosync with several sync points', () => {
  const hour = 3600000;
  // Three references, by camera time: +10 s at 0 h, +70 s at 6 h, +40 s at 12 h.
  const references = [{ camera: 12 * hour, offset: 40 }, { camera: 0, offset: 10 }, { camera: 6 * hour, offset: 70 }];
  const cases = [
    [0, 10], [3 * hour, 40], [6 * hour, 70], [9 * hour, 55], [12 * hour, 40],
    // Beyond the first and the last, extrapolated along the nearest two, as ExifTool's ApplySyncCorr does.
    [-3 * hour, -20], [15 * hour, 25],
  ];
  for (const [time, offset] of cases) {
    assert.ok(Math.abs(clockOffsetAt(references, time) - offset) < 1e-9, `${time / hour} h: ${clockOffsetAt(references, time)}`);
  }
  assert.equal(clockOffsetAt([{ camera: 5 * hour, offset: -95 }], 0), -95);
  assert.equal(clockOffsetAt([], 0), null);
  // Two references of one camera time: the first's offset, as ExifTool (no division by nothing).
  assert.equal(clockOffsetAt([{ camera: hour, offset: 3 }, { camera: hour, offset: 3 }], 2 * hour), 3);
  assert.equal(driftPerDay(references), 30 * 2);
  assert.equal(driftPerDay([{ camera: 0, offset: 1 }]), null);
});
