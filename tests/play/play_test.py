#!/usr/bin/env python3
"""Tests of quavette-play, the terminal player, with its sound captured.

    play_test.py GROUP --play quavette-play --render quavette-render --work DIR

Each player runs with a private HOME whose .asoundrc sends the ALSA
default device to a file, so what it played can be compared frame for
frame with what quavette-render writes. Without a terminal the capture
runs as fast as the player renders; with one (a tmux pane, driven by
send-keys and read back by capture-pane) it is paced to real time.

Groups:
  capture   no terminal: a playlist with a bad file, -s, -b, song lengths,
            start song 0, --compatible and the warnings
  device    a device that cannot be opened
  keys      seek, song change and pause, seen on the display and in the sound
  more_keys back, previous song, restart, stop, next and previous file
  exits     the terminal as it was after q, Ctrl-C, SIGTERM and errors, and
            while suspended by Ctrl-Z; the display's warnings; 40 columns
  underrun  a device that runs dry now and then

Exit code 77 (skipped) where tmux or ALSA's file device is missing.
"""
import argparse
import hashlib
import json
import os
import re
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # nothing lands in the source tree
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "python"))
import psid  # noqa: E402
import psid_image  # noqa: E402
import wine_harness  # noqa: E402  (its ALSA capture set-up serves native programs too)

RATE = 44100
FRAME = 4                   # bytes of a stereo 16-bit frame
SEEK = 10 * RATE            # what , and . move, in frames
# Bytes on their way from the player to a paced capture at any moment: the
# pipe (64 KiB when the pacer could not make it smaller in time), the file
# device's buffer and the pacer's read.
IN_FLIGHT = 64 * 1024 + 2 * 1764 * FRAME + 4096
WAIT = 30.0                 # for what must happen; only a hang reaches it
POLL = 0.05
SKIP = 77


class Skip(Exception):
    pass


# ---------------------------------------------------------------- tunes

# init: volume 15, sustain 15, sawtooth with the gate on.
#   $1000 LDA #$0F      A9 0F
#         STA $D418     8D 18 D4
#         LDA #$F0      A9 F0
#         STA $D406     8D 06 D4
#         LDA #$21      A9 21
#         STA $D404     8D 04 D4
#         RTS           60
INIT = bytes([0xA9, 0x0F, 0x8D, 0x18, 0xD4, 0xA9, 0xF0, 0x8D, 0x06, 0xD4,
              0xA9, 0x21, 0x8D, 0x04, 0xD4, 0x60])
# play at $1010: a rising pitch through an undocumented opcode.
#   $1010 INC $FB       E6 FB
#         LAX $FB       A7 FB      A and X from $FB (on the simple machine: two no-ops)
#         STX $D401     8E 01 D4   frequency high byte
#         RTS           60
LAX_PLAY = bytes([0xE6, 0xFB, 0xA7, 0xFB, 0x8E, 0x01, 0xD4, 0x60])
# The same with documented opcodes only: what LAX does on a C64.
#   $1010 INC $FB       E6 FB
#         LDA $FB       A5 FB
#         TAX           AA
#         STX $D401     8E 01 D4
#         RTS           60
LDA_TAX_PLAY = bytes([0xE6, 0xFB, 0xA5, 0xFB, 0xAA, 0x8E, 0x01, 0xD4, 0x60])


def undocumented_tune(play):
    return psid_image.image(0x1000, INIT + play, init=0x1000, play=0x1010,
                                 name="Opcodes", author="Play Tests")


def write_tunes(work):
    """Two sweep tunes (every song sounds different from its first frame)
    and a file too short to be one."""
    tunes = {
        "a": psid.sweep_tune(songs=3, name="Sweep A", author="Play Tests", released="2026 A"),
        "b": psid.sweep_tune(songs=2, start=2, name="Sweep B", author="Play Tests"),
        "zero": psid.sweep_tune(songs=2, start=0, name="Sweep 0", author="Play Tests"),
        "undocumented": undocumented_tune(LAX_PLAY),
        "documented": undocumented_tune(LDA_TAX_PLAY),
        "bad": b"PSID\x00\x02\x00\x7c",
    }
    paths = {}
    for name, image in tunes.items():
        paths[name] = os.path.join(work, name + ".sid")
        with open(paths[name], "wb") as f:
            f.write(image)
    return paths


