// The web player in Debian's chromium, driven by playwright-core: the
// worklet's samples against quavette-render's, the controls, the WAV
// download, bad and hostile files. Run by ctest (label browser) with:
//   QUAVETTE_WEB_DIR     the built page (build/web)
//   QUAVETTE_RENDER      build/tools/quavette-render
//   QUAVETTE_HOSTILE_DIR tests/hostile/images
//   QUAVETTE_SHARED_DIR  the shared corpus' parent (tests using it skip without it)
//   QUAVETTE_OUT         a scratch folder; QUAVETTE_SCREENSHOT also writes the page's picture there
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { chromium } from 'playwright-core';

const env = (name) => {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set`);
  return value;
};
const WEB = env('QUAVETTE_WEB_DIR');
const RENDER = env('QUAVETTE_RENDER');
const HOSTILE = env('QUAVETTE_HOSTILE_DIR');
const OUT = env('QUAVETTE_OUT');
const CORPUS = path.join(process.env.QUAVETTE_SHARED_DIR || '/nonexistent', 'corpus', 'tunes');
const SERVER = path.join(path.dirname(new URL(import.meta.url).pathname), '..', '..', 'web', 'serve.py');
const RATE = 44100;
fs.mkdirSync(OUT, { recursive: true });

const corpusTune = (name) => {
  const file = path.join(CORPUS, name);
  return fs.existsSync(file) ? file : null;
};
const BUILTIN = path.join(WEB, 'quavette_tune.sid');
const MODULE_EXPORTS = new Set(WebAssembly.Module.exports(new WebAssembly.Module(fs.readFileSync(path.join(WEB, 'quavette.wasm')))).map((e) => e.name));
// Real tunes: one of many songs, one whose songs ask for the CIA timer.
const MULTI_SONG = corpusTune('sidm2conv/Galway_Martin__MicroProse_Soccer_V1.sid');
const CIA_TUNE = corpusTune('sidm2conv/Laxity__Mission_X.sid');

let server;
let baseUrl;
let browser;
const figures = {};

function findOnPath(names) {
  for (const dir of (process.env.PATH || '').split(':')) {
    for (const name of names) {
      const file = path.join(dir, name);
      try {
        fs.accessSync(file, fs.constants.X_OK);
        return file;
      } catch {
        // not here
      }
    }
  }
  throw new Error(`none of ${names.join(', ')} is on PATH (scripts/install-deps.sh installs chromium)`);
}

before(async () => {
  server = spawn('python3', [SERVER, WEB, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  baseUrl = await new Promise((resolve, reject) => {
    let text = '';
    server.stdout.on('data', (d) => {
      text += d;
      const m = text.match(/http:\/\/127\.0\.0\.1:(\d+)\//);
      if (m) resolve(m[0]);
    });
    server.on('exit', (code) => reject(new Error(`the server ended (${code})`)));
  });
  const args = ['--headless', '--disable-gpu', '--disable-background-networking', '--disable-component-update',
    '--disable-sync', '--no-first-run'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  browser = await chromium.launch({ executablePath: findOnPath(['chromium', 'chromium-browser']), args });
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.kill();
  if (Object.keys(figures).length) console.log(`# figures: ${JSON.stringify(figures)}`);
});

async function openPage(options = {}) {
  const context = await browser.newContext({ acceptDownloads: true, ...options });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(baseUrl);
  await page.waitForSelector('html[data-ready=true]');
  page.errors = errors;
  return page;
}

// The renderer's arguments for what the page plays: the page's engine has
// the library's own defaults, the simple machine (unless a case asks for
// another) and the plain chip, where the renderer's are a C64's.
function pageSettings(args) {
  const machine = args.some((a) => a === '-c' || a === '--compatible' || a === '--machine');
  const chip = args.includes('--chip');
  return [...(machine ? [] : ['--machine', 'simple']), ...(chip ? [] : ['--chip', 'plain']), ...args];
}

// quavette-render's samples (mono) for the arguments.
function nativeSamples(tune, args) {
  const out = path.join(OUT, 'native.wav');
  execFileSync(RENDER, [...pageSettings(args), '-o', out, ...(tune ? [tune] : [])], { stdio: 'pipe' });
  const bytes = fs.readFileSync(out);
  return new Int16Array(bytes.buffer.slice(bytes.byteOffset + 44, bytes.byteOffset + bytes.length));
}

