// The player inside the audio rendering thread: the engine renders each
// 128-sample quantum as it is pulled. At a context rate of 44100 Hz the
// samples go out as they are (s / 32768, exact in float); at any other
// rate they are resampled by linear interpolation between neighbouring
// 44100 Hz samples, with the read position kept as a whole sample count
// and a fraction.
import { Engine, SAMPLE_RATE, VOICES, applyFade } from './engine.js';

// Every status message carries this many of the latest samples per scope.
const SCOPE_SAMPLES = 512;
// A status message every this many quanta (about 30 a second).
const STATUS_QUANTA = 11;
const SCOPE_QUANTA = Math.ceil(SCOPE_SAMPLES / 128);
// The engine's keyframes: one a second of song, in at most 4 MiB of its
// record, so a seek on the played part renders under a second.
const KEYFRAME_INTERVAL = SAMPLE_RATE;
const KEYFRAME_BYTES = 4 << 20;
const FRAME_SAMPLES = 882;
const SEEK_BUDGET_MS = 3;

class QuavetteProcessor extends AudioWorkletProcessor {
  constructor(options) {
    super();
    const o = options.processorOptions;
    this.engine = new Engine(o.module || o.bytes);
    // Without keyframes the engine's seek runs the song on from the nearer
    // of where it is and the song's start, exactly all the same.
    this.engine.setKeyframes(KEYFRAME_INTERVAL, KEYFRAME_BYTES);
    this.playing = false;
    this.end = 0; // 0: no end
    this.fade = 0;
    this.ended = false;
    this.started = false;
    this.mute = 0;
    this.furthest = 0; // the furthest sample of the song rendered or run past
    this.pendingSeek = null;
    this.quanta = 0;
    this.renderMs = 0;
    this.renderedSamples = 0;
    this.scopes = [];
    for (let v = 0; v < VOICES; v++) this.scopes.push(new Int16Array(SCOPE_SAMPLES * 2));
    this.scopeAt = 0;
    this.ratio = SAMPLE_RATE / sampleRate;
    this.resampling = sampleRate !== SAMPLE_RATE;
    this.source = new Float32Array(256 + Math.ceil(128 * this.ratio) * 2);
    this.sourceCount = 0; // samples in source
    this.readWhole = 0; // read position in source
    this.readFraction = 0;
    this.port.onmessage = (e) => this.command(e.data);
    this.port.postMessage({
      type: 'ready',
      hasVoices: this.engine.hasVoices,
      hasMute: this.engine.hasMute,
      hasKeyframes: this.engine.hasKeyframes,
      rate: sampleRate,
    });
    if (o.load) this.command(o.load);
  }

  command(m) {
    const e = this.engine;
    switch (m.type) {
      case 'load': {
        this.answerSeek();
        if (m.mute !== undefined) this.mute = m.mute;
        e.setMachine(m.machine);
        const ok = e.load(m.image);
        if (ok && m.song !== null && m.song !== undefined) e.startSong(m.song);
        if (ok) this.songStarted(m);
        // Seeks before the first quantum, for measuring and testing.
        if (ok && m.seeks) for (const sample of m.seeks) this.seek(sample);
        this.port.postMessage({ type: 'loaded', ok, id: m.id });
        break;
      }
      case 'song':
        this.answerSeek();
        e.setMachine(m.machine);
        if (e.startSong(m.song)) this.songStarted(m);
        this.port.postMessage({ type: 'loaded', ok: true, id: m.id });
        break;
      case 'play':
        this.playing = true;
        this.started = false;
        break;
      case 'pause':
        this.playing = false;
        break;
      case 'seek':
        this.answerSeek();
        this.pendingSeek = { target: this.end ? Math.min(m.sample, this.end) : m.sample, id: m.id, t0: Date.now() };
        this.seekStep();
        break;
      case 'mute':
        this.mute = m.mask;
        e.muteVoices(m.mask);
        break;
      case 'bench':
        this.port.postMessage({ type: 'bench', id: m.id, ...this.bench(m) });
        break;
      case 'length':
        this.end = m.end;
        this.fade = m.fade;
        this.ended = false;
        break;
    }
  }

  // The render speed on this thread: a second engine renders the tune in
  // quanta as process() does, into floats, timed as a whole.
  bench(m) {
    const engine = new Engine(this.engine.module);
    engine.setMachine(m.machine);
    if (!engine.load(m.image)) return { ms: 0, samples: 0 };
    if (m.song !== null && m.song !== undefined) engine.startSong(m.song);
    const out = new Float32Array(128);
    const samples = m.seconds * SAMPLE_RATE;
    const t0 = Date.now();
    for (let done = 0, q = 0; done < samples; done += 128, q++) {
      const scoped = q % STATUS_QUANTA >= STATUS_QUANTA - SCOPE_QUANTA;
      const mix = scoped ? engine.renderVoices(128).mix : engine.render(128);
      for (let i = 0; i < 128; i++) out[i] = mix[i] / 32768;
    }
    return { ms: Date.now() - t0, samples };
  }

