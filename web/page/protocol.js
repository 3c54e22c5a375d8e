// The one protocol between the page and its worker: every request and reply
// is made here, by name, and nowhere else. A request carries the id of the
// file it is about, the program whose output it wants and, for gpxtrack, the
// document it writes (its format; empty for GPX); every reply carries them back, so that the page finds
// the request it answers by replyKey alone. A failure has one shape, whatever failed.
'use strict';

globalThis.trackProtocol = Object.freeze({
  // What the page asks.
  requests: Object.freeze({
    // Opens a file: gpxtrack's GPX of it, for the map, the table and its download.
    open: 'open',
    // Another program's output for an opened file.
    output: 'output',
    // Drops what the worker keeps for a file (a drive log's track text) once its card goes.
    forget: 'forget',
  }),
  // What the worker answers.
  replies: Object.freeze({
    progress: 'progress',  // a request in hand, so many bytes written so far
    opened: 'opened',
    output: 'output',
    forgotten: 'forgotten',
    failed: 'failed',      // the request could not be done; the error says why
  }),
  // The program whose output a request wants: open asks gpxtrack's.
  openProgram: 'gpxtrack',
  // The documents gpxtrack writes besides GPX, by the names its --format takes:
  // an output request for gpxtrack names one of them as its document.
  documentFormats: Object.freeze(['kml', 'geojson', 'csv']),
  // The trip table's rows of a file, gpxtrack's --summary: an output request's document.
  tripTable: 'trip table',

  openRequest(id, file, zone) {
    return { kind: this.requests.open, id, program: this.openProgram, document: '', file, zone };
  },
  outputRequest(id, program, file, zone, document = '') {
    return { kind: this.requests.output, id, program, document, file, zone };
  },
  forgetRequest(id) {
    return { kind: this.requests.forget, id, program: '' };
  },

  // One reply shape: the kind, the request's id, program and document, and the body.
  reply(kind, request, body = {}) {
    return { ...body, kind, id: request.id, program: request.program, document: request.document || '' };
  },
  progressReply(request, step, written) {
    return this.reply(this.replies.progress, request, { step, written });
  },
  // One error shape: where it arose (the core, the worker's start) and its message.
  failedReply(request, where, message) {
    return this.reply(this.replies.failed, request, { error: { where, message } });
  },

  // What a reply answers: its request's id, program and document.
  replyKey(message) {
    return `${message.id}:${message.program}:${message.document || ''}`;
  },
});
