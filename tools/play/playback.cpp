// One thread does everything, in turns: run a seek on by a slice, or fill
// the device's free periods; redraw when due; wait on the keys and the
// device; act on the keys. A turn is short (a few periods of rendering or
// one slice of a seek), so a key is acted on within milliseconds however
// far a seek has to run.
//
// A key that changes what is heard throws the device's queue away first,
// so its effect is heard at once; a song that ends by its length goes
// straight into the next, with no gap and no frame lost.
#include "playback.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "display.h"
#include "keys.h"
#include "playlist.h"
#include "quavette.h"
#include "signals.h"
#include "stuck_watch.h"
#include "terminal.h"
#include "tune_time.h"
#include "warning_lines.h"

namespace {

using Clock = std::chrono::steady_clock;

const uint32_t kSeekStep = 10 * QuavetteSampleRate;  // what , and . move
// Run on between two looks at the keys: about 2 ms of work, so a long
// seek (backwards, late in a long song) never holds up a key.
const uint32_t kSeekSlice = QuavetteSampleRate;
// How long a song the database does not list plays without -t.
const uint64_t kDefaultLength = 180 * (uint64_t)QuavetteSampleRate;
const auto kDrawInterval = std::chrono::milliseconds(100);
// Periods written in one turn before the keys are read again.
const int kWritesPerTurn = 4;

enum class Status { Playing, Paused, Stopped };

struct Playback {
  PlaybackSetup setup;
  Playlist list;
  KeyDecoder decoder;
  Status status = Status::Playing;
  uint32_t muted = 0;            // the voices muted (-u, keys 1 to 3), kept across songs and files
  uint32_t length = 0;           // of the song in play, in samples; 0: no end
  bool seeking = false;          // running on towards seek_target
  uint32_t seek_target = 0;
  bool quit = false;             // a key ended the program
  bool finished = false;         // the playlist has played to its end
  bool failed = false;           // the device failed
  std::string note;              // the latest thing to tell, on the display
  std::vector<std::string> skipped;
  std::vector<std::string> ended;  // songs ended early, told again at exit
  std::vector<int16_t> block;
  StuckWatch watch;
  Clock::time_point next_draw;
};

// --- the song and the file in play

void Tell(Playback &p, const std::string &text) {
  if (p.setup.display) {
    p.note = text;
  } else {
    std::fprintf(stderr, "quavette-play: %s\n", DisplayPrintable(text).c_str());
  }
}

void ReportSkipped(Playback &p, const std::string &why) {
  p.skipped.push_back(why);
  Tell(p, why + "; skipped");
}

// The song in play, 0-based, as shown and timed. A header's start song of
// 0 (real files have it) starts the engine's song $FF on the simple
// machine; like the renderer, the player shows and times it as song 1.
unsigned SongInPlay(const Playback &p) {
  const unsigned song = QuavetteEngineSong(p.list.engine.get());
  return song >= p.list.songs && (p.list.tune.header.start_song & 0xFF) == 0 ? 0 : song;
}

void PrintSongLine(const Playback &p) {
  const std::string length = p.length ? FormatTuneTime(p.length) : "no end";
  std::printf("%s (%zu of %zu): song %u/%u, %s: %s - %s\n",
              DisplayPrintable(p.list.files[p.list.current]).c_str(), p.list.current + 1,
              p.list.files.size(), SongInPlay(p) + 1,
              p.list.songs, length.c_str(), p.list.name.c_str(), p.list.author.c_str());
  std::fflush(stdout);
}

std::vector<std::string> SongWarnings(const Playback &p) {
  QuavetteWarnings warnings;
  QuavetteEngineWarnings(p.list.engine.get(), &warnings);
  return WarningLines(warnings);
}

// Without a display, what the song did that a listener should know is
// told when it is left, as the renderer tells it after rendering.
void SongEnds(const Playback &p) {
  if (p.setup.display || !p.list.loaded) return;
  for (const std::string &line : SongWarnings(p)) {
    std::fprintf(stderr, "quavette-play: warning: %s: %s\n",
                 DisplayPrintable(p.list.files[p.list.current]).c_str(), line.c_str());
  }
}

// The engine has just started a song, to be heard from start on: take
// where it ends and say so. The database gives a song's end; -t is how
// long it plays from where it is heard, as the renderer's -t counts from -b.
void SongBegins(Playback &p, uint32_t start) {
  const Tune &tune = p.list.tune;
  const uint64_t known = p.setup.lengths->SongLength(tune.image.data(), tune.image.size(),
                                                     SongInPlay(p));
  const PlayOptions &o = *p.setup.options;
  const uint64_t played = o.has_length ? o.length : kDefaultLength;
  const uint64_t end = known ? known : played ? (uint64_t)start + played : 0;
  p.length = end > UINT32_MAX ? UINT32_MAX : (uint32_t)end;
  p.status = Status::Playing;
  p.seeking = false;
  p.watch.Reset();
  if (!p.setup.display) PrintSongLine(p);
}

void SeekTo(Playback &p, uint32_t target) {
  if (p.length && target > p.length) target = p.length;
  // Backwards, the engine starts the song again and runs forwards: that
  // is done here in slices, from the start it returns to at once.
  if (target < QuavetteEnginePosition(p.list.engine.get())) QuavetteEngineSeek(p.list.engine.get(), 0);
  p.seek_target = target;
  p.seeking = QuavetteEnginePosition(p.list.engine.get()) < target;
  p.watch.Reset();
}

void SeekSlice(Playback &p) {
  const uint32_t position = QuavetteEnginePosition(p.list.engine.get());
  const uint32_t left = p.seek_target - position;
  QuavetteEngineSeek(p.list.engine.get(), position + (left < kSeekSlice ? left : kSeekSlice));
  p.seeking = QuavetteEnginePosition(p.list.engine.get()) < p.seek_target;
}

// Why a tune cannot start as asked, in the renderer's words: it has no
// song -s, or its song ends at -b or before, by the database.
std::string StartRefusal(const Playback &p, const Tune &tune) {
  const PlayOptions &o = *p.setup.options;
  const unsigned songs = PlayableSongs(tune.header), start = tune.header.start_song & 0xFF;
  if (o.song > songs) {
    return "song " + std::to_string(o.song) + " is out of range: " + tune.name + " has " + std::to_string(songs) +
           " song(s)";
  }
  if (!o.begin) return "";
  const unsigned number = o.song && o.song <= songs ? o.song : start ? start : 1;
  const uint64_t end = p.setup.lengths->SongLength(tune.image.data(), tune.image.size(), number - 1);
  if (!end || o.begin < end) return "";
  return tune.name + ": -b " + FormatTuneTimeExact(o.begin) + " is not before song " + std::to_string(number) +
         "'s end at " + FormatTuneTimeExact(end);
}

// Loads the first file from first on (in steps of direction) that plays,
// and starts its song. false when none does.
bool StartFile(Playback &p, size_t first, int direction) {
  SongEnds(p);
  const PlayOptions &o = *p.setup.options;
  if (!PlaylistLoadFrom(p.list, first, direction, [&](const std::string &why) { ReportSkipped(p, why); },
                        [&](const Tune &tune) { return StartRefusal(p, tune); })) {
    return false;
  }
  // As the renderer does with -s: the song is started again after the
  // load (StartRefusal has passed over a tune without it).
  if (o.song) QuavetteEngineStartSong(p.list.engine.get(), (uint8_t)(o.song - 1));
  SongBegins(p, (uint32_t)o.begin);
  if (o.begin) SeekTo(p, (uint32_t)o.begin);
  return true;
}

// --- the keys

void Cut(Playback &p) { AlsaDiscard(*p.setup.output); }

void Restart(Playback &p, Status status) {
  Cut(p);
  QuavetteEngineSeek(p.list.engine.get(), 0);
  p.seeking = false;
  p.watch.Reset();
  p.status = status;
}

void TogglePause(Playback &p) {
  if (p.status == Status::Stopped) {
    Restart(p, Status::Playing);
  } else {
    const bool pause = p.status == Status::Playing;
    AlsaPause(*p.setup.output, pause);
    p.status = pause ? Status::Paused : Status::Playing;
  }
}

void ChangeSong(Playback &p, int direction) {
  const unsigned songs = p.list.songs, song = SongInPlay(p);
  // A default song beyond the count (the engine plays it) steps back to the last.
  const unsigned target = direction < 0 ? (song >= songs ? songs : song) - 1 : song + 1;
  if (target >= songs || target == song) return;
  Cut(p);
  SongEnds(p);
  if (QuavetteEngineStartSong(p.list.engine.get(), (uint8_t)target)) SongBegins(p, 0);
}

void Seek(Playback &p, int direction) {
  if (p.status == Status::Stopped) return;
  const uint32_t from = p.seeking ? p.seek_target : QuavetteEnginePosition(p.list.engine.get());
  uint32_t target;
  if (direction < 0) {
    target = from > kSeekStep ? from - kSeekStep : 0;
  } else {
    target = from > UINT32_MAX - kSeekStep ? UINT32_MAX : from + kSeekStep;
  }
  Cut(p);
  SeekTo(p, target);
}

void ChangeFile(Playback &p, int direction) {
  Cut(p);
  const size_t current = p.list.current;
  if (direction > 0) {
    if (!StartFile(p, current + 1, +1)) p.finished = true;
  } else if (!StartFile(p, current > 0 ? current - 1 : 0, -1)) {
    StartFile(p, current, +1);
  }
}

// A voice muted or heard again from the next sample; what the device
// holds already is dropped, so the change is heard at once.
void ToggleVoice(Playback &p, unsigned voice) {
  p.muted ^= 1u << voice;
  QuavetteEngineMuteVoices(p.list.engine.get(), p.muted);
  Cut(p);
}

void Apply(Playback &p, Command command) {
  switch (command) {
    case Command::PauseResume: TogglePause(p); break;
    case Command::Stop: Restart(p, Status::Stopped); break;
    case Command::Restart: Restart(p, Status::Playing); break;
    case Command::PreviousSong: ChangeSong(p, -1); break;
    case Command::NextSong: ChangeSong(p, +1); break;
    case Command::SeekBack: Seek(p, -1); break;
    case Command::SeekForward: Seek(p, +1); break;
    case Command::PreviousFile: ChangeFile(p, -1); break;
    case Command::NextFile: ChangeFile(p, +1); break;
    case Command::Quit: p.quit = true; break;
    case Command::ToggleVoice1: ToggleVoice(p, 0); break;
    case Command::ToggleVoice2: ToggleVoice(p, 1); break;
    case Command::ToggleVoice3: ToggleVoice(p, 2); break;
  }
}

// --- the device and the screen

// Renders into the device's free periods, up to the song's end and on
// into the next file's song.
void Fill(Playback &p) {
  AlsaOutput &out = *p.setup.output;
  for (int i = 0; i < kWritesPerTurn; i++) {
    if (p.status != Status::Playing || p.seeking || p.finished) return;
    const uint32_t position = QuavetteEnginePosition(p.list.engine.get());
    if (p.length && position >= p.length) {
      if (!StartFile(p, p.list.current + 1, +1)) p.finished = true;
      continue;
    }
    uint32_t count = out.period_frames;
    if (p.length && p.length - position < count) count = p.length - position;
    if (AlsaWritable(out) < count) return;
    count = p.watch.Render(p.list.engine.get(), p.block.data(), count);
    std::string error;
    if (count && !AlsaWrite(out, p.block.data(), count, error)) {
      Tell(p, error);
      p.failed = true;
      return;
    }
    if (p.watch.Stuck()) {
      // Nothing but the bound's silence would follow: on to the next file.
      const std::string line = StuckLine(p.list.engine.get(), QuavetteEnginePosition(p.list.engine.get()));
      const std::string warning = DisplayPrintable(p.list.files[p.list.current]) + ": " + line;
      if (p.setup.display) {
        p.note = warning;
        p.ended.push_back(warning);
      } else {
        std::fprintf(stderr, "quavette-play: warning: %s\n", warning.c_str());
      }
      if (!StartFile(p, p.list.current + 1, +1)) p.finished = true;
    }
  }
}

const char *StatusText(const Playback &p) {
  if (p.seeking) return "seeking";
  switch (p.status) {
    case Status::Playing: return "playing";
    case Status::Paused: return "paused";
    case Status::Stopped: return "stopped";
  }
  return "";
}

DisplayView View(const Playback &p) {
  DisplayView v;
  v.file = p.list.files[p.list.current];
  v.file_number = p.list.current + 1;
  v.file_count = p.list.files.size();
  v.name = p.list.name;
  v.author = p.list.author;
  v.released = p.list.released;
  v.song = SongInPlay(p) + 1;
  v.songs = p.list.songs;
  v.elapsed_samples = QuavetteEnginePosition(p.list.engine.get());
  v.length_samples = p.length;
  v.status = StatusText(p);
  const uint32_t levels = QuavetteEngineLevels(p.list.engine.get());
  for (int i = 0; i < 3 && p.status != Status::Stopped; i++) v.envelopes[i] = (int32_t)(levels >> 8 * i & 0xFF);
  for (int i = 0; i < 3; i++) v.muted[i] = (p.muted >> i & 1) != 0;
  v.underruns = p.setup.output->underruns;
  v.warnings = SongWarnings(p);
  v.message = p.note;
  return v;
}

void Draw(Playback &p) {
  if (!p.setup.display) return;
  // A new size is drawn at once, on a cleared screen.
  const bool resized = SignalsTakeResize();
  const Clock::time_point now = Clock::now();
  if (!resized && now < p.next_draw) return;
  p.next_draw = now + kDrawInterval;
  int columns, rows;
  TerminalSize(columns, rows);
  const std::string clear = resized ? "\033[2J" : "";
  TerminalWrite(clear + DisplayFrame(View(p), columns, rows));
}

// Sleeps until a key, room in the device or the next redraw, whichever
// comes first; not at all while a seek runs.
void Wait(Playback &p) {
  std::vector<pollfd> fds;
  if (p.setup.keys) fds.push_back({STDIN_FILENO, POLLIN, 0});
  if (p.status == Status::Playing && !p.seeking) {
    const std::vector<pollfd> device = AlsaPollDescriptors(*p.setup.output);
    fds.insert(fds.end(), device.begin(), device.end());
  }
  int timeout = 100;
  if (p.seeking) {
    timeout = 0;
  } else if (p.setup.display) {
    const auto until = std::chrono::duration_cast<std::chrono::milliseconds>(p.next_draw - Clock::now());
    timeout = until.count() < 0 ? 0 : (int)until.count();
  }
  poll(fds.data(), (nfds_t)fds.size(), timeout);
}

// Ctrl-Z: the sound held and the terminal given back while stopped; on
// fg, the terminal taken again, the screen drawn whole and the sound on
// from where it was.
void Suspend(Playback &p) {
  const bool playing = p.status == Status::Playing && !p.seeking;
  // Not played out first, as a pause without the device's own does: what
  // plays it may be stopped with the player.
  if (playing && p.setup.output->can_pause) {
    AlsaPause(*p.setup.output, true);
  } else if (playing) {
    Cut(p);
  }
  TerminalRestore();
  std::fflush(stdout);
  SignalsSuspendNow();
  if (p.setup.keys && !TerminalEnter(p.setup.display)) p.setup.keys = p.setup.display = false;
  if (playing) AlsaPause(*p.setup.output, false);
  p.next_draw = Clock::time_point();
}

int ExitCode(const Playback &p, bool started) {
  if (SignalsQuitRequested()) return 128 + SignalsQuitRequested();
  return started && !p.failed ? 0 : 1;
}

}  // namespace

