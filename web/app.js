// The page: a playlist of tunes played by the engine in an audio worklet
// (or, where the screen lock would silence that, from a rendered WAV in an
// <audio> element), with the tools' keys, texts and song lengths.
import { Engine, SAMPLE_RATE, MAX_IMAGE_BYTES } from './engine.js';
import { md5Hex } from './md5.js';
import { parseTuneTime, formatTime, headerText, parseSongLengths, warningLines } from './texts.js';

const $ = (id) => document.getElementById(id);
const SEEK_STEP = 10 * SAMPLE_RATE;
const SETTINGS_KEY = 'quavette.settings';

// ---- settings, kept between visits -------------------------------------

// A browser without storage (or one that refuses it) plays with the defaults.
const settings = { machine: 0, defaultLength: '3:00', fade: '0', output: 'auto' };
try {
  const kept = JSON.parse(localStorage.getItem(SETTINGS_KEY));
  for (const key of Object.keys(settings)) {
    if (kept && typeof kept[key] === typeof settings[key]) settings[key] = kept[key];
  }
} catch {
  // nothing kept
}
function saveSettings() {
  try {
    localStorage.setItem(SETTINGS_KEY, JSON.stringify(settings));
  } catch {
    // not kept this time
  }
}
const defaultLength = () => parseTuneTime(settings.defaultLength) || 180 * SAMPLE_RATE;
const fadeSamples = () => parseTuneTime(settings.fade) || 0;

// The song-length database, kept in IndexedDB (a full one is megabytes).
const store = {
  open() {
    return new Promise((resolve, reject) => {
      const r = indexedDB.open('quavette', 1);
      r.onupgradeneeded = () => r.result.createObjectStore('files');
      r.onsuccess = () => resolve(r.result);
      r.onerror = () => reject(r.error);
    });
  },
  async get(key) {
    const db = await this.open();
    return new Promise((resolve) => {
      const r = db.transaction('files').objectStore('files').get(key);
      r.onsuccess = () => resolve(r.result);
      r.onerror = () => resolve(undefined);
    });
  },
  async put(key, value) {
    const db = await this.open();
    return new Promise((resolve) => {
      const t = db.transaction('files', 'readwrite');
      t.objectStore('files').put(value, key);
      t.oncomplete = t.onerror = () => resolve();
    });
  },
};
let songLengths = new Map();
let songLengthsName = '';

// ---- state ---------------------------------------------------------------

let module = null; // the compiled engine module
let wasmBytes = null; // its bytes, for a browser that cannot pass a module on
let probe = null; // an engine on this thread: checks files, reads headers
let builtin = null;
const state = {
  list: [], // {name, bytes, md5}
  index: -1,
  song: 0, // 0-based
  asLoaded: true, // the song the load started (the tools' render without -s)
  songCount: 0,
  end: 0,
  playing: false,
  position: 0,
  mute: 0,
};
const figures = {};
let backend = null;
let loadId = 0;

// ---- the worklet backend ------------------------------------------------

class WorkletBackend {
  constructor() {
    this.ctx = null;
    this.node = null;
    this.capabilities = {};
    this.pending = new Map();
  }
  async init() {
    try {
      this.ctx = new AudioContext({ sampleRate: SAMPLE_RATE, latencyHint: 'interactive' });
    } catch {
      this.ctx = new AudioContext({ latencyHint: 'interactive' });
    }
    await this.ctx.audioWorklet.addModule('worklet.js');
    this.node = workletNode(this.ctx, {});
    this.node.port.onmessage = (e) => this.message(e.data);
    this.node.connect(this.ctx.destination);
    figures.rate = this.ctx.sampleRate;
  }
  message(m) {
    if (m.type === 'ready') this.capabilities = m;
    else if (m.type === 'status') onStatus(m);
    else if (m.type === 'ended') onEnded();
    else if (m.type === 'started') onStarted();
    if (this.pending.has(m.id)) {
      this.pending.get(m.id)(m);
      this.pending.delete(m.id);
    }
  }
  request(m) {
    const id = ++loadId;
    return new Promise((resolve) => {
      this.pending.set(id, resolve);
      this.node.port.postMessage({ ...m, id });
    });
  }
  load(entry, song, end, fade, play) {
    return this.request({ type: 'load', image: entry.bytes, song, machine: settings.machine, end, fade, play });
  }
  startSong(song, end, fade, play) {
    return this.request({ type: 'song', song, machine: settings.machine, end, fade, play });
  }
  async play() {
    if (this.ctx.state !== 'running') this.ctx.resume();
    this.node.port.postMessage({ type: 'play' });
  }
  pause() {
    this.node.port.postMessage({ type: 'pause' });
  }
  seek(sample) {
    return this.request({ type: 'seek', sample });
  }
  mute(mask) {
    this.node.port.postMessage({ type: 'mute', mask });
  }
  setLength(end, fade) {
    this.node.port.postMessage({ type: 'length', end, fade });
  }
  canMute() {
    return !!this.capabilities.hasMute;
  }
}