class Renderer:
    """quavette-render's frames for a song, as the reference."""

    def __init__(self, tool, work):
        self.tool, self.work, self.cache = tool, work, {}

    def frames(self, tune, seconds, song=None, compatible=False):
        key = (tune, seconds, song, compatible)
        if key not in self.cache:
            out = os.path.join(self.work, "render-%d.wav" % len(self.cache))
            args = [self.tool, "-t", str(seconds), "-o", out] + (["-s", str(song)] if song else [])
            args += ["--chip", "plain", "--machine", "compatible" if compatible else "simple"]
            subprocess.run(args + [tune], check=True, capture_output=True, timeout=WAIT)
            with open(out, "rb") as f:
                self.cache[key] = wav_frames(f.read())
        return self.cache[key]


def wav_frames(data):
    """The data chunk of a WAV file."""
    at = 12
    while at + 8 <= len(data):
        size = int.from_bytes(data[at + 4:at + 8], "little")
        if data[at:at + 4] == b"data":
            return data[at + 8:at + 8 + size]
        at += 8 + size
    raise AssertionError("no data chunk in the render")


# ---------------------------------------------------------------- sound

def common_frames(a, a_at, b, b_at):
    """How many frames a and b have in common from frame a_at of a and
    b_at of b on."""
    low, high = 0, min(len(a) // FRAME - a_at, len(b) // FRAME - b_at)
    while low < high:
        mid = (low + high + 1) // 2
        if a[a_at * FRAME:(a_at + mid) * FRAME] == b[b_at * FRAME:(b_at + mid) * FRAME]:
            low = mid
        else:
            high = mid - 1
    return max(low, 0)


def match_chain(capture, pieces, slack=64):
    """Checks that capture is the pieces one after another, whole.

    A piece is (name, frames, start): start is the frame of frames the piece
    begins at, or a function of where the previous piece stood in its own
    frames at the junction (a seek: that plus or minus 10 s). Where a piece
    ends is not known in advance: the previous piece's match may run a few
    frames past the true junction when the two happen to agree there, so
    the junction is looked for up to `slack` frames back. Returns each
    piece's (capture frame, source frame, frames)."""
    total = len(capture) // FRAME
    at, found = 0, []
    source_at = None
    for i, (name, frames, start) in enumerate(pieces):
        if callable(start):
            start = start(source_at)
        run = common_frames(capture, at, frames, start)
        if i == len(pieces) - 1:
            if at + run != total:
                raise AssertionError("%s: the capture differs from the render at frame %d "
                                     "(frame %d of %s); the capture has %d frames"
                                     % (name, at + run, start + run, name, total))
            found.append((at, start, run))
            return found
        junction = best_junction(capture, at, start, run, pieces[i + 1], slack)
        if junction is None:
            raise AssertionError("%s: no junction with %s near capture frame %d"
                                 % (name, pieces[i + 1][0], at + run))
        found.append((at, start, junction - at))
        source_at = start + junction - at
        at = junction
    return found


def best_junction(capture, at, start, run, following, slack):
    """The junction after which the following piece matches longest."""
    _, frames, next_start = following
    best, best_run = None, 0
    for junction in range(at + run, max(at, at + run - slack) - 1, -1):
        begin = next_start(start + junction - at) if callable(next_start) else next_start
        if begin < 0:
            continue
        length = common_frames(capture, junction, frames, begin)
        if length > best_run:
            best, best_run = junction, length
    # A period at least, unless the capture ends sooner.
    enough = min(441, len(capture) // FRAME - (best or 0))
    return best if best is not None and best_run >= enough else None


# ---------------------------------------------------------------- ALSA

class Capture:
    """A private HOME whose ALSA default device writes into one file,
    at once or at a real device's pace (through the pacer)."""

    def __init__(self, work, name, paced):
        self.path = os.path.join(work, name + ".raw")
        if os.path.exists(self.path):
            os.remove(self.path)
        rc = wine_harness.capture_rc(self.path, RATE * FRAME if paced else None)
        self.home = wine_harness.write_asoundrc(os.path.join(work, "home-" + name), rc)

    def env(self):
        env = dict(os.environ, HOME=self.home)
        env.pop("HVSC_BASE", None)
        return env

    def frames(self):
        try:
            with open(self.path, "rb") as f:
                return f.read()
        except FileNotFoundError:
            return b""


def library_defaults(options):
    """The cases hold the player to the library's own machine and chip
    (the renderer's references are made so), unless they choose one."""
    chosen = set(options)
    return (([] if chosen & {"--machine", "--compatible", "-c"} else ["--machine", "simple"]) +
            ([] if "--chip" in chosen else ["--chip", "plain"]) + options)


def play(args, capture, options, timeout=WAIT):
    return subprocess.run([args.play] + library_defaults(options), stdin=subprocess.DEVNULL, capture_output=True,
                          text=True, env=capture.env(), timeout=timeout)


def check_file_device(args, work):
    """Skips unless ALSA's file device captures what the player plays."""
    capture = Capture(work, "probe", paced=False)
    tunes = write_tunes(work)
    result = play(args, capture, ["-t", "0.1", tunes["a"]])
    if result.returncode != 0 or not capture.frames():
        raise Skip("ALSA's file device does not capture here: " + result.stderr.strip())


# ---------------------------------------------------------------- no terminal

def song_lengths_file(work, entries):
    """A database with a line per (tune file, its songs' lengths)."""
    path = os.path.join(work, "Songlengths.md5")
    with open(path, "w") as f:
        f.write("[Database]\n")
        for image_path, lengths in entries:
            with open(image_path, "rb") as tune:
                digest = hashlib.md5(tune.read()).hexdigest()
            f.write("; /%s\n%s=%s\n" % (os.path.basename(image_path), digest, " ".join(lengths)))
    return path


def group_capture(args, work):
    check_file_device(args, work)
    tunes = write_tunes(work)
    render = Renderer(args.render, work)
    a1, b2 = render.frames(tunes["a"], 3), render.frames(tunes["b"], 3)
    a2 = render.frames(tunes["a"], 3, song=2)
    database = song_lengths_file(work, [(tunes["a"], ["0:01.250", "0:00.5", "0:02"]),
                                        (tunes["zero"], ["0:00.750", "0:02"])])
    zero = render.frames(tunes["zero"], 1)
    undocumented = render.frames(tunes["undocumented"], 1)
    documented = render.frames(tunes["documented"], 1)
    check(undocumented != documented, "the opcode tunes", "sound alike on the simple machine")
    compatible = render.frames(tunes["undocumented"], 1, compatible=True)
    check(compatible == documented, "the renderer's --compatible", "LAX is not LDA and TAX there")
    warned = "warning: %s: undocumented 6502 opcodes ran as one-byte no-ops" % tunes["undocumented"]
    # (what, options, expected sound, lines printed, on stderr, not on stderr)
    cases = [
        ("a playlist with a bad file in it", ["-t", "1.5", tunes["a"], tunes["bad"], tunes["b"]],
         a1[:66150 * FRAME] + b2[:66150 * FRAME],
         ["%s (1 of 3): song 1/3, 0:01: Sweep A - Play Tests" % tunes["a"],
          "%s (3 of 3): song 2/2, 0:01: Sweep B - Play Tests" % tunes["b"]],
         [tunes["bad"] + " is not a PSID tune"], []),
        ("-s and -b: song 2 from 0.5 s on for -t", ["-s", "2", "-b", "0.5", "-t", "1.5", tunes["a"]],
         a2[22050 * FRAME:88200 * FRAME],
         ["%s (1 of 1): song 2/3, 0:02: Sweep A - Play Tests" % tunes["a"]], [], []),
        ("the database gives a song's end, -b or not; -t where it has none",
         ["--songlengths", database, "-b", "0.25", "-t", "1", tunes["a"], tunes["b"]],
         a1[11025 * FRAME:55125 * FRAME] + b2[11025 * FRAME:55125 * FRAME],
         ["%s (1 of 2): song 1/3, 0:01: Sweep A - Play Tests" % tunes["a"],
          "%s (2 of 2): song 2/2, 0:01: Sweep B - Play Tests" % tunes["b"]], [], []),
        ("a start song of 0 is shown and timed as song 1, played as loading starts it",
         ["--songlengths", database, tunes["zero"]], zero[:33075 * FRAME],
         ["%s (1 of 1): song 1/2, 0:00: Sweep 0 - Play Tests" % tunes["zero"]], [], []),
        ("undocumented opcodes on the simple machine: no-ops, and said so",
         ["-t", "1", tunes["undocumented"]], undocumented,
         ["%s (1 of 1): song 1/1, 0:01: Opcodes - Play Tests" % tunes["undocumented"]], [warned], []),
        ("--compatible runs them as a C64 does", ["--compatible", "-t", "1", tunes["undocumented"]],
         compatible,
         ["%s (1 of 1): song 1/1, 0:01: Opcodes - Play Tests" % tunes["undocumented"]], [], [warned]),
    ]
    for what, options, expected, lines, said, unsaid in cases:
        capture = Capture(work, "capture", paced=False)
        result = play(args, capture, options)
        check(result.returncode == 0, what, "exit code %d: %s" % (result.returncode, result.stderr))
        check(result.stdout.splitlines() == lines, what, "printed %r" % result.stdout)
        for text in said:
            check(text in result.stderr, what, "no %r on stderr: %r" % (text, result.stderr))
        for text in unsaid:
            check(text not in result.stderr, what, "%r on stderr" % text)
        got = capture.frames()
        check(got == expected, what, "captured %d frames, not the %d expected; first difference at "
              "frame %d" % (len(got) // FRAME, len(expected) // FRAME,
                            common_frames(got, 0, expected, 0)))

    capture = Capture(work, "capture", paced=False)
    result = play(args, capture, [tunes["bad"], os.path.join(work, "missing.sid")])
    check(result.returncode == 1 and "bad.sid" in result.stderr and "missing.sid" in result.stderr,
          "a playlist of nothing playable", "exit %d, stderr %r" % (result.returncode, result.stderr))

    # A start past the song's end, or a song the tune does not have, plays
    # nothing and says so, as the renderer refuses it.
    for what, options, says in [
            ("-b past the song's end", ["--songlengths", database, "-b", "10:00"],
             "-b 10:00 is not before song 1's end at"),
            ("-s past the song count", ["-s", "9"], "song 9 is out of range: %s has 3 song(s)" % tunes["a"])]:
        capture = Capture(work, "capture", paced=False)
        result = play(args, capture, options + [tunes["a"]])
        check(result.returncode == 1 and says in result.stderr and result.stdout == ""
              and not capture.frames(), what,
              "exit %d, stdout %r, stderr %r" % (result.returncode, result.stdout, result.stderr))


def group_device(args, work):
    """A device that cannot be opened: one line that names it, exit 1."""
    tunes = write_tunes(work)
    capture = Capture(work, "device", paced=False)
    no_default = wine_harness.write_asoundrc(os.path.join(work, "home-none"),
                                             wine_harness.NO_DEVICE_RC)
    for what, options, home in [("-D nonexistent", ["-D", "nonexistent"], capture.home),
                                ("a default device that is not there", [], no_default)]:
        result = subprocess.run([args.play] + library_defaults(options + [tunes["a"]]), stdin=subprocess.DEVNULL,
                                capture_output=True, text=True, timeout=WAIT,
                                env=dict(capture.env(), HOME=home))
        device = options[1] if options else "default"
        check(result.returncode == 1, what, "exit code %d" % result.returncode)
        check(re.fullmatch(r'quavette-play: cannot open the audio device "%s": .+\n' % device,
                           result.stderr) is not None, what, "stderr %r" % result.stderr)
        check(result.stdout == "", what, "printed %r" % result.stdout)


# ---------------------------------------------------------------- terminal

class Pane:
    """The player in a tmux pane of a private server, through the wrapper
    below, which records its exit code and the terminal's settings."""

    def __init__(self, args, work, name, options, capture, preload=None, shell=False, width=100):
        if not shutil.which("tmux"):
            raise Skip("tmux is not installed")
        self.capture = capture
        # A socket's path must stay short (108 bytes), wherever the build is.
        self.folder = tempfile.mkdtemp(prefix="quavette-play-")
        self.socket = os.path.join(self.folder, "tmux")
        self.result = os.path.join(work, name + ".json")
        wrapper = [sys.executable, os.path.abspath(__file__), "wrap", "--result", self.result,
                   "--home", capture.home] + (["--preload", preload] if preload else []) + [
                   "--", args.play] + library_defaults(options)
        if shell:
            # Under a shell with job control, as Ctrl-Z needs: a process
            # group without one is never stopped.
            self.tmux("new-session", "-d", "-s", "play", "-x", str(width), "-y", "30",
                      "bash", "--norc", "--noprofile", "-i")
            self.send(" ".join(shlex.quote(word) for word in wrapper), "Enter")
        else:
            # A command given as several arguments runs without a shell.
            self.tmux("new-session", "-d", "-s", "play", "-x", str(width), "-y", "30", *wrapper)
        self.tmux("set-option", "-t", "play", "remain-on-exit", "on")

    def tmux(self, *words):
        return subprocess.run(["tmux", "-S", self.socket] + list(words), check=True,
                              capture_output=True, text=True, timeout=WAIT).stdout

    def screen(self):
        return self.tmux("capture-pane", "-p", "-t", "play")

    def send(self, *keys):
        self.tmux("send-keys", "-t", "play", *keys)

    def wait_screen(self, what, test):
        deadline = time.monotonic() + WAIT
        while time.monotonic() < deadline:
            shown = Shown(self.screen())
            if test(shown):
                return shown
            time.sleep(POLL)
        raise AssertionError("the display never showed %s; it shows:\n%s" % (what, self.screen()))

    def wait_result(self):
        deadline = time.monotonic() + WAIT
        while time.monotonic() < deadline:
            if os.path.exists(self.result):
                with open(self.result) as f:
                    return json.load(f)
            time.sleep(POLL)
        raise AssertionError("the player did not end; it shows:\n" + self.screen())

    def player_pid(self):
        return self.wait_result_field("pid")

    def wait_result_field(self, field):
        path = self.result + "." + field
        deadline = time.monotonic() + WAIT
        while time.monotonic() < deadline:
            if os.path.exists(path):
                with open(path) as f:
                    return int(f.read())
            time.sleep(POLL)
        raise AssertionError("the wrapper did not write " + field)

    def raw_mode(self):
        """Whether the pane's terminal has its line editing off, as the player sets it."""
        tty = self.tmux("display-message", "-p", "-t", "play", "#{pane_tty}").strip()
        settings = subprocess.run(["stty", "-a", "-F", tty], capture_output=True, text=True).stdout
        return "-icanon" in settings.split()

    def alternate_screen(self):
        return self.tmux("display-message", "-p", "-t", "play", "#{alternate_on}").strip() == "1"

    def close(self):
        subprocess.run(["tmux", "-S", self.socket, "kill-server"], capture_output=True, timeout=WAIT)
        shutil.rmtree(self.folder, ignore_errors=True)


class Shown:
    """What the display says: file n/m, song n/m, the time in seconds, the status."""

    def __init__(self, text):
        self.text = text

        def field(pattern):
            match = re.search(pattern, text, re.M)
            return match.groups() if match else None

        self.file = field(r"file (\d+) of (\d+)")
        self.song = field(r"^ Song +(\d+)/(\d+)")
        clock = field(r"^ Time +(\d+):(\d\d)")
        self.seconds = int(clock[0]) * 60 + int(clock[1]) if clock else None
        status = field(r"^ Status +(\w+)")
        self.status = status[0] if status else None
        self.name = field(r"^ Name +(.*\S)")
        underruns = field(r"underruns (\d+)")
        self.underruns = int(underruns[0]) if underruns else 0

    def playing(self, song=None, file=None, at_least=0, below=None):
        return (self.status == "playing" and self.seconds is not None and self.seconds >= at_least
                and (below is None or self.seconds < below)
                and (song is None or self.song == (str(song[0]), str(song[1])))
                and (file is None or self.file == (str(file[0]), str(file[1]))))


def wrap(argv):
    """Runs the player on this terminal and records how it left it."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--result")
    parser.add_argument("--home")
    parser.add_argument("--preload")
    parser.add_argument("command", nargs="+")
    args = parser.parse_args(argv)
    env = dict(os.environ, HOME=args.home)
    if args.preload:
        env["LD_PRELOAD"] = args.preload
    before = subprocess.run(["stty", "-g"], capture_output=True, text=True).stdout
    # Ctrl-C and Ctrl-Z reach the whole foreground group: they are the
    # player's to act on, not the wrapper's.
    signal.signal(signal.SIGINT, signal.SIG_IGN)
    signal.signal(signal.SIGTSTP, signal.SIG_IGN)
    player = subprocess.Popen(args.command, env=env)
    with open(args.result + ".pid.partial", "w") as f:
        f.write(str(player.pid))
    os.rename(args.result + ".pid.partial", args.result + ".pid")
    code = player.wait()
    after = subprocess.run(["stty", "-g"], capture_output=True, text=True).stdout
    with open(args.result + ".partial", "w") as f:
        json.dump({"code": code, "settings_kept": before == after}, f)
    os.rename(args.result + ".partial", args.result)
    return 0


def group_keys(args, work):
    """Seek, next song and pause, as the display shows them and as heard."""
    check_file_device(args, work)
    tunes = write_tunes(work)
    render = Renderer(args.render, work)
    a1, a2 = render.frames(tunes["a"], 20), render.frames(tunes["a"], 5, song=2)
    capture = Capture(work, "keys", paced=True)
    pane = Pane(args, work, "keys", ["-t", "20", tunes["a"]], capture)
    try:
        step(pane, None, "song 1/3 playing", lambda s: s.playing((1, 3), (1, 1)) and s.name == ("Sweep A",))
        step(pane, ".", "10 s on", lambda s: s.playing((1, 3), at_least=10))
        step(pane, "Right", "song 2/3 from its start", lambda s: s.playing((2, 3), below=2))
        pane.send("Space")
        paused = pane.wait_screen("paused", lambda s: s.status == "paused")
        held_still(pane, capture, paused.seconds)
        pane.send("Space")
        pane.wait_screen("playing again", lambda s: s.playing((2, 3), at_least=paused.seconds + 1))
        pane.send("q")
        result = pane.wait_result()
    finally:
        pane.close()
    check(result["code"] == 0 and result["settings_kept"], "q", "result %r" % result)
    match_chain(capture.frames(), [
        ("song 1 from its start", a1, 0),
        ("song 1 after the seek", a1, lambda at: at + SEEK),
        ("song 2 from its start, across the pause", a2, 0),
    ])


def step(pane, key, what, test):
    """Sends key and waits for the display to show its effect, then for the
    capture to take in all that was on its way to it then and a period
    more: a period of the new sound at least is then in the capture."""
    if key:
        pane.send(key)
    shown = pane.wait_screen(what, test)
    size = len(pane.capture.frames())
    deadline = time.monotonic() + WAIT
    while len(pane.capture.frames()) < size + IN_FLIGHT + 441 * FRAME:
        check(time.monotonic() < deadline, what, "the capture stopped growing")
        time.sleep(POLL)
    now = Shown(pane.screen())
    check((now.status, now.song, now.file) == (shown.status, shown.song, shown.file), what,
          "the state changed by itself:\n" + now.text)


def held_still(pane, capture, seconds):
    """While paused the clock stands, and once what was on its way to the
    capture has arrived (the pacer's pipe may hold a third of a second),
    the capture grows no more."""
    def check_paused():
        shown = Shown(pane.screen())
        check(shown.status == "paused" and shown.seconds == seconds, "pause",
              "the display moved on while paused:\n" + shown.text)

    deadline = time.monotonic() + WAIT
    size, still_since = -1, time.monotonic()
    while time.monotonic() - still_since < 0.5:
        check(time.monotonic() < deadline, "pause", "the capture keeps growing while paused")
        check_paused()
        if len(capture.frames()) != size:
            size, still_since = len(capture.frames()), time.monotonic()
        time.sleep(POLL)
    until = time.monotonic() + 1.0
    while time.monotonic() < until:
        check_paused()
        check(len(capture.frames()) == size, "pause", "the capture grew while paused")
        time.sleep(POLL)


def group_more_keys(args, work):
    """Back, previous song, restart, stop and the files of the playlist."""
    check_file_device(args, work)
    tunes = write_tunes(work)
    render = Renderer(args.render, work)
    a1, b2 = render.frames(tunes["a"], 20), render.frames(tunes["b"], 5)
    capture = Capture(work, "more_keys", paced=True)
    pane = Pane(args, work, "more_keys", ["-t", "20", tunes["a"], tunes["bad"], tunes["b"]], capture)
    steps = [
        # (key, what the display shows after it)
        (None, "song 1/3 playing", lambda s: s.playing((1, 3), (1, 3))),
        (".", "10 s on", lambda s: s.playing((1, 3), at_least=10)),
        (",", "back to the start", lambda s: s.playing((1, 3), below=10)),
        ("Right", "song 2", lambda s: s.playing((2, 3))),
        ("Left", "song 1 again", lambda s: s.playing((1, 3))),
        ("Enter", "song 1 from its start", lambda s: s.playing((1, 3), below=2)),
        ("n", "the next file that plays", lambda s: s.playing((2, 2), (3, 3))),
        ("p", "the previous file that plays", lambda s: s.playing((1, 3), (1, 3))),
    ]
    try:
        for key, what, test in steps:
            step(pane, key, what, test)
        pane.send("s")
        pane.wait_screen("stopped at 0:00", lambda s: s.status == "stopped" and s.seconds == 0)
        step(pane, "Space", "playing from the start", lambda s: s.playing((1, 3)))
        pane.send("q")
        result = pane.wait_result()
    finally:
        pane.close()
    check(result["code"] == 0, "q", "result %r" % result)
    match_chain(capture.frames(), [
        ("song 1", a1, 0),
        ("song 1, 10 s on", a1, lambda at: at + SEEK),
        ("song 1, 10 s back", a1, lambda at: at - SEEK),
        ("song 2", render.frames(tunes["a"], 5, song=2), 0),
        ("song 1 by Left", render.frames(tunes["a"], 5, song=1), 0),
        ("song 1 again by Enter", render.frames(tunes["a"], 5, song=1), 0),
        ("the next file", b2, 0),
        ("the first file again", a1, 0),
        ("after stop, from the start", a1, 0),
    ])


def group_underrun(args, work):
    """A device that runs dry now and then (the shim fails a write in 40 as
    an underrun does): each is recovered and counted on the display, and
    not a frame is lost or doubled."""
    check_file_device(args, work)
    tunes = write_tunes(work)
    a1 = Renderer(args.render, work).frames(tunes["a"], 20)
    capture = Capture(work, "underrun", paced=True)
    pane = Pane(args, work, "underrun", ["-t", "20", tunes["a"]], capture, preload=args.shim)
    try:
        step(pane, None, "underruns counted", lambda s: s.playing((1, 3)) and s.underruns >= 2)
        pane.send("q")
        result = pane.wait_result()
    finally:
        pane.close()
    check(result["code"] == 0, "q", "result %r" % result)
    match_chain(capture.frames(), [("song 1 through the underruns", a1, 0)])


def warnings_shown(text):
    """The display's warnings, each put together again from its lines."""
    warnings, within = [], False
    for line in text.splitlines():
        if line.startswith(" Warning   "):
            warnings.append(line[11:].strip())
            within = True
        elif within and line.startswith(" " * 11) and line.strip():
            warnings[-1] += " " + line.strip()
        else:
            within = False
    return warnings


def quit_after_warning(pane):
    """The display gives the renderer's warnings, wrapped to the pane."""
    pane.wait_screen("the warning", lambda s: any(re.fullmatch(
        r"undocumented 6502 opcodes ran as one-byte no-ops \(\d+ executed; "
        r"--compatible runs them as a C64 does\)", w) for w in warnings_shown(s.text)))
    pane.send("q")


def process_state(pid):
    with open("/proc/%d/stat" % pid) as f:
        return f.read().rsplit(")", 1)[1].split()[0]


def suspend_and_continue(pane):
    """Ctrl-Z stops the player with the terminal given back; continued, it
    takes the terminal again and plays on."""
    pid = pane.player_pid()
    # A second in, the capture's pacer (which stands for the sound card and
    # so ignores Ctrl-Z) is surely under way.
    pane.wait_screen("a second played", lambda s: s.playing(at_least=1))
    pane.send("C-z")
    deadline = time.monotonic() + WAIT
    while process_state(pid) != "T" and time.monotonic() < deadline:
        time.sleep(POLL)
    check(process_state(pid) == "T", "Ctrl-Z", "the player did not stop")
    check(not pane.alternate_screen() and not pane.raw_mode(), "Ctrl-Z",
          "the terminal is not given back while the player is stopped")
    os.killpg(os.getpgid(pid), signal.SIGCONT)  # as fg continues the job
    shown = pane.wait_screen("playing again", lambda s: s.playing())
    check(pane.alternate_screen() and pane.raw_mode(), "fg", "the terminal is not taken again")
    seconds = shown.seconds
    pane.wait_screen("the time going on", lambda s: s.playing(at_least=seconds + 1))
    pane.send("q")


def narrow_display(args, work, tunes):
    """At 40 columns the bar, the meters and every key of the legend are shown whole."""
    capture = Capture(work, "narrow", paced=True)
    pane = Pane(args, work, "narrow", [tunes["a"]], capture, width=40)
    try:
        shown = pane.wait_screen("playing", lambda s: s.playing())
        lines = shown.text.splitlines()
        time_line = [line for line in lines if line.startswith(" Time")]
        check(time_line and time_line[0].rstrip().endswith("]"), "40 columns", "the bar is cut: %r" % time_line)
        meters = [line for line in lines if line.startswith(" Voice")]
        check(len(meters) == 3 and all(line.rstrip().endswith("|") for line in meters), "40 columns",
              "the meters are cut: %r" % meters)
        for key in ("space pause", "Enter restart", "Left/Right song", "1 2 3 mute", "q quit"):
            check(key in shown.text, "40 columns", "the legend lacks %r:\n%s" % (key, shown.text))
        # Key 2 mutes voice 2 and says so beside its meter; again, it sounds again.
        pane.send("2")
        pane.wait_screen("voice 2 muted", lambda s: " Voice 2 m |" in s.text and " Voice 1   |" in s.text)
        pane.send("2")
        pane.wait_screen("voice 2 heard again", lambda s: " Voice 2   |" in s.text)
        pane.send("q")
        check(pane.wait_result()["code"] == 0, "40 columns", "not ended by q")
    finally:
        pane.close()


def group_exits(args, work):
    """Every way out gives the terminal back as it was."""
    check_file_device(args, work)
    tunes = write_tunes(work)
    ways = [
        # (what, options, action on the playing pane or None, exit code)
        ("q", [tunes["undocumented"]], quit_after_warning, 0),
        # Ended as the signal ends a program (a negative code), so that a
        # shell loop over files ends with it.
        ("Ctrl-C", [tunes["a"]], lambda pane: pane.send("C-c"), -signal.SIGINT),
        ("SIGTERM", [tunes["a"]], lambda pane: os.kill(pane.player_pid(), signal.SIGTERM),
         -signal.SIGTERM),
        ("Ctrl-Z, continued, then q", [tunes["a"]], suspend_and_continue, 0),
        ("no file that plays", [tunes["bad"]], None, 1),
        ("the device fails", [tunes["a"]], None, 1),
    ]
    for number, (what, options, action, code) in enumerate(ways):
        name = "exits-%d" % number
        capture = Capture(work, name, paced=True)
        if what == "the device fails":
            # The capture's pipe leads to a command that ends at once.
            wine_harness.write_asoundrc(capture.home, wine_harness.CAPTURE_RC % "|exec false")
        pane = Pane(args, work, name, options, capture, shell=what.startswith("Ctrl-Z"))
        try:
            if action:
                pane.wait_screen("playing", lambda s: s.playing())
                action(pane)
            result = pane.wait_result()
            on_alternate = pane.alternate_screen()
        finally:
            pane.close()
        check(result["code"] == code, what, "exit code %d, not %d" % (result["code"], code))
        check(result["settings_kept"] and not on_alternate, what,
              "terminal not restored: settings kept %s, alternate screen %s"
              % (result["settings_kept"], on_alternate))
    narrow_display(args, work, tunes)


# ---------------------------------------------------------------- driver

def check(condition, what, detail):
    if not condition:
        raise AssertionError("%s: %s" % (what, detail))


GROUPS = {
    "capture": group_capture,
    "device": group_device,
    "keys": group_keys,
    "more_keys": group_more_keys,
    "exits": group_exits,
    "underrun": group_underrun,
}


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "wrap":
        return wrap(sys.argv[2:])
    parser = argparse.ArgumentParser()
    parser.add_argument("group", choices=sorted(GROUPS))
    parser.add_argument("--play", required=True)
    parser.add_argument("--render", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--shim", help="the library that makes the device run dry")
    args = parser.parse_args()
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    try:
        GROUPS[args.group](args, args.work)
    except Skip as why:
        print("skipped: %s" % why)
        return SKIP
    except AssertionError as failure:
        print("FAILED: %s" % failure)
        return 1
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