function nativeWav(tune, args) {
  const out = path.join(OUT, 'native-stereo.wav');
  execFileSync(RENDER, [...pageSettings(args), '-o', out, ...(tune ? [tune] : [])], { stdio: 'pipe' });
  return fs.readFileSync(out);
}

function firstDifference(a, b) {
  const n = Math.min(a.length, b.length);
  for (let i = 0; i < n; i++) if (a[i] !== b[i]) return i;
  return a.length === b.length ? -1 : n;
}

const latin1 = (bytes) => {
  let s = '';
  for (const c of bytes) {
    if (!c) break;
    s += String.fromCharCode(c);
  }
  return s;
};
const tuneName = (file) => latin1(fs.readFileSync(file).subarray(0x16, 0x36));

const state = (page) => page.evaluate(() => ({ ...window.quavette.state, list: undefined, header: undefined }));

async function waitFor(page, predicate, arg, timeout = 30000) {
  await page.waitForFunction(predicate, arg, { timeout, polling: 50 });
}

test('the worklet renders, quantum by quantum, exactly what quavette-render renders', async (t) => {
  const page = await openPage();
  const seconds = 8;
  const cases = [
    { name: 'built-in tune, its default song', tune: BUILTIN, song: null, args: [] },
    { name: 'built-in tune, song 2', tune: BUILTIN, song: 1, args: ['-s', '2'] },
    { name: 'built-in tune, compatible machine, with a fade', tune: BUILTIN, song: 2, machine: 1, fade: 3,
      args: ['-s', '3', '-c', '--fade', '3'] },
    { name: 'built-in tune after a seek forward', tune: BUILTIN, song: null, seeks: [7.25], args: ['-b', '7.25'] },
    { name: 'built-in tune after a seek forward and one back (keyframes)', tune: BUILTIN, song: 1, seeks: [40, 12.5],
      args: ['-s', '2', '-b', '12.5'] },
    { name: 'a real tune, song 2', tune: MULTI_SONG, song: 1, args: ['-s', '2'] },
    { name: 'a real tune after seeks back and forth (keyframes)', tune: MULTI_SONG, song: null, seeks: [30, 3.01, 17],
      args: ['-b', '17'] },
    { name: 'a real tune on the CIA timer, compatible machine', tune: CIA_TUNE, song: null, machine: 1, args: ['-c'] },
    { name: 'a real tune on the CIA timer, simple machine, song 3', tune: CIA_TUNE, song: 2, args: ['-s', '3'] },
  ];
  for (const c of cases) {
    await t.test(c.name, { skip: !c.tune && 'the shared corpus is missing' }, async () => {
      const want = nativeSamples(c.tune, ['-m', '-t', String(seconds), ...c.args]);
      const image = [...fs.readFileSync(c.tune)];
      const got = await page.evaluate(async ({ image, song, machine, samples, fade, seeks }) => {
        const out = await window.quavette.renderOffline(new Uint8Array(image), {
          song, machine, samples, end: fade ? samples : 0, fade: fade * 44100, seeks,
        });
        return [...out];
      }, { image, song: c.song, machine: c.machine || 0, samples: seconds * RATE, fade: c.fade || 0,
        seeks: c.seeks ? c.seeks.map((s) => Math.round(s * RATE)) : null });
      assert.equal(got.length, want.length);
      const at = firstDifference(Int16Array.from(got), want);
      assert.equal(at, -1, `first difference at sample ${at}: ${got[at]} against ${want[at]}`);
    });
  }
  await t.test('muted voices leave the mix', { skip: !MODULE_EXPORTS.has('QuavetteEngineMuteVoices') && 'the engine cannot mute' }, async () => {
    const image = [...fs.readFileSync(BUILTIN)];
    const render = (mute) => page.evaluate(async ({ image, mute }) => [...await window.quavette.renderOffline(
      new Uint8Array(image), { samples: 3 * 44100, mute })], { image, mute });
    const all = await render(0);
    const noFirst = await render(1);
    const none = await render(7);
    assert.notEqual(firstDifference(Int16Array.from(all), Int16Array.from(noFirst)), -1, 'voice 1 muted changes the mix');
    assert.ok(all.some((v) => v !== all[0]), 'the unmuted mix is sound');
    assert.ok(none.every((v) => v === none[0]), 'all three muted: the mix stands still');
  });
  await t.test('at 48000 Hz, linear interpolation between the 44100 Hz samples', async () => {
    const rate = 48000;
    const want = nativeSamples(BUILTIN, ['-m', '-t', '3']);
    const outCount = Math.floor(2.5 * rate);
    const got = await page.evaluate(async ({ image, samples, rate }) => {
      const out = await window.quavette.renderOffline(new Uint8Array(image), { samples, rate });
      return [...out];
    }, { image: [...fs.readFileSync(BUILTIN)], samples: outCount, rate });
    // The same steps as the worklet's: a whole read position and a fraction
    // that grows by 44100 / 48000 a sample.
    const ratio = RATE / rate;
    const expected = new Float32Array(outCount);
    let whole = 0;
    let fraction = 0;
    for (let i = 0; i < outCount; i++) {
      const a = want[whole] / 32768;
      const b = want[whole + 1] / 32768;
      expected[i] = a + (b - a) * fraction;
      fraction += ratio;
      const step = Math.floor(fraction);
      whole += step;
      fraction -= step;
    }
    const at = firstDifference(Float32Array.from(got), expected);
    assert.equal(at, -1, `first difference at output sample ${at}: ${got[at]} against ${expected[at]}`);
  });
  const speed = await page.evaluate(() => window.quavette.measureSpeed(60));
  figures.offlineSpeed = Math.round(speed.offline);
  figures.engineSpeedInWorklet = Math.round(speed.engine);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('the controls: names, picker, songs, seek, keys, mute, settings kept', async () => {
  const page = await openPage();
  for (const name of ['Play', 'Pause', 'Stop', 'Previous song', 'Next song', 'Previous file', 'Next file', 'Open', 'Save WAV']) {
    assert.equal(await page.getByRole('button', { name, exact: true }).count(), 1, `one button named ${name}`);
  }
  assert.equal(await page.getByRole('slider', { name: 'Position', exact: true }).count(), 1);
  assert.equal(await page.locator('input[type=file]#files').count(), 1);
  assert.equal(await page.locator('#time[aria-live]').count(), 1);

  // The first click plays the built-in tune.
  await page.getByRole('button', { name: 'Play', exact: true }).click();
  await waitFor(page, () => window.quavette.state.position > 4410);
  assert.equal(await page.locator('#name').textContent(), tuneName(BUILTIN));
  figures.firstSoundMs = await page.evaluate(() => window.quavette.figures.firstSoundMs);
  assert.match(await page.locator('#time').textContent(), /^\d+:\d\d \/ 3:00$/);

  // A tune opened through the picker plays from its default song.
  const tune = MULTI_SONG || BUILTIN;
  const header = fs.readFileSync(tune);
  const songs = header.readUInt16BE(14);
  const start = header.readUInt16BE(16);
  await page.locator('#files').setInputFiles(tune);
  await waitFor(page, (name) => document.getElementById('name').textContent === name, tuneName(tune));
  assert.equal(await page.locator('#song').textContent(), `song ${start}/${songs}`);

  await page.getByRole('button', { name: 'Next song', exact: true }).click();
  assert.equal(await page.locator('#song').textContent(), `song ${start + 1}/${songs}`);
  await page.getByRole('button', { name: 'Previous song', exact: true }).click();
  assert.equal(await page.locator('#song').textContent(), `song ${start}/${songs}`);

  // The seek bar puts the song exactly at the sample asked for, at once.
  await waitFor(page, () => window.quavette.state.position > 4410);
  await page.locator('#position').evaluate((range) => {
    range.value = '100000';
    range.dispatchEvent(new Event('input'));
  });
  await waitFor(page, () => window.quavette.figures.seekMs !== undefined);
  await waitFor(page, () => /^1:4\d \//.test(document.getElementById('time').textContent));
  const seekAt = await page.evaluate(() => window.quavette.state.position);
  assert.ok(seekAt >= 100 * RATE && seekAt < 102 * RATE, `position ${seekAt} after a seek to 1:40`);
  // Back to 0:30: a seek on the played part.
  await page.locator('#position').evaluate((range) => {
    range.value = '30000';
    range.dispatchEvent(new Event('input'));
  });
  await waitFor(page, () => /^0:3\d \//.test(document.getElementById('time').textContent));
  figures.seekBackMs = await page.evaluate(() => window.quavette.figures.seekMs);

  // Keys as quavette-play has them.
  await page.locator('body').press(' ');
  assert.equal((await state(page)).playing, false);
  // What was under way when the key came is reported once more; then the
  // position stands.
  await page.waitForTimeout(150);
  const held = (await state(page)).position;
  await page.waitForTimeout(300);
  assert.equal((await state(page)).position, held, 'paused: the position stands');
  await page.locator('body').press(' ');
  assert.equal((await state(page)).playing, true);
  await page.locator('body').press('ArrowRight');
  assert.equal(await page.locator('#song').textContent(), `song ${start + 1}/${songs}`);
  await page.locator('body').press('ArrowLeft');
  assert.equal(await page.locator('#song').textContent(), `song ${start}/${songs}`);
  await page.locator('body').press('.');
  await waitFor(page, () => window.quavette.state.position >= 10 * 44100);
  await page.locator('body').press('s');
  await waitFor(page, () => !window.quavette.state.playing && window.quavette.state.position === 0);

  // A click on a scope mutes its voice where the engine renders voices
  // on their own; otherwise the page says it cannot.
  await page.getByRole('button', { name: 'Play', exact: true }).click();
  const canMute = await page.evaluate(() => window.quavette.capabilities().hasMute);
  if (await page.evaluate(() => window.quavette.capabilities().hasVoices)) {
    // Each scope draws its own voice: the built-in tune's three play different parts.
    await waitFor(page, () => window.quavette.scopes().length === 3);
    await waitFor(page, () => {
      const [a, b, c] = window.quavette.scopes();
      return a.join() !== b.join() && b.join() !== c.join();
    });
  }
  await page.getByRole('button', { name: 'Mute voice 1' }).click();
  if (canMute) {
    assert.equal(await page.getByRole('button', { name: 'Mute voice 1' }).getAttribute('aria-pressed'), 'true');
    await page.locator('body').press('1');
    assert.equal(await page.getByRole('button', { name: 'Mute voice 1' }).getAttribute('aria-pressed'), 'false');
  } else {
    assert.match(await page.locator('#message').textContent(), /cannot be muted/);
    assert.equal(await page.getByRole('button', { name: 'Mute voice 1' }).getAttribute('aria-pressed'), 'false');
  }

  // Settings stay for the next visit.
  await page.locator('#settings summary').click();
  await page.locator('#machine').selectOption('1');
  await page.locator('#fade').fill('2.5');
  await page.locator('#fade').press('Tab');
  await page.reload();
  await page.waitForSelector('html[data-ready=true]');
  assert.equal(await page.locator('#machine').inputValue(), '1');
  assert.equal(await page.locator('#fade').inputValue(), '2.5');
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('the playlist goes on to the next file at a song\'s end', async () => {
  const page = await openPage();
  await page.locator('#settings summary').click();
  await page.locator('#default-length').fill('0:01.5');
  await page.locator('#default-length').press('Tab');
  const first = path.join(OUT, 'a-first.sid');
  const second = path.join(OUT, 'b-second.sid');
  fs.copyFileSync(BUILTIN, first);
  fs.copyFileSync(path.join(HOSTILE, 'good_tone.sid'), second);
  await page.locator('#files').setInputFiles([second, first]);
  await waitFor(page, () => window.quavette.state.index === 0 && window.quavette.state.playing);
  assert.equal(await page.locator('#playlist li').count(), 2);
  assert.equal(await page.locator('#name').textContent(), tuneName(first));
  await waitFor(page, () => window.quavette.state.index === 1);
  assert.equal(await page.locator('#name').textContent(), tuneName(second));
  assert.equal(await page.locator('#playlist li[aria-current=true]').textContent(), 'b-second.sid');
  // The last file's end stops the player at the song's start.
  await waitFor(page, () => !window.quavette.state.playing && window.quavette.state.position === 0);
  await page.getByRole('button', { name: 'Previous file', exact: true }).click();
  await waitFor(page, (name) => document.getElementById('name').textContent === name, tuneName(first));
  await page.locator('body').press('n');
  await waitFor(page, (name) => document.getElementById('name').textContent === name, tuneName(second));
  await page.locator('body').press('p');
  await waitFor(page, (name) => document.getElementById('name').textContent === name, tuneName(first));
  await page.context().close();
});

test('song lengths from a Songlengths.md5 the user opens once, and files dropped on the page', async () => {
  const page = await openPage();
  const md5 = createHash('md5').update(fs.readFileSync(BUILTIN)).digest('hex');
  const database = `[Database]\r\n; the built-in tune\r\n${md5.toUpperCase()}=0:02 1:02.5(G) 0:07\r\n`;
  await page.locator('#lengths').setInputFiles({ name: 'Songlengths.md5', mimeType: 'text/plain', buffer: Buffer.from(database) });
  await waitFor(page, () => /Songlengths\.md5: 1 tunes/.test(document.getElementById('lengths-status').textContent));
  await page.reload();
  await page.waitForSelector('html[data-ready=true]');
  assert.match(await page.locator('#lengths-status').textContent(), /Songlengths\.md5: 1 tunes/);
  await page.getByRole('button', { name: 'Play', exact: true }).click();
  await waitFor(page, () => / \/ 0:02$/.test(document.getElementById('time').textContent));
  await page.getByRole('button', { name: 'Next song', exact: true }).click();
  await waitFor(page, () => / \/ 1:02$/.test(document.getElementById('time').textContent));
  assert.equal(await page.evaluate(() => window.quavette.state.end), 62 * RATE + RATE / 2);

  // Two tunes dropped at once make the playlist, in name order.
  const images = { 'z-last.sid': fs.readFileSync(path.join(HOSTILE, 'good_tone.sid')), 'a-first.sid': fs.readFileSync(BUILTIN) };
  await page.evaluate((files) => {
    const data = new DataTransfer();
    for (const [name, bytes] of Object.entries(files)) data.items.add(new File([new Uint8Array(bytes)], name));
    document.dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));
  }, Object.fromEntries(Object.entries(images).map(([n, b]) => [n, [...b]])));
  await waitFor(page, () => document.querySelectorAll('#playlist li').length === 2);
  assert.deepEqual(await page.locator('#playlist li').allTextContents(), ['a-first.sid', 'z-last.sid']);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('a file that is not a tune is refused and the tune in play goes on; a hostile tune cannot hang the page', async () => {
  const page = await openPage();
  await page.getByRole('button', { name: 'Play', exact: true }).click();
  await waitFor(page, () => window.quavette.state.position > 4410);
  const name = await page.locator('#name').textContent();
  await page.locator('#files').setInputFiles({ name: 'notes.txt', mimeType: 'text/plain', buffer: Buffer.from('not a tune at all') });
  await waitFor(page, () => /notes\.txt is not a PSID tune/.test(document.getElementById('message').textContent));
  assert.equal(await page.locator('#name').textContent(), name);
  const before = (await state(page)).position;
  await waitFor(page, (p) => window.quavette.state.position > p + 4410, before);
  // A cut header is refused too.
  await page.locator('#files').setInputFiles(path.join(HOSTILE, 'cut_56_after_author.sid'));
  await waitFor(page, () => /cut_56_after_author\.sid is not a PSID tune/.test(document.getElementById('message').textContent));

  // Init and play loop for ever: every call is cut off at the bound, and
  // the page plays on and answers.
  await page.locator('#files').setInputFiles(path.join(HOSTILE, 'counting_loop.sid'));
  await waitFor(page, () => window.quavette.state.position > 2 * 44100);
  await waitFor(page, () => /cut off at the instruction bound/.test(document.getElementById('warnings').textContent));
  assert.equal(await page.evaluate(() => 1 + 1), 2);
  // A seek two minutes on would run the song on for longer than real time;
  // it goes a few milliseconds a quantum, and the next command is taken.
  await page.locator('#position').evaluate((range) => {
    range.value = '120000';
    range.dispatchEvent(new Event('input'));
  });
  await page.waitForTimeout(500);
  // And the next tune plays as ever.
  await page.locator('#files').setInputFiles(BUILTIN);
  await waitFor(page, (name) => document.getElementById('name').textContent === name, tuneName(BUILTIN));
  await waitFor(page, () => window.quavette.state.position > 44100 && !document.getElementById('warnings').textContent);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('Save WAV downloads the file quavette-render writes', async (t) => {
  const page = await openPage();
  await page.locator('#settings summary').click();
  await page.locator('#default-length').fill('0:04');
  await page.locator('#default-length').press('Tab');
  await page.locator('#fade').fill('1.5');
  await page.locator('#fade').press('Tab');
  await page.getByRole('button', { name: 'Play', exact: true }).click();
  await waitFor(page, () => window.quavette.state.position > 0);
  const cases = [
    { name: 'the song the load starts', clicks: 0, file: 'quavette.wav', args: ['-t', '4', '--fade', '1.5'] },
    { name: 'a chosen song', clicks: 1, file: 'quavette-02.wav', args: ['-s', '2', '-t', '4', '--fade', '1.5'] },
  ];
  for (const c of cases) {
    await t.test(c.name, async () => {
      for (let i = 0; i < c.clicks; i++) await page.getByRole('button', { name: 'Next song', exact: true }).click();
      const download = page.waitForEvent('download');
      await page.getByRole('button', { name: 'Save WAV', exact: true }).click();
      const d = await download;
      assert.equal(d.suggestedFilename(), c.file);
      const got = fs.readFileSync(await d.path());
      const want = nativeWav(BUILTIN, c.args);
      assert.equal(got.length, want.length);
      assert.ok(got.equals(want), `the WAV files differ from byte ${firstDifference(got, want)}`);
    });
  }
  await page.context().close();
});

test('the page on a phone: one column, large controls, nothing wider than the screen', async () => {
  const page = await openPage({
    viewport: { width: 390, height: 844 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true,
    userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/124.0 Mobile Safari/537.36',
  });
  const layout = await page.evaluate(() => ({
    scrollWidth: document.documentElement.scrollWidth,
    width: window.innerWidth,
    smallest: Math.min(...[...document.querySelectorAll('.transport button, .files button')].map((b) => b.getBoundingClientRect().height)),
    scopeColumns: getComputedStyle(document.querySelector('.scopes')).gridTemplateColumns.split(' ').length,
  }));
  assert.ok(layout.scrollWidth <= layout.width, `${layout.scrollWidth} px wide on a ${layout.width} px screen`);
  assert.ok(layout.smallest >= 44, `the smallest control is ${layout.smallest} px high`);
  assert.equal(layout.scopeColumns, 1);
  // A phone plays from an <audio> element, which goes on with the screen locked.
  assert.equal(await page.evaluate(() => window.quavette.figures.output), undefined);
  await page.getByRole('button', { name: 'Play', exact: true }).click();
  await waitFor(page, () => window.quavette.figures.output === 'audio element');
  await waitFor(page, () => document.getElementById('audio').src.startsWith('blob:'));
  await waitFor(page, () => document.getElementById('audio').currentTime > 0.5 && window.quavette.state.position > 22050);
  assert.match(await page.locator('#time').textContent(), /^0:0\d \/ 3:00$/);
  await page.locator('#position').evaluate((range) => {
    range.value = '90000';
    range.dispatchEvent(new Event('input'));
  });
  await waitFor(page, () => /^1:3\d \//.test(document.getElementById('time').textContent));
  await page.getByRole('button', { name: 'Pause', exact: true }).click();
  await waitFor(page, () => document.getElementById('audio').paused);
  await page.context().close();
});

test('a picture of the page', async () => {
  const page = await openPage({ viewport: { width: 1000, height: 1000 } });
  await page.getByRole('button', { name: 'Play', exact: true }).click();
  await waitFor(page, () => window.quavette.state.position > 2 * 44100);
  await page.locator('#settings summary').click();
  await page.waitForTimeout(200);
  const shot = await page.screenshot({ fullPage: true });
  fs.writeFileSync(path.join(OUT, 'web-player.png'), shot);
  if (process.env.QUAVETTE_SCREENSHOT) fs.writeFileSync(process.env.QUAVETTE_SCREENSHOT, shot);
  assert.ok(shot.length > 10000);
  await page.context().close();
});