// The compiled module goes to the worklet; a browser that cannot pass a
// module to a worklet gets the bytes, which the worklet compiles.
function workletNode(ctx, options) {
  const make = (engine) => new AudioWorkletNode(ctx, 'quavette', {
    numberOfInputs: 0,
    outputChannelCount: [1],
    processorOptions: { ...options, ...engine },
  });
  try {
    return make({ module });
  } catch {
    return make({ bytes: wasmBytes });
  }
}

// ---- the <audio> element backend ----------------------------------------

// Plays the song's WAV as the worker renders it: the browser keeps an
// <audio> element playing with the screen locked where it stops a worklet.
class ElementBackend {
  constructor() {
    this.audio = $('audio');
    this.url = null;
    this.samples = null;
    this.job = 0;
    this.end = 0;
    this.audio.addEventListener('ended', () => onEnded());
    this.audio.addEventListener('playing', () => onStarted());
    const tick = () => {
      if (this.samples) {
        const position = Math.min(this.end, Math.round(this.audio.currentTime * SAMPLE_RATE));
        const scope = this.samples.subarray(Math.max(0, position - 512), Math.max(512, position));
        onStatus({ type: 'status', position, scopes: [scope], warnings: this.warnings, song: state.song });
      }
      requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  }
  async init() {}
  async render(entry, song, end, fade, play) {
    const job = ++this.job;
    if (this.rendering) this.rendering.cancel();
    this.rendering = {};
    let result;
    try {
      result = await renderInWorker({ image: entry.bytes, song, end, fade, channels: 2 }, false, this.rendering);
    } catch {
      return { ok: false };
    }
    if (job !== this.job) return { ok: true };
    this.rendering = null;
    const { wav, warnings } = result;
    if (this.url) URL.revokeObjectURL(this.url);
    const frames = new Int16Array(wav, 44);
    this.samples = new Int16Array(frames.length / 2);
    for (let i = 0; i < this.samples.length; i++) this.samples[i] = frames[i * 2];
    this.warnings = warnings;
    this.end = end;
    this.url = URL.createObjectURL(new Blob([wav], { type: 'audio/wav' }));
    this.audio.src = this.url;
    if (play) await this.audio.play().catch(() => {});
    return { ok: true };
  }
  load(entry, song, end, fade, play) {
    return this.render(entry, song, end, fade, play);
  }
  startSong(song, end, fade, play) {
    return this.render(state.list[state.index], song, end, fade, play);
  }
  play() {
    this.audio.play().catch(() => {});
  }
  pause() {
    this.audio.pause();
  }
  async seek(sample) {
    this.audio.currentTime = sample / SAMPLE_RATE;
    return { position: sample };
  }
  mute() {}
  setLength(end, fade) {
    if (state.index >= 0) this.startSong(state.asLoaded ? null : state.song, end, fade, state.playing);
  }
  canMute() {
    return false;
  }
}

// Phones and tablets stop a worklet's context when the screen locks, and
// keep an <audio> element playing; the page picks by itself there.
function outputMode() {
  if (settings.output !== 'auto') return settings.output;
  const ua = navigator.userAgent;
  const phone = /Android|iPhone|iPad|iPod/i.test(ua) || (navigator.maxTouchPoints > 1 && /Macintosh/.test(ua));
  return phone || !window.AudioWorkletNode ? 'element' : 'worklet';
}

// ---- the WAV worker -------------------------------------------------------

// showProgress: the per cent rendered beside Save WAV.
function renderInWorker(job, showProgress = false, holder = {}) {
  return new Promise((resolve, reject) => {
    const worker = new Worker('wav-worker.js', { type: 'module' });
    // holder.cancel() ends the render (a new song for the <audio> output).
    holder.cancel = () => {
      worker.terminate();
      reject(new Error('cancelled'));
    };
    worker.onmessage = (e) => {
      const m = e.data;
      if (m.type === 'progress') {
        if (showProgress) $('save-progress').textContent = `${Math.round(m.fraction * 100)}%`;
        return;
      }
      worker.terminate();
      if (showProgress) $('save-progress').textContent = '';
      if (m.type === 'done') resolve(m);
      else reject(new Error(m.message));
    };
    worker.onerror = (e) => {
      worker.terminate();
      reject(new Error(e.message || 'the WAV worker failed'));
    };
    try {
      worker.postMessage({ module, machine: settings.machine, ...job });
    } catch {
      worker.postMessage({ bytes: wasmBytes, machine: settings.machine, ...job });
    }
  });
}

async function saveWav() {
  const entry = state.list[state.index];
  if (!entry) return showMessage('Open a tune first.');
  const song = state.asLoaded ? null : state.song;
  try {
    const started = performance.now();
    const { wav } = await renderInWorker({ image: entry.bytes, song, end: state.end, fade: fadeSamples(), channels: 2 }, true);
    figures.wavMs = performance.now() - started;
    figures.wavSeconds = state.end / SAMPLE_RATE;
    showFigures();
    const a = document.createElement('a');
    a.href = URL.createObjectURL(new Blob([wav], { type: 'audio/wav' }));
    a.download = wavName(entry);
    document.body.append(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(a.href), 10000);
  } catch (err) {
    showMessage(`Cannot render the WAV file: ${err.message}`);
  }
}

// The name quavette-render gives: NAME.wav for the song a load starts,
// NAME-07.wav for a chosen song (three digits from 100 songs on).
function wavName(entry) {
  const stem = entry.name.replace(/^.*[\\/]/, '').replace(/\.[^.]*$/, '') || 'quavette';
  if (state.asLoaded) return `${stem}.wav`;
  return `${stem}-${String(state.song + 1).padStart(state.songCount >= 100 ? 3 : 2, '0')}.wav`;
}

// ---- tunes ------------------------------------------------------------------

// Why the page does not take these bytes as a tune, or '' when it does.
function refusal(name, bytes) {
  const magic = String.fromCharCode(...bytes.subarray(0, 4));
  if (magic === 'RSID') {
    return `${name} is an RSID tune: RSID tunes need a full C64 (interrupts, CIA timers), which this player does not emulate`;
  }
  if (magic !== 'PSID') return `${name} is not a PSID tune: it does not start with "PSID"`;
  if (bytes.length > MAX_IMAGE_BYTES) return `${name} is too large to be a PSID tune`;
  if (!probe.load(bytes)) return `${name} is not a PSID tune: too short for its header and data offset`;
  return '';
}

function songLength(entry, song) {
  const lengths = songLengths.get(entry.md5);
  return (lengths && lengths[song]) || defaultLength();
}

// The song the header starts, as the tools show it (start song 0 as 1).
function defaultSongIndex(header) {
  const start = header.startSong & 0xff;
  return start ? start - 1 : 0;
}

async function openEntry(index, song, play) {
  const entry = state.list[index];
  if (!entry) return;
  probe.setMachine(settings.machine);
  probe.load(entry.bytes);
  const header = probe.header();
  const info = probe.tuneInfo();
  state.index = index;
  state.songCount = header.songs & 0xff;
  state.asLoaded = song === null;
  state.song = song === null ? defaultSongIndex(header) : song;
  state.end = songLength(entry, state.song);
  state.position = 0;
  state.playing = play;
  state.header = header;
  $('name').textContent = headerText(info.name) || entry.name;
  $('author').textContent = headerText(info.author);
  $('released').textContent = headerText(info.copyright);
  $('warnings').replaceChildren();
  showSong();
  showPlaylist();
  mediaSession(info);
  await backend.load(entry, state.asLoaded ? null : state.song, state.end, fadeSamples(), play);
}

async function startSong(song) {
  if (state.index < 0 || song < 0 || song >= state.songCount) return;
  state.song = song;
  state.asLoaded = false;
  state.end = songLength(state.list[state.index], song);
  state.position = 0;
  showSong();
  await backend.startSong(song, state.end, fadeSamples(), state.playing);
}

async function addFiles(files) {
  await ready;
  const tunes = [];
  const refused = [];
  for (const file of files) {
    const name = file.path || file.name;
    const lengthsFile = /\.md5$/i.test(name);
    // The tools' bounds: a tune file over 1 MiB or a database over 64 MiB
    // is not read at all.
    if (file.size > (lengthsFile ? 64 << 20 : 1 << 20)) {
      refused.push(`${name} is too large to be ${lengthsFile ? 'a song-length database' : 'a PSID tune'}`);
      continue;
    }
    const bytes = new Uint8Array(await file.arrayBuffer());
    if (lengthsFile || /^\s*\[Database\]/.test(new TextDecoder().decode(bytes.subarray(0, 64)))) {
      await useSongLengths(name, new TextDecoder().decode(bytes), true);
      continue;
    }
    const why = refusal(name, bytes);
    if (why) refused.push(why);
    else tunes.push({ name, bytes, md5: md5Hex(bytes) });
  }
  const more = refused.length > 5 ? `\n... and ${refused.length - 5} more files that are not tunes` : '';
  showMessage(refused.slice(0, 5).join('\n') + more);
  if (!tunes.length) return;
  tunes.sort((a, b) => a.name.localeCompare(b.name, undefined, { numeric: true }));
  state.list = tunes;
  await ensureAudio();
  await openEntry(0, null, true);
  backend.play();
}

async function useSongLengths(name, text, keep) {
  const entries = parseSongLengths(text);
  if (!entries.size) {
    showMessage(`${name} holds no song lengths`);
    return;
  }
  songLengths = entries;
  songLengthsName = name;
  $('lengths-status').textContent = `Song lengths from ${name}: ${entries.size} tunes.`;
  if (keep) await store.put('songlengths', { name, text }).catch(() => {});
  if (state.index >= 0) {
    state.end = songLength(state.list[state.index], state.song);
    backend.setLength(state.end, fadeSamples());
    showSong();
  }
}

// Files and folders dropped on the page, folders read to the end.
async function droppedFiles(dataTransfer) {
  const entries = [...dataTransfer.items].map((i) => i.webkitGetAsEntry && i.webkitGetAsEntry()).filter(Boolean);
  if (!entries.length) return [...dataTransfer.files];
  const files = [];
  const walk = async (entry, path) => {
    if (entry.isFile) {
      const file = await new Promise((resolve, reject) => entry.file(resolve, reject));
      file.path = path + file.name;
      files.push(file);
    } else if (entry.isDirectory) {
      const reader = entry.createReader();
      for (;;) {
        const batch = await new Promise((resolve, reject) => reader.readEntries(resolve, reject));
        if (!batch.length) break;
        for (const child of batch) await walk(child, `${path}${entry.name}/`);
      }
    }
  };
  for (const entry of entries) await walk(entry, '');
  return files;
}

// ---- playback controls ------------------------------------------------------

let clickTime = 0;
let audioReady = null;
function ensureAudio() {
  if (!audioReady) {
    backend = outputMode() === 'element' ? new ElementBackend() : new WorkletBackend();
    figures.output = backend instanceof WorkletBackend ? 'audio worklet' : 'audio element';
    audioReady = backend.init().catch((err) => {
      showMessage(`This browser cannot play here: ${err.message}`);
      throw err;
    });
  }
  return audioReady;
}

async function play() {
  clickTime = performance.now();
  await ready;
  await ensureAudio();
  if (state.index < 0) {
    state.list = [builtin];
    await openEntry(0, null, true);
  }
  state.playing = true;
  backend.play();
  showSong();
}

function pause() {
  if (!backend || state.index < 0) return;
  state.playing = false;
  backend.pause();
  showSong();
}

async function stop() {
  if (!backend || state.index < 0) return;
  state.playing = false;
  backend.pause();
  await seek(0);
  showSong();
}

async function seek(sample) {
  if (!backend || state.index < 0) return;
  sample = Math.max(0, Math.min(state.end, Math.round(sample)));
  const started = performance.now();
  const m = await backend.seek(sample);
  figures.seekMs = performance.now() - started;
  if (m.ms !== undefined) figures.seekEngineMs = m.ms;
  state.position = m.position;
  showTime();
}

function toggleMute(voice) {
  if (!backend || !backend.canMute()) {
    showMessage(backend instanceof ElementBackend
      ? 'The audio element plays a rendered file, so a voice cannot be muted there.'
      : 'This engine build renders no voice on its own, so a voice cannot be muted.');
    return;
  }
  state.mute ^= 1 << voice;
  backend.mute(state.mute);
  document.querySelectorAll('.scope').forEach((b, v) => b.setAttribute('aria-pressed', String(!!(state.mute & (1 << v)))));
}

function nextFile(step) {
  const index = state.index + step;
  if (index < 0 || index >= state.list.length) return;
  openEntry(index, null, state.playing);
}

function onEnded() {
  if (state.index + 1 < state.list.length) {
    openEntry(state.index + 1, null, true);
  } else {
    stop();
  }
}

function onStarted() {
  if (clickTime) {
    figures.firstSoundMs = performance.now() - clickTime;
    const ctx = backend.ctx;
    if (ctx) figures.outputLatencyMs = ((ctx.baseLatency || 0) + (ctx.outputLatency || 0)) * 1000;
    clickTime = 0;
    showFigures();
  }
}

let scopeData = [];
function onStatus(m) {
  state.position = m.position;
  if (m.scopes) scopeData = m.scopes;
  if (m.renderedSamples && m.renderMs > 50) figures.workletSpeed = m.renderedSamples / SAMPLE_RATE / (m.renderMs / 1000);
  showTime();
  const lines = warningLines(m.warnings || {});
  const list = $('warnings');
  if (list.childElementCount !== lines.length || lines.some((l, i) => list.children[i].textContent !== l)) {
    list.replaceChildren(...lines.map((l) => Object.assign(document.createElement('li'), { textContent: l })));
  }
}

// ---- what the page shows ------------------------------------------------------

function showMessage(text) {
  $('message').textContent = text;
}

function showSong() {
  $('song').textContent = `song ${state.song + 1}/${state.songCount}`;
  const range = $('position');
  range.max = String(Math.round((state.end / SAMPLE_RATE) * 1000));
  showTime();
  $('play').setAttribute('aria-pressed', String(state.playing));
  $('pause').setAttribute('aria-pressed', String(!state.playing && state.index >= 0));
}

let seeking = false;
function showTime() {
  const text = `${formatTime(state.position)} / ${formatTime(state.end)}`;
  if ($('time').textContent !== text) $('time').textContent = text;
  if (!seeking) $('position').value = String(Math.round((state.position / SAMPLE_RATE) * 1000));
  $('position').setAttribute('aria-valuetext', text);
}

function showPlaylist() {
  const ol = $('playlist');
  ol.replaceChildren(
    ...state.list.map((entry, i) => {
      const li = document.createElement('li');
      if (i === state.index) li.setAttribute('aria-current', 'true');
      const b = document.createElement('button');
      b.type = 'button';
      b.textContent = entry.name;
      b.addEventListener('click', () => openEntry(i, null, true).then(() => backend.play()));
      li.append(b);
      return li;
    }),
  );
}

function showFigures() {
  const rows = [];
  const add = (name, value) => value !== undefined && rows.push([name, value]);
  add('Output', figures.output);
  add('Context rate', figures.rate && `${figures.rate} Hz${figures.rate !== SAMPLE_RATE ? ' (resampled linearly)' : ''}`);
  add('Module', figures.moduleBytes && `${(figures.moduleBytes / 1024).toFixed(1)} KiB`);
  add('First sound after the click', figures.firstSoundMs !== undefined && `${figures.firstSoundMs.toFixed(0)} ms (+ ${(figures.outputLatencyMs || 0).toFixed(0)} ms output latency)`);
  add('Last seek', figures.seekMs !== undefined && `${figures.seekMs.toFixed(1)} ms`);
  add('The engine in the worklet, while playing', figures.workletSpeed && `${figures.workletSpeed.toFixed(0)}x real time`);
  add('Measured: the engine in the worklet', figures.measuredSpeed && `${figures.measuredSpeed.toFixed(0)}x real time`);
  add('Measured: an offline render through the worklet', figures.offlineSpeed && `${figures.offlineSpeed.toFixed(0)}x real time`);
  add('Last WAV', figures.wavMs !== undefined && `${figures.wavSeconds.toFixed(0)} s of sound in ${figures.wavMs.toFixed(0)} ms`);
  $('figures').replaceChildren(
    ...rows.filter(([, v]) => v).flatMap(([n, v]) => [
      Object.assign(document.createElement('dt'), { textContent: n }),
      Object.assign(document.createElement('dd'), { textContent: v }),
    ]),
  );
}

// A scope starts at a rising zero crossing in the first half of its
// samples, so a steady note stands still.
function drawScopes() {
  const mixOnly = scopeData.length === 1;
  const scopes = document.querySelector('.scopes');
  if (scopes.classList.contains('mix-only') !== mixOnly) {
    scopes.classList.toggle('mix-only', mixOnly);
    const why = backend instanceof ElementBackend ? '' : ' (this engine build renders no voice on its own)';
    scopes.querySelector('span').textContent = mixOnly ? `Mix${why}` : 'Voice 1';
  }
  document.querySelectorAll('.scope canvas').forEach((canvas, v) => {
    const g = canvas.getContext('2d');
    const w = canvas.width;
    const h = canvas.height;
    g.fillStyle = '#141620';
    g.fillRect(0, 0, w, h);
    const all = scopeData[v];
    if (!all || all.length < 4) return;
    const half = all.length >> 1;
    let from = 0;
    for (let i = 1; i < half; i++) {
      if (all[i - 1] < 0 && all[i] >= 0) {
        from = i;
        break;
      }
    }
    const data = all.subarray(from, from + half);
    g.strokeStyle = state.mute & (1 << v) ? '#555a78' : '#8fb4ff';
    g.lineWidth = 1.5;
    g.beginPath();
    for (let x = 0; x < w; x++) {
      const s = data[Math.floor((x / w) * data.length)] / 32768;
      const y = h / 2 - Math.max(-1, Math.min(1, s)) * (h / 2 - 2);
      if (x) g.lineTo(x, y);
      else g.moveTo(x, y);
    }
    g.stroke();
  });
  requestAnimationFrame(drawScopes);
}

function mediaSession(info) {
  if (!('mediaSession' in navigator)) return;
  navigator.mediaSession.metadata = new MediaMetadata({
    title: headerText(info.name),
    artist: headerText(info.author),
    album: headerText(info.copyright),
  });
  const handlers = {
    play: () => play(),
    pause: () => pause(),
    stop: () => stop(),
    previoustrack: () => startSong(state.song - 1),
    nexttrack: () => startSong(state.song + 1),
    seekto: (d) => seek(d.seekTime * SAMPLE_RATE),
  };
  for (const [action, handler] of Object.entries(handlers)) {
    try {
      navigator.mediaSession.setActionHandler(action, handler);
    } catch {
      // an action this browser does not know
    }
  }
}

// ---- the speed measurement ------------------------------------------------------

// Renders a minute of the tune in play on the worklet's thread, in quanta
// as it plays them, and through the worklet in an offline context, as fast
// as the browser can: x real time for each.
async function measureSpeed(seconds = 60) {
  const entry = state.list[state.index] || builtin;
  const song = state.asLoaded ? null : state.song;
  await ensureAudio();
  if (backend instanceof WorkletBackend) {
    const m = await backend.request({ type: 'bench', image: entry.bytes, song, machine: settings.machine, seconds });
    if (m.ms) figures.measuredSpeed = m.samples / SAMPLE_RATE / (m.ms / 1000);
  }
  let last = null;
  const started = performance.now();
  await renderOffline(entry.bytes, {
    song,
    samples: seconds * SAMPLE_RATE,
    onStatus: (m) => (last = m),
  });
  figures.offlineSpeed = seconds / ((performance.now() - started) / 1000);
  if (last && last.renderMs && !figures.measuredSpeed) {
    figures.measuredSpeed = last.renderedSamples / SAMPLE_RATE / (last.renderMs / 1000);
  }
  showFigures();
  return { offline: figures.offlineSpeed, engine: figures.measuredSpeed };
}

// The worklet's samples for a song, through an OfflineAudioContext
// (deterministic, no sound card): at 44100 Hz an Int16Array.
// At another rate the worklet's resampled floats are returned as they are.
async function renderOffline(image, { song = null, machine = settings.machine, samples, end = 0, fade = 0, seeks = null, rate = SAMPLE_RATE, onStatus = null, mute = 0 }) {
  const ctx = new OfflineAudioContext(1, samples, rate);
  await ctx.audioWorklet.addModule('worklet.js');
  const node = workletNode(ctx, { load: { type: 'load', image, song, machine, end, fade, seeks, mute, play: true } });
  if (onStatus) node.port.onmessage = (e) => e.data.type === 'status' && onStatus(e.data);
  node.connect(ctx.destination);
  const buffer = await ctx.startRendering();
  if (onStatus) await new Promise((resolve) => setTimeout(resolve, 50));
  const data = buffer.getChannelData(0);
  if (rate !== SAMPLE_RATE) return data;
  const out = new Int16Array(data.length);
  for (let i = 0; i < data.length; i++) out[i] = Math.round(data[i] * 32768);
  return out;
}

// ---- wiring ------------------------------------------------------------------

function bind() {
  $('play').addEventListener('click', () => play().catch(() => {}));
  $('pause').addEventListener('click', () => pause());
  $('stop').addEventListener('click', () => stop());
  $('prev-song').addEventListener('click', () => startSong(state.song - 1));
  $('next-song').addEventListener('click', () => startSong(state.song + 1));
  $('prev-file').addEventListener('click', () => nextFile(-1));
  $('next-file').addEventListener('click', () => nextFile(1));
  $('open').addEventListener('click', () => $('files').click());
  $('files').addEventListener('change', (e) => {
    addFiles([...e.target.files]);
    e.target.value = '';
  });
  $('open-lengths').addEventListener('click', () => $('lengths').click());
  $('lengths').addEventListener('change', async (e) => {
    const file = e.target.files[0];
    if (file) await useSongLengths(file.name, await file.text(), true);
    e.target.value = '';
  });
  $('save').addEventListener('click', () => saveWav());
  $('measure').addEventListener('click', () => measureSpeed());
  const range = $('position');
  range.addEventListener('input', () => {
    seeking = true;
    seek((Number(range.value) / 1000) * SAMPLE_RATE).then(() => (seeking = false));
  });
  document.querySelectorAll('.scope').forEach((b) => b.addEventListener('click', () => toggleMute(Number(b.dataset.voice))));

  const machine = $('machine');
  machine.value = String(settings.machine);
  machine.addEventListener('change', () => {
    settings.machine = Number(machine.value);
    saveSettings();
    // The machine counts from the next song start: start this song again.
    if (state.index >= 0) openEntry(state.index, state.asLoaded ? null : state.song, state.playing);
  });
  for (const [id, key] of [['default-length', 'defaultLength'], ['fade', 'fade']]) {
    const input = $(id);
    input.value = settings[key];
    input.addEventListener('change', () => {
      if (parseTuneTime(input.value) === null) {
        showMessage(`"${input.value}" is not a time: use [[h:]m:]s[.fff], as 3:00 or 2.5`);
        input.value = settings[key];
        return;
      }
      settings[key] = input.value.trim();
      saveSettings();
      if (state.index >= 0) {
        state.end = songLength(state.list[state.index], state.song);
        backend.setLength(state.end, fadeSamples());
        showSong();
      }
    });
  }
  const output = $('output');
  output.value = settings.output;
  output.addEventListener('change', () => {
    settings.output = output.value;
    saveSettings();
    showMessage('The output changes when the page is loaded again.');
  });

  document.addEventListener('keydown', keydown);
  let depth = 0;
  document.addEventListener('dragenter', (e) => {
    e.preventDefault();
    depth++;
    document.body.classList.add('dragging');
  });
  document.addEventListener('dragleave', () => {
    if (--depth <= 0) document.body.classList.remove('dragging');
  });
  document.addEventListener('dragover', (e) => e.preventDefault());
  document.addEventListener('drop', async (e) => {
    e.preventDefault();
    depth = 0;
    document.body.classList.remove('dragging');
    addFiles(await droppedFiles(e.dataTransfer));
  });
}

// quavette-play's keys, and 1-3 for the voices.
function keydown(e) {
  if (e.ctrlKey || e.metaKey || e.altKey) return;
  const t = e.target;
  const typing = t instanceof HTMLInputElement && t.type !== 'range' && t.type !== 'file';
  if (typing || t instanceof HTMLSelectElement) return;
  const onRange = t instanceof HTMLInputElement && t.type === 'range';
  const onButton = t instanceof HTMLButtonElement || t instanceof HTMLElement && t.tagName === 'SUMMARY';
  const actions = {
    ' ': () => (state.playing ? pause() : play()),
    s: () => stop(),
    S: () => stop(),
    Enter: () => openEntry(state.index, state.asLoaded ? null : state.song, true).then(() => backend.play()),
    ArrowRight: () => startSong(state.song + 1),
    ArrowLeft: () => startSong(state.song - 1),
    ',': () => seek(state.position - SEEK_STEP),
    '<': () => seek(state.position - SEEK_STEP),
    '.': () => seek(state.position + SEEK_STEP),
    '>': () => seek(state.position + SEEK_STEP),
    p: () => nextFile(-1),
    P: () => nextFile(-1),
    n: () => nextFile(1),
    N: () => nextFile(1),
    1: () => toggleMute(0),
    2: () => toggleMute(1),
    3: () => toggleMute(2),
  };
  const action = actions[e.key];
  if (!action) return;
  // A focused button takes Enter as a click; the slider takes its arrows.
  if (e.key === 'Enter' && (onButton || state.index < 0)) return;
  if (onRange && (e.key === 'ArrowLeft' || e.key === 'ArrowRight')) return;
  e.preventDefault();
  action();
}

async function start() {
  bind();
  requestAnimationFrame(drawScopes);
  const wasm = fetch('quavette.wasm').then((r) => {
    if (!r.ok) throw new Error(`quavette.wasm: ${r.status}`);
    return r;
  });
  const [compiled, tune, kept] = await Promise.all([
    wasm.then((r) => r.arrayBuffer()).then((b) => {
      wasmBytes = new Uint8Array(b);
      return WebAssembly.compile(b);
    }),
    fetch('quavette_tune.sid').then((r) => r.arrayBuffer()),
    store.get('songlengths').catch(() => undefined),
  ]);
  module = compiled;
  probe = new Engine(module);
  const bytes = new Uint8Array(tune);
  builtin = { name: 'quavette.sid', bytes, md5: md5Hex(bytes) };
  const entry = performance.getEntriesByName(new URL('quavette.wasm', location.href).href)[0];
  if (entry) figures.moduleBytes = entry.decodedBodySize || entry.encodedBodySize;
  if (kept) await useSongLengths(kept.name, kept.text, false);
  showFigures();
  // The context and the worklet are made now, so that the first click has
  // only to resume them.
  if (outputMode() === 'worklet') ensureAudio();
  document.documentElement.dataset.ready = 'true';
}

// For tests and measurements from outside the page.
window.quavette = {
  state, figures, renderOffline, measureSpeed,
  capabilities: () => backend && backend.capabilities,
  scopes: () => scopeData.map((d) => [...d]),
};

// A click that comes before the module is compiled waits for it.
const ready = start();
ready.catch((err) => showMessage(`The player could not start: ${err.message}`));
