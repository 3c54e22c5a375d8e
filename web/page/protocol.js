// The one protocol between the page and its worker: every request and reply
// is made here, by name, and nowhere else. A request carries the id of the
// file it is about and the program whose output it wants; every reply
// carries both back, so that the page finds the request it answers by
// replyKey alone. A failure has one shape, whatever failed.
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

  openRequest(id, file, zone) {
    return { kind: this.requests.open, id, program: this.openProgram, file, zone };
  },
  outputRequest(id, program, file, zone) {
    return { kind: this.requests.output, id, program, file, zone };
  },
  forgetRequest(id) {
    return { kind: this.requests.forget, id, program: '' };
  },

  // One reply shape: the kind, the request's id and program, and the body.
  reply(kind, request, body = {}) {
    return { kind, id: request.id, program: request.program, ...body };
  },
  progressReply(request, step, written) {
    return this.reply(this.replies.progress, request, { step, written });
  },
  // One error shape: where it arose (the core, the worker's start) and its message.
  failedReply(request, where, message) {
    return this.reply(this.replies.failed, request, { error: { where, message } });
  },

  // What a reply answers: its request's id and program.
  replyKey(message) {
    return `${message.id}:${message.program}`;
  },
});
