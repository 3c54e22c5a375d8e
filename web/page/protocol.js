// The one protocol between the page and its workers: every request and reply
// is made here, by name, and nowhere else. A request carries the id of the
// file it is about, the program whose output it wants, for gpxtrack the
// document it writes (its format; empty for GPX) and the part of the file it
// is about (see part), and its number, which the page gives each request
// once (numbered); every reply carries them back, so that the page finds the
// request it answers by its number alone: a late reply of a conversion the
// page has since begun again answers only the request that asked it. A
// failure has one shape, whatever failed.
// The page (pool.js and those that make requests) and the worker (worker/) both import it.
export const protocol = Object.freeze({
  // What the page asks.
  requests: Object.freeze({
    // Opens a file: gpxtrack's GPX of it, for the map, the table and its download.
    open: 'open',
    // Another program's output for an opened file.
    output: 'output',
    // Drops what the worker keeps for a file (a drive log's track text) once its card goes.
    forget: 'forget',
    // How a file's conversion is cut into parts for several workers: a drive log's first block of each part, or
    // a text file's plan of its GPX's parts.
    parts: 'parts',
    // A part of a text file's GPX, run beside the others on the carry given (none: the core's guess for it), or
    // the run's closing part (index = count) on the carry of the last part.
    textPart: 'text part',
    // The same part of a text file's opening: the page's map of its lines, whose tracks and routes may go on from
    // the part before (their `continues`, map_reader.js); the page joins them into the whole's.
    textMapPart: 'text map part',
    // The carries of a text file's parts walked in order: how many parts are known right, and the carry the next
    // is to run on (again, where its guess did not hold; the closing part, where every part is known right).
    carries: 'carries',
    // Every track point of an opened file, with its time, for tagging photos.
    points: 'points',
    // For each of the named formats, whether a zone applies to it and the zone it is read in when none is given.
    zones: 'zones',
    // gpxtrack --stops of several opened files at once, in the order given: a stop across two of them is one.
    stops: 'stops',
  }),
  // What the worker answers.
  replies: Object.freeze({
    progress: 'progress',  // a request in hand, so many bytes written so far and so many of its file read
    opened: 'opened',      // with the file's format and whether the zone applied to it, or which it was read in
    output: 'output',
    forgotten: 'forgotten',
    parts: 'parts',        // with the file's format and whether a zone applies to it
    textPart: 'text part', // the part's output, messages and status, the carry it ran on and the carry it gave out
    carries: 'carries',    // how many parts are known right, the carry for the next, and the part that failed, if any
    points: 'points',
    zones: 'zones',        // the formats' zones, as the core says them
    stops: 'stops',        // the stops table's bytes, the run's messages and its status
    failed: 'failed',      // the request could not be done; the error says why
  }),
  // The program whose output a request wants: open asks gpxtrack's.
  openProgram: 'gpxtrack',
  // The documents gpxtrack writes besides GPX, by the names its --format takes:
  // an output request for gpxtrack names one of them as its document.
  documentFormats: Object.freeze(['kml', 'geojson', 'csv']),
  // The trip table's rows of a file, gpxtrack's --summary: an output request's document.
  tripTable: 'trip table',
  // The stops table of files, gpxtrack's --stops: a stops request's document.
  stopsTable: 'stops table',
  // An opened file's messages come as their first lines, how many lines there are, and the whole as Blobs:
  // a damaged file's million warnings would hold the page while they crossed and were shown.
  messageLinesShown: 200,

  // An opened file's track segments cross as typed arrays: `positions`, its
  // points' latitudes and longitudes in turn, and `times`, their times in
  // milliseconds (NaN for none). As arrays of points, a long log's hundred
  // thousand kept points held the page's thread for 90 ms while they arrived.
  // `bounds`, [south, west, north, east] (null for no point), is made in the
  // worker too: the page fits the map to a file's segments before it draws them.
  packedSegment(points, times) {
    const positions = new Float64Array(points.length * 2);
    let [south, west, north, east] = [Infinity, Infinity, -Infinity, -Infinity];
    points.forEach(([latitude, longitude], i) => {
      positions[2 * i] = latitude;
      positions[2 * i + 1] = longitude;
      south = Math.min(south, latitude);
      west = Math.min(west, longitude);
      north = Math.max(north, latitude);
      east = Math.max(east, longitude);
    });
    return { positions, times: Float64Array.from(times), bounds: points.length > 0 ? [south, west, north, east] : null };
  },
  // A packed segment's points, [latitude, longitude] each, as the map draws them.
  segmentPoints(segment) {
    const points = new Array(segment.positions.length / 2);
    for (let i = 0; i < points.length; i++) points[i] = [segment.positions[2 * i], segment.positions[2 * i + 1]];
    return points;
  },

  // The whole of a file, or a drive log's blocks from `firstBlock` on, `blockCount` of them (-1:
  // all the rest), as the part `index` of `count`: gpxtrack's output of the parts joined in order,
  // up to the first that fails, is the output of the whole.
  wholeFile: Object.freeze({ index: 0, count: 1, firstBlock: 0, blockCount: -1 }),
  part(index, count, firstBlock, blockCount) {
    return { index, count, firstBlock, blockCount };
  },

  openRequest(id, file, zone, part = this.wholeFile) {
    return { kind: this.requests.open, id, program: this.openProgram, document: '', part, file, zone };
  },
  outputRequest(id, program, file, zone, document = '', part = this.wholeFile) {
    return { kind: this.requests.output, id, program, document, part, file, zone };
  },
  forgetRequest(id) {
    return { kind: this.requests.forget, id, program: '', part: this.wholeFile };
  },
  pointsRequest(id, file, zone) {
    return { kind: this.requests.points, id, program: this.openProgram, document: '', part: this.wholeFile, file, zone };
  },
  // About no file: the zones of the formats named.
  zonesRequest(formats) {
    return { kind: this.requests.zones, id: 0, program: '', document: '', part: this.wholeFile, formats };
  },
  // About several files (their ids in `ids`), read in `zone` where it applies to them.
  stopsRequest(ids, files, zone) {
    return { kind: this.requests.stops, id: 0, ids, program: this.openProgram, document: this.stopsTable,
      part: this.wholeFile, files, zone };
  },
  // At most `most` parts.
  partsRequest(id, file, most) {
    return { kind: this.requests.parts, id, program: this.openProgram, document: '', part: this.wholeFile, file, most };
  },
  // Part `index` of the `count` parts of the plan `textCuts` (the parts reply's), on `carry` (null: the guess).
  textPartRequest(id, file, zone, textCuts, index, count, carry) {
    return { kind: this.requests.textPart, id, program: this.openProgram, document: '', part: this.wholeFile, file,
      zone, textCuts, index, count, carry };
  },
  // The same part of the file's opening (the page's map).
  textMapPartRequest(id, file, zone, textCuts, index, count, carry) {
    return { ...this.textPartRequest(id, file, zone, textCuts, index, count, carry), kind: this.requests.textMapPart };
  },
  // `parts`: each part's { status, ranOn, carry } replies, in order.
  carriesRequest(id, parts) {
    return { kind: this.requests.carries, id, program: this.openProgram, document: '', part: this.wholeFile,
      parts };
  },

  // The request with its number, unique among the page's requests.
  numbered(request, number) {
    return { ...request, number };
  },

  // One reply shape: the kind, the request's number, kind, id, program, document and part, and the body.
  reply(kind, request, body = {}) {
    return { ...body, kind, number: request.number, asked: request.kind, id: request.id, program: request.program,
      document: request.document || '', part: request.part || this.wholeFile };
  },
  // `read` of the file's `size` bytes read so far by this request's run.
  progressReply(request, step, written, read, size) {
    return this.reply(this.replies.progress, request, { step, written, read, size });
  },
  // One error shape: where it arose (the core, the worker's start) and its message.
  failedReply(request, where, message) {
    return this.reply(this.replies.failed, request, { error: { where, message } });
  },

  // The request a reply answers (or a request itself): its number.
  replyKey(message) {
    return message.number;
  },
});