  // A seek within what the song has played is done at once (the engine's
  // keyframes); past it the song runs on a frame at a time for a few
  // milliseconds of each quantum, in silence, so that no tune holds the
  // audio thread for long (a hostile one's every call runs to the
  // instruction bound) and a new command is taken within a quantum.
  seekStep() {
    const e = this.engine;
    const s = this.pendingSeek;
    const t0 = Date.now();
    if (s.target <= this.furthest) {
      e.seek(s.target);
    } else {
      if (e.position() < this.furthest) e.seek(this.furthest);
      while (e.position() < s.target && Date.now() - t0 < SEEK_BUDGET_MS) {
        e.seek(Math.min(s.target, e.position() + FRAME_SAMPLES));
      }
    }
    this.furthest = Math.max(this.furthest, e.position());
    if (e.position() < s.target) return false;
    this.ended = false;
    this.sourceCount = 0;
    this.readWhole = 0;
    this.readFraction = 0;
    this.answerSeek();
    this.status();
    return true;
  }

  // Answers the seek under way with where the song stands (a command that
  // comes before its end replaces it).
  answerSeek() {
    const s = this.pendingSeek;
    if (!s) return;
    this.pendingSeek = null;
    this.port.postMessage({ type: 'seeked', id: s.id, position: this.engine.position(), ms: Date.now() - s.t0 });
  }

  songStarted(m) {
    this.furthest = 0;
    this.end = m.end;
    this.fade = m.fade;
    this.ended = false;
    this.sourceCount = 0;
    this.readWhole = 0;
    this.readFraction = 0;
    this.engine.muteVoices(this.mute);
    this.playing = !!m.play;
    this.started = false;
    this.status();
  }

  // The whole seek at once: for a load's seeks, before the first quantum.
  seek(sample) {
    if (this.end && sample > this.end) sample = this.end;
    this.engine.seek(sample);
    this.furthest = Math.max(this.furthest, this.engine.position());
    this.ended = false;
    this.sourceCount = 0;
    this.readWhole = 0;
    this.readFraction = 0;
  }

  // Renders count samples of the song (silence past its end) as floats
  // into out at offset.
  renderInto(out, offset, count) {
    const e = this.engine;
    let position = e.position();
    let live = count;
    if (this.end) live = Math.max(0, Math.min(count, this.end - position));
    if (live > 0) {
      const t0 = Date.now();
      // The voices' own outputs cost a third more than the mix: they are
      // rendered only for the quanta the next status message shows.
      const scoped = this.quanta % STATUS_QUANTA >= STATUS_QUANTA - SCOPE_QUANTA;
      const { mix, voices } = scoped ? e.renderVoices(live) : { mix: e.render(live), voices: null };
      this.renderMs += Date.now() - t0;
      this.renderedSamples += live;
      this.furthest = Math.max(this.furthest, position + live);
      const samples = this.fade && this.end ? Int16Array.from(mix) : mix;
      if (samples !== mix) applyFade(samples, position, this.end, this.fade);
      for (let i = 0; i < live; i++) out[offset + i] = samples[i] / 32768;
      if (scoped) this.keepScopes(voices || [mix], live);
    }
    for (let i = live; i < count; i++) out[offset + i] = 0;
    if (this.end && position + live >= this.end && !this.ended) {
      this.ended = true;
      this.port.postMessage({ type: 'ended', position: position + live });
    }
  }

  keepScopes(sources, count) {
    for (let i = 0; i < count; i++) {
      const at = this.scopeAt;
      for (let v = 0; v < sources.length; v++) {
        const s = sources[v][i];
        this.scopes[v][at] = s;
        this.scopes[v][at + SCOPE_SAMPLES] = s;
      }
      this.scopeAt = (at + 1) % SCOPE_SAMPLES;
    }
    this.scopeSources = sources.length;
  }

  status() {
    const e = this.engine;
    const scopes = [];
    for (let v = 0; v < (this.scopeSources || 0); v++) {
      scopes.push(this.scopes[v].slice(this.scopeAt, this.scopeAt + SCOPE_SAMPLES));
    }
    this.port.postMessage({
      type: 'status',
      position: e.position() - (this.sourceCount - this.readWhole),
      levels: e.levels(),
      warnings: e.warnings(),
      song: e.song(),
      playing: this.playing,
      scopes,
      renderMs: this.renderMs,
      renderedSamples: this.renderedSamples,
    });
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
    if (!out) return true;
    if (this.pendingSeek) {
      this.seekStep();
      out.fill(0);
    } else if (!this.playing || !this.engine.loaded) {
      out.fill(0);
    } else if (!this.resampling) {
      this.renderInto(out, 0, out.length);
    } else {
      this.resample(out);
    }
    if (this.playing && !this.started) {
      this.started = true;
      this.port.postMessage({ type: 'started', time: currentTime });
    }
    for (let c = 1; c < outputs[0].length; c++) outputs[0][c].set(out);
    if (++this.quanta % STATUS_QUANTA === 0 && this.engine.loaded) this.status();
    return true;
  }

  resample(out) {
    const src = this.source;
    const need = Math.ceil(this.readWhole + this.readFraction + out.length * this.ratio) + 2;
    if (need > this.sourceCount) {
      // Drop what is read, keep the one sample interpolation still needs.
      const keep = Math.max(0, this.readWhole);
      src.copyWithin(0, keep, this.sourceCount);
      this.sourceCount -= keep;
      this.readWhole -= keep;
      const more = need - keep - this.sourceCount;
      if (more > 0) {
        this.renderInto(src, this.sourceCount, more);
        this.sourceCount += more;
      }
    }
    for (let i = 0; i < out.length; i++) {
      const a = src[this.readWhole];
      const b = src[this.readWhole + 1];
      out[i] = a + (b - a) * this.readFraction;
      this.readFraction += this.ratio;
      const whole = Math.floor(this.readFraction);
      this.readWhole += whole;
      this.readFraction -= whole;
    }
  }
}

registerProcessor('quavette', QuavetteProcessor);
