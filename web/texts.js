// What the tools show, the same way: times, header texts, song lengths
// and warnings.
export const SAMPLE_RATE = 44100;

// [[h:]m:]s[.fff] as samples (fractions rounded to the nearest sample,
// halves up), or null.
export function parseTuneTime(text) {
  const fields = String(text).trim().split(':');
  if (fields.length > 3) return null;
  let last = fields[fields.length - 1];
  let fraction = 0;
  const dot = last.indexOf('.');
  if (dot >= 0) {
    const digits = last.slice(dot + 1);
    if (!/^[0-9]{1,9}$/.test(digits)) return null;
    const scale = 10 ** digits.length;
    fraction = Math.floor((Number(digits) * SAMPLE_RATE * 2 + scale) / (scale * 2));
    last = last.slice(0, dot);
  }
  fields[fields.length - 1] = last;
  let seconds = 0;
  for (let i = 0; i < fields.length; i++) {
    if (!/^[0-9]{1,9}$/.test(fields[i])) return null;
    const value = Number(fields[i]);
    if (i > 0 && value >= 60) return null;
    seconds = seconds * 60 + value;
  }
  return seconds * SAMPLE_RATE + fraction;
}

// m:ss, or h:mm:ss from an hour on.
export function formatTime(samples) {
  const seconds = Math.floor(samples / SAMPLE_RATE);
  const two = (n) => String(n).padStart(2, '0');
  if (seconds >= 3600) return `${Math.floor(seconds / 3600)}:${two(Math.floor(seconds / 60) % 60)}:${two(seconds % 60)}`;
  return `${Math.floor(seconds / 60)}:${two(seconds % 60)}`;
}

// A header text field: Latin-1 up to its first zero byte, control
// characters shown as '?'.
export function headerText(bytes) {
  let text = '';
  for (const c of bytes) {
    if (c === 0) break;
    text += c < 0x20 || (c >= 0x7f && c < 0xa0) ? '?' : String.fromCharCode(c);
  }
  return text;
}

// Songlengths.md5: "md5=m:ss[.fff][(X)] ..." lines, the first line of a
// key counting. Returns Map(md5 -> [samples per song]).
export function parseSongLengths(text) {
  const entries = new Map();
  for (let line of text.split('\n')) {
    if (line.endsWith('\r')) line = line.slice(0, -1);
    if (!line || line[0] === ';' || line[0] === '[') continue;
    const equals = line.indexOf('=');
    if (equals < 0) continue;
    const key = line.slice(0, equals).toLowerCase();
    if (!/^[0-9a-f]{32}$/.test(key) || entries.has(key)) continue;
    const lengths = [];
    let good = true;
    for (let token of line.slice(equals + 1).split(/[ \t]+/)) {
      if (!token) continue;
      const open = token.indexOf('(');
      if (open >= 0) {
        if (!token.endsWith(')')) { good = false; break; }
        token = token.slice(0, open);
      }
      const samples = token.includes(':') ? parseTuneTime(token) : null;
      if (samples === null) { good = false; break; }
      lengths.push(samples);
    }
    if (good && lengths.length) entries.set(key, lengths);
  }
  return entries;
}

// The engine's warnings as lines, as the tools word them, with the
// page's settings named where the tools name options.
export function warningLines(w) {
  const lines = [];
  if (w.startSongZero) {
    lines.push("the header's start song is 0, so init was given $FF; other players play song 1 " +
      '(choose song 1, or the compatible machine)');
  }
  if (w.ciaTimingAt50Hz) {
    lines.push('the song asks for the CIA timer but plays at 50 Hz here, perhaps at the wrong tempo ' +
      '(the compatible machine plays it at the timer\'s rate)');
  }
  if (w.undocumentedRun) {
    lines.push(`undocumented 6502 opcodes ran as one-byte no-ops (${w.undocumentedRun} executed; ` +
      'the compatible machine runs them as a C64 does)');
  }
  if (w.callsCutOff) {
    let line = 'init or play never returned and was cut off at the instruction bound in ' +
      `${w.callsCutOff} ${w.callsCutOff === 1 ? 'call' : 'calls'}`;
    if (w.undocumentedRun) line += ' (the compatible machine may let it return)';
    lines.push(line);
  }
  return lines;
}
