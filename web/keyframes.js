// Exact seeking for engines without keyframes of their own: the engine is
// a record in the module's memory with no pointer out of it, so a copy of
// its bytes put back at the same address is the engine at that sample.
// Each keyframe keeps only the 1 KiB pages that differ from the song's
// start (the tune's data and the start copy never change), a few tens of
// KiB each.

const PAGE_WORDS = 256;

export class Keyframes {
  constructor(engine, intervalSamples, maxBytes) {
    this.engine = engine;
    this.interval = intervalSamples;
    this.maxBytes = maxBytes;
    this.size = engine.x.QuavetteEngineSize();
    this.words = this.size >>> 2;
    this.clear();
  }

  view() {
    return new Uint32Array(this.engine.memory.buffer, this.engine.enginePtr, this.words);
  }

  // Forgets every keyframe: a new song, tune or machine.
  clear() {
    this.base = null;
    this.frames = []; // sorted by position: {position, pages: Map(page -> Uint32Array)}
    this.bytes = 0;
  }

  // Called with the engine at a song's start.
  start() {
    this.clear();
    this.base = this.view().slice();
    this.frames.push({ position: this.engine.position(), pages: new Map() });
  }

  // Where the next keyframe is due: an interval past the last one.
  nextPosition() {
    return this.frames[this.frames.length - 1].position + this.interval;
  }

  // After rendering: keeps the engine as it is when it has passed the next
  // keyframe's position.
  note() {
    if (!this.base) return;
    const position = this.engine.position();
    if (position < this.nextPosition()) return;
    const now = this.view();
    const pages = new Map();
    let bytes = 0;
    for (let at = 0; at < this.words; at += PAGE_WORDS) {
      const end = Math.min(at + PAGE_WORDS, this.words);
      for (let i = at; i < end; i++) {
        if (now[i] !== this.base[i]) {
          pages.set(at, now.slice(at, end));
          bytes += (end - at) * 4;
          break;
        }
      }
    }
    if (this.bytes + bytes > this.maxBytes) {
      // Full: every other keyframe goes and the interval doubles.
      const kept = this.frames.filter((_, i) => i % 2 === 0);
      this.bytes = 0;
      for (const f of kept) for (const p of f.pages.values()) this.bytes += p.length * 4;
      this.frames = kept;
      this.interval *= 2;
      return;
    }
    this.frames.push({ position, pages });
    this.bytes += bytes;
  }

  // Puts the engine at the keyframe nearest before sample, unless the
  // engine already stands between that keyframe and sample.
  restoreBefore(sample) {
    if (!this.base) return;
    let best = null;
    for (const f of this.frames) {
      if (f.position <= sample) best = f;
      else break;
    }
    const position = this.engine.position();
    if (!best || (position <= sample && position >= best.position)) return;
    const now = this.view();
    now.set(this.base);
    for (const [at, page] of best.pages) now.set(page, at);
  }

  // The engine's exact seek, from the nearest keyframe, keeping keyframes
  // on the way forward.
  seek(sample) {
    this.restoreBefore(sample);
    while (this.base && this.engine.position() < sample) {
      const step = Math.min(sample, Math.max(this.nextPosition(), this.engine.position() + 1));
      this.engine.seek(step);
      this.note();
    }
    this.engine.seek(sample);
  }
}
