// Renders a song to a WAV file off the page's thread, byte for byte the
// file quavette-render writes for it: 44100 Hz, 16-bit, stereo with both
// channels alike, from the song's start to its end, with the fade.
import { Engine, SAMPLE_RATE, BLOCK, applyFade } from './engine.js';

function wavHeader(view, frames, channels) {
  const dataBytes = frames * channels * 2;
  const tag = (at, text) => {
    for (let i = 0; i < 4; i++) view.setUint8(at + i, text.charCodeAt(i));
  };
  tag(0, 'RIFF');
  view.setUint32(4, 36 + dataBytes, true);
  tag(8, 'WAVE');
  tag(12, 'fmt ');
  view.setUint32(16, 16, true);
  view.setUint16(20, 1, true); // PCM
  view.setUint16(22, channels, true);
  view.setUint32(24, SAMPLE_RATE, true);
  view.setUint32(28, SAMPLE_RATE * channels * 2, true);
  view.setUint16(32, channels * 2, true);
  view.setUint16(34, 16, true);
  tag(36, 'data');
  view.setUint32(40, dataBytes, true);
}

// job: {module, image, song (null: the song the load starts), machine,
// end (samples), fade (samples), channels}
export function renderWav(job) {
  const engine = new Engine(job.module || job.bytes);
  engine.setMachine(job.machine);
  if (!engine.load(job.image)) throw new Error('the engine refused the tune');
  if (job.song !== null && job.song !== undefined) engine.startSong(job.song);
  const channels = job.channels || 2;
  const frames = job.end;
  const bytes = new ArrayBuffer(44 + frames * channels * 2);
  const view = new DataView(bytes);
  wavHeader(view, frames, channels);
  const out = new Int16Array(bytes, 44);
  const block = new Int16Array(BLOCK);
  for (let done = 0; done < frames; ) {
    const take = Math.min(BLOCK, frames - done);
    const samples = take === BLOCK ? block : block.subarray(0, take);
    samples.set(engine.render(take));
    applyFade(samples, done, job.end, job.fade);
    if (channels === 1) {
      out.set(samples, done);
    } else {
      for (let i = 0; i < take; i++) out[(done + i) * 2] = out[(done + i) * 2 + 1] = samples[i];
    }
    done += take;
    if (job.progress) job.progress(done / frames);
  }
  return { wav: bytes, warnings: engine.warnings() };
}

if (typeof WorkerGlobalScope !== 'undefined' && self instanceof WorkerGlobalScope) {
  self.onmessage = (e) => {
    const job = e.data;
    try {
      let last = 0;
      job.progress = (f) => {
        if (f - last >= 0.05) {
          last = f;
          self.postMessage({ type: 'progress', fraction: f });
        }
      };
      const t0 = performance.now();
      const { wav, warnings } = renderWav(job);
      self.postMessage({ type: 'done', wav, warnings, ms: performance.now() - t0, id: job.id }, [wav]);
    } catch (err) {
      self.postMessage({ type: 'error', message: String(err.message || err), id: job.id });
    }
  };
}
