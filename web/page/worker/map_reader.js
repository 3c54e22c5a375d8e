// The page's own documents as the core writes them in the place of
// gpxtrack's (web/core/map_document.h), read as they come: the map's
// tracks, waypoints and routes, and every track point for tagging photos.
import { protocol } from '../protocol.js';

// The page's map of a file as the core writes it (web/core/map_document.h):
// its tracks with some of their points and their times, and its waypoints and routes, a
// line each, behind its kind's letter. A text file's part's map may begin
// with the track or route of the part before going on: that track or route
// is `continues`, and the track's first segment `segmentGoesOn` where it
// goes on with the last segment before; the page joins them (outputs.js).
export class MapTracks {
  constructor() {
    this.decoder = new TextDecoder('utf-8');
    this.rest = '';
    this.tracks = [];
    this.waypoints = [];
    this.routes = [];
    this.name = '';     // the texts of the waypoint, route point or route whose line follows
    this.comment = '';
  }
  add(view) {
    const text = this.rest + this.decoder.decode(view, { stream: true });
    let start = 0;
    for (let end = text.indexOf('\n', start); end >= 0; end = text.indexOf('\n', start)) {
      this.line(text[start], text.substring(start + 2, text[end - 1] === '\r' ? end - 1 : end));
      start = end + 1;
    }
    this.rest = text.substring(start);
  }
  line(kind, rest) {
    const track = this.tracks[this.tracks.length - 1];
    switch (kind) {
      case 't':
        this.tracks.push({ name: unescapeXml(rest), description: '', segments: [], times: [], first: null, last: null,
          points: 0 });
        return;
      case 'd':
        track.description = unescapeXml(rest);
        return;
      case 'k':
        this.tracks.push({ name: '', description: '', segments: [[]], times: [[]], first: null, last: null, points: 0,
          continues: true, segmentGoesOn: true });
        return;
      case 's':
        // Behind a 'k', the track's first point starts a segment of its own.
        if (track.segmentGoesOn && track.segments[0].length === 0) {
          track.segmentGoesOn = false;
          return;
        }
        track.segments.push([]);
        track.times.push([]);
        return;
      case 'p': {
        // "LAT LON TIME": the position, and the time (ms since 1970 UTC) in its own list beside it.
        const [lat, lon, time] = rest.split(' ');
        track.segments[track.segments.length - 1].push([Number(lat), Number(lon)]);
        track.times[track.times.length - 1].push(Date.parse(time));
        return;
      }
      case 'h':
        this.thin();
        return;
      case 'e': {
        const [points, first, last] = rest.split(' ');
        Object.assign(track, { points: Number(points), first, last });
        return;
      }
      case 'n':
        this.name = unescapeXml(rest);
        return;
      case 'c':
        this.comment = unescapeXml(rest);
        return;
      case 'w':
      case 'q': {
        const point = { name: this.name, description: this.comment, position: position(rest) };
        if (kind === 'w') this.waypoints.push(point);
        else this.routes[this.routes.length - 1].points.push(point);
        break;
      }
      case 'r':
        this.routes.push({ name: this.name, description: this.comment, points: [] });
        break;
      case 'o':
        this.routes.push({ name: '', description: '', points: [], continues: true });
        return;
      default:
        return;
    }
    this.name = '';
    this.comment = '';
  }
  // Every second point goes, each segment's first and last stay.
  // The tracks as they cross to the page: their segments packed (protocol.js).
  packedTracks() {
    return this.tracks.map(({ segments, times, ...track }) =>
      ({ ...track, segments: segments.map((points, i) => protocol.packedSegment(points, times[i])) }));
  }
  thin() {
    for (const track of this.tracks) {
      const kept = (list) => list.filter((point, i) => i % 2 === 0 || i === list.length - 1);
      track.segments = track.segments.map(kept);
      track.times = track.times.map(kept);
    }
  }
}

// Every track point of a file as the core writes them for tagging photos
// (web/core/map_document.h): each segment's times (ms since 1970 UTC),
// latitudes and longitudes, as the GPX has them.
export class TrackPoints {
  constructor() {
    this.decoder = new TextDecoder('utf-8');
    this.rest = '';
    this.segments = [];
  }
  add(view) {
    const text = this.rest + this.decoder.decode(view, { stream: true });
    let start = 0;
    for (let end = text.indexOf('\n', start); end >= 0; end = text.indexOf('\n', start)) {
      if (text[start] === 's') {
        this.segments.push({ times: [], latitudes: [], longitudes: [] });
      } else if (text[start] === 'p') {
        const [, lat, lon, time] = text.substring(start, text[end - 1] === '\r' ? end - 1 : end).split(' ');
        const segment = this.segments[this.segments.length - 1];
        segment.times.push(Date.parse(time));
        segment.latitudes.push(Number(lat));
        segment.longitudes.push(Number(lon));
      }
      start = end + 1;
    }
    this.rest = text.substring(start);
  }
  arrays() {
    return this.segments.map((segment) => ({ times: Float64Array.from(segment.times),
      latitudes: Float64Array.from(segment.latitudes), longitudes: Float64Array.from(segment.longitudes) }));
  }
}

// "LAT LON" as numbers.
function position(text) {
  const [lat, lon] = text.split(' ');
  return [Number(lat), Number(lon)];
}

function unescapeXml(text) {
  return text.replace(/&lt;/g, '<').replace(/&gt;/g, '>').replace(/&quot;/g, '"').replace(/&apos;/g, "'")
    .replace(/&amp;/g, '&');
}