int PlaybackRun(const PlaybackSetup &setup) {
  Playback p;
  p.setup = setup;
  p.list.files = setup.options->inputs;
  // From the first load on.
  ApplyMachineOptions(p.list.engine.get(), *setup.options);
  p.muted = setup.options->muted;
  p.block.resize(setup.output->period_frames);
  const bool started = StartFile(p, 0, +1);
  while (started && !p.quit && !p.finished && !p.failed && !SignalsQuitRequested()) {
    if (p.seeking) {
      SeekSlice(p);
    } else {
      Fill(p);
    }
    Draw(p);
    Wait(p);
    if (SignalsTakeSuspend()) Suspend(p);
    if (setup.keys) {
      const std::vector<Command> commands = KeysDecode(p.decoder, TerminalReadKeys());
      for (Command command : commands) Apply(p, command);
      // What a key did shows at once, not at the next tick.
      if (!commands.empty()) p.next_draw = Clock::time_point();
    }
  }
  if (p.finished) {
    AlsaFinish(*setup.output);
  } else {
    Cut(p);
    SongEnds(p);
  }
  TerminalRestore();
  // What the display showed for a moment, told again where it stays.
  if (setup.display) {
    for (const std::string &why : p.skipped) std::fprintf(stderr, "quavette-play: %s; skipped\n", why.c_str());
    for (const std::string &why : p.ended) std::fprintf(stderr, "quavette-play: warning: %s\n", why.c_str());
    if (p.failed) std::fprintf(stderr, "quavette-play: %s\n", p.note.c_str());
  }
  if (!started) std::fprintf(stderr, "quavette-play: no file of the playlist could be played\n");
  return ExitCode(p, started);
}
