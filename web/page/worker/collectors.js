// A run's streams as the worker keeps them. Outputs arrive piece by piece
// and are folded into Blobs as they come, so that a file of hundreds of
// megabytes never sits whole in memory.
const FOLD_BYTES = 32 << 20;  // output pieces are folded into a Blob at this size

// What a stream has written, where its bytes are not kept: the opening's
// map, which the map reader reads as it comes.
export class Counted {
  constructor() {
    this.size = 0;
  }
  add(view) {
    this.size += view.length;
  }
  blob() {
    return null;
  }
}

// One stream's bytes.
export class Collected {
  constructor(type) {
    this.type = type;
    this.parts = [];
    this.pending = [];
    this.pendingBytes = 0;
    this.size = 0;
  }
  add(view) {
    const copy = view.slice();
    this.pending.push(copy);
    this.pendingBytes += copy.length;
    this.size += copy.length;
    if (this.pendingBytes >= FOLD_BYTES) this.fold();
  }
  fold() {
    if (this.pending.length === 0) return;
    this.parts.push(new Blob(this.pending));
    this.pending = [];
    this.pendingBytes = 0;
  }
  blob() {
    this.fold();
    return new Blob(this.parts, { type: this.type });
  }
}
