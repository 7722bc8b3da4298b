// The engine module's calls as a class, for the audio worklet, the WAV
// worker and the page alike. The module imports nothing; its memory holds
// the engine record, a tune buffer and the sample buffers, laid out here
// above the module's own data.

export const SAMPLE_RATE = 44100;
export const VOICES = 3;
// A PSID image is a header of at most 0x7C bytes, two load-address bytes
// and at most 64 KiB of data; the tools refuse files over 1 MiB, the page
// anything that does not fit here.
export const MAX_IMAGE_BYTES = 0x7c + 2 + 0x10000;
// Samples one render call may fill.
export const BLOCK = 4096;

const align = (n, a) => (n + a - 1) & -a;

export class Engine {
  // module: a compiled WebAssembly.Module (compiled once on the page,
  // passed to the worklet and the worker), or the module's bytes.
  constructor(module) {
    if (!(module instanceof WebAssembly.Module)) module = new WebAssembly.Module(module);
    this.module = module;
    this.instance = new WebAssembly.Instance(module, {});
    const x = this.instance.exports;
    this.x = x;
    this.memory = x.memory;
    // Calls that later engines add; without them the page falls back to
    // the mix for the scopes and to the engine's exact render-forward seek.
    this.hasVoices = typeof x.QuavetteEngineRenderVoices === 'function';
    this.hasMute = typeof x.QuavetteEngineMuteVoices === 'function';
    this.hasKeyframes = typeof x.QuavetteEngineSetKeyframes === 'function';
    let at = align(x.__heap_base.value, 16);
    const take = (bytes) => {
      const p = at;
      at = align(at + bytes, 16);
      return p;
    };
    this.enginePtr = take(x.QuavetteEngineSize());
    this.imagePtr = take(MAX_IMAGE_BYTES);
    this.mixPtr = take(BLOCK * 2);
    this.voicePtrs = [];
    for (let v = 0; v < VOICES; v++) this.voicePtrs.push(take(BLOCK * 2));
    this.voiceListPtr = take(VOICES * 4);
    this.headerPtr = take(64);
    this.warningsPtr = take(16);
    const need = at - this.memory.buffer.byteLength;
    if (need > 0) this.memory.grow(Math.ceil(need / 65536));
    const list = new Uint32Array(this.memory.buffer, this.voiceListPtr, VOICES);
    this.voicePtrs.forEach((p, v) => (list[v] = p));
    this.engine = x.QuavetteEngineInit(this.enginePtr);
    if (!this.engine) throw new Error('the engine module gave no engine');
    this.loaded = false;
  }

  // 1 when the engine takes the image (and starts its default song), 0
  // when it refuses it and goes on with what it had.
  load(bytes) {
    if (bytes.length > MAX_IMAGE_BYTES) return false;
    new Uint8Array(this.memory.buffer, this.imagePtr, bytes.length).set(bytes);
    const ok = this.x.QuavetteEngineLoad(this.engine, this.imagePtr, bytes.length) === 1;
    if (ok) this.loaded = true;
    return ok;
  }

  setMachine(machine) {
    this.x.QuavetteEngineSetMachine(this.engine, machine);
  }

  startSong(song) {
    return this.x.QuavetteEngineStartSong(this.engine, song) === 1;
  }

  setKeyframes(intervalSamples, maxBytes) {
    if (this.hasKeyframes) this.x.QuavetteEngineSetKeyframes(this.engine, intervalSamples, maxBytes);
  }

  muteVoices(mask) {
    if (this.hasMute) this.x.QuavetteEngineMuteVoices(this.engine, mask >>> 0);
  }

  // The next count (at most BLOCK) samples; a view into the module's
  // memory, valid until the next call.
  render(count) {
    this.x.QuavetteEngineRender(this.engine, this.mixPtr, count);
    return this.view('mix', this.mixPtr, count);
  }

  // Views into the module's memory are made again only when it has grown
  // or the count changes: the worklet asks for one each quantum.
  view(key, ptr, count) {
    const cache = (this.views ||= {});
    const v = cache[key];
    if (v && v.buffer === this.memory.buffer && v.length === count) return v;
    return (cache[key] = new Int16Array(this.memory.buffer, ptr, count));
  }

  // The mix and each voice's own output; the mix alone (voices null) when
  // the engine has no per-voice render.
  renderVoices(count) {
    if (!this.hasVoices) return { mix: this.render(count), voices: null };
    this.x.QuavetteEngineRenderVoices(this.engine, this.mixPtr, this.voiceListPtr, count);
    return {
      mix: this.view('mix', this.mixPtr, count),
      voices: this.voicePtrs.map((p, v) => this.view(v, p, count)),
    };
  }

  position() {
    return this.x.QuavetteEnginePosition(this.engine) >>> 0;
  }

  seek(sample) {
    this.x.QuavetteEngineSeek(this.engine, sample >>> 0);
  }

  song() {
    return this.x.QuavetteEngineSong(this.engine);
  }

  levels() {
    return this.x.QuavetteEngineLevels(this.engine) >>> 0;
  }

  // TuneInfo: the fields the page shows, texts as raw bytes.
  tuneInfo() {
    const p = this.x.QuavetteEngineTuneInfo(this.engine);
    const b = this.memory.buffer;
    const v = new DataView(b, p, 106);
    const bytes = (at) => new Uint8Array(b, p + at, 32).slice();
    return {
      loadAddress: v.getUint16(0, true),
      initAddress: v.getUint16(2, true),
      playAddress: v.getUint16(4, true),
      songCount: v.getUint8(6),
      defaultSong: v.getUint8(7),
      dataSize: v.getUint16(8, true),
      name: bytes(10),
      author: bytes(42),
      copyright: bytes(74),
    };
  }

  // QuavetteHeader (natural alignment on wasm32); null before a load.
  header() {
    if (this.x.QuavetteEngineHeader(this.engine, this.headerPtr) !== 1) return null;
    const v = new DataView(this.memory.buffer, this.headerPtr, 32);
    const magic = String.fromCharCode(v.getUint8(0), v.getUint8(1), v.getUint8(2), v.getUint8(3));
    return {
      magic,
      version: v.getUint16(4, true),
      dataOffset: v.getUint16(6, true),
      loadAddress: v.getUint16(8, true),
      initAddress: v.getUint16(10, true),
      playAddress: v.getUint16(12, true),
      songs: v.getUint16(14, true),
      startSong: v.getUint16(16, true),
      speed: v.getUint32(20, true),
      flags: v.getUint16(24, true),
      secondSid: v.getUint8(28),
      thirdSid: v.getUint8(29),
    };
  }

  warnings() {
    this.x.QuavetteEngineWarnings(this.engine, this.warningsPtr);
    const v = new DataView(this.memory.buffer, this.warningsPtr, 12);
    return {
      undocumentedRun: v.getUint32(0, true),
      callsCutOff: v.getUint32(4, true),
      startSongZero: v.getUint8(8),
      ciaTimingAt50Hz: v.getUint8(9),
    };
  }
}

// quavette-render's --fade: linear to silence over the last `fade`
// samples before `end`, truncated toward zero as the tool's integer
// division does (the products stay far below 2^53).
export function applyFade(samples, position, end, fade) {
  if (!fade) return;
  const fadeStart = end > fade ? end - fade : 0;
  for (let i = 0; i < samples.length; i++) {
    const p = position + i;
    if (p < fadeStart) continue;
    samples[i] = Math.trunc((samples[i] * (end - p)) / fade);
  }
}
