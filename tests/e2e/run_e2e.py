#!/usr/bin/env python3
"""End-to-end tests of a demo program, run under Wine on a virtual display.

    run_e2e.py setup    --state DIR
    run_e2e.py GROUP    --state DIR --exe EXE --caption TEXT --mutex NAME
                        --manifest yes|no --imports DLL,... --probe PROBE.exe
                        --render quavette-render --tune TUNE.sid --objdump OBJDUMP
                        --hostile CORPUS_DIR
    run_e2e.py teardown --state DIR

setup starts one Xvfb display and one Wine prefix that the groups share;
teardown ends them and removes DIR. Every group starts its own program
instances, each with a private HOME whose .asoundrc sends the audio to a
capture file, and ends every process it started.
"""
import argparse
import collections
import json
import os
import queue
import random
import re
import shutil
import signal
import subprocess
import sys
import threading
import time

sys.dont_write_bytecode = True  # nothing lands in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "python"))
import psid  # noqa: E402
import psid_image  # noqa: E402
from wine_harness import (capture_rc, end_prefix, start_xvfb, wine_env,  # noqa: E402
                          windows_path, write_asoundrc)

WAIT = 30.0           # for things that must happen; only a hang reaches it
FRAME = 4             # bytes per stereo 16-bit frame
SECOND = 44100 * FRAME
SEGMENT = 882 * FRAME # one frame block, one segment of the ring
RING = 16 * SEGMENT   # the player's output ring
HEADER = 44           # WAV header of the native renderer
TAIL = SECOND // 2    # sound still on its way after a stop, pause or song change (Wine buffers 0.3 s)
DEMO_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir, "demo")


def read_demo_ids():
    """The dialog's identifiers by name, from the header demo.rc and the programs use."""
    with open(os.path.join(DEMO_DIR, "demo_ids.h")) as f:
        return {m.group(1): int(m.group(2))
                for m in re.finditer(r"^#define\s+(\w+)\s+(\d+)\s*$", f.read(), re.M)}


def read_dialog_template(ids):
    """Box, style and controls of the dialog as demo.rc writes it: the box
    in dialog units, and per control (identifier, class, text, x, y, w, h,
    style, exstyle) in template order."""
    with open(os.path.join(DEMO_DIR, "demo.rc")) as f:
        text = f.read()
    def number(word):
        return ids[word] if word in ids else int(word, 0)

    head = re.search(r"^(\w+) DIALOGEX (\d+), (\d+), (\d+), (\d+)", text, re.M)
    style = re.search(r"^STYLE (\w+)", text, re.M)
    controls = []
    for m in re.finditer(r'^\s*CONTROL "([^"]*)",\s*([\w-]+),\s*"(\w+)",\s*(\w+),'
                         r"\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+),\s*(\w+)", text, re.M):
        text_, ident, cls, control_style, x, y, w, h, exstyle = m.groups()
        controls.append((number(ident), cls, text_) + tuple(number(v) for v in (x, y, w, h))
                        + (number(control_style), number(exstyle)))
    if not (head and style and controls):
        raise SystemExit("demo.rc: the dialog template was not found")
    return tuple(int(v) for v in head.group(2, 3, 4, 5)), int(style.group(1), 0), controls


IDS = read_demo_ids()
DIALOG_BOX, DIALOG_STYLE, TEMPLATE_CONTROLS = read_dialog_template(IDS)
UNITS = DIALOG_BOX[2:]  # the dialog's client area in dialog units
TEMPLATE_TEXTS = {c[0]: c[2] for c in TEMPLATE_CONTROLS}
# As CONTROLS below, with None for texts the program sets at start.
SET_BY_PROGRAM = (IDS["InfoTextId"], IDS["SongNumberId"])
CONTROLS = [(c[0], c[1], None if c[0] in SET_BY_PROGRAM else c[2]) + c[3:] for c in TEMPLATE_CONTROLS]
# Bits the window manager adds to every dialog and control it creates:
# WS_CLIPSIBLINGS and DS_3DLOOK on the dialog, WS_EX_WINDOWEDGE and
# WS_EX_CONTROLPARENT beside them, WS_EX_NOPARENTNOTIFY on each control.
DIALOG_ADDED_STYLE = 0x04000000 | 0x4
DIALOG_ADDED_EXSTYLE = 0x00000100 | 0x00010000
CONTROL_ADDED_EXSTYLE = 0x00000004

DIALOG_LINE = re.compile(
    r"dialog version=(\d+) signature=(\w+) help=(\d+) exstyle=(\w+) style=(\w+) count=(\d+) "
    r"box=([-\d,]+) menu=(.*) class=(.*) caption=(.*) font=([\d,]+) face=(.*)$")
CONTROL_LINE = re.compile(
    r"control help=(\d+) exstyle=(\w+) style=(\w+) box=([-\d,]+) id=(-?\d+) class=(\S+) "
    r"text=(.*) extra=(\d+)$")
TEMPLATE_CLASSES = {"BUTTON": 0x80, "STATIC": 0x82}

EXIT, INFO, OPEN, NEXT, PREVIOUS, PAUSE, STOP, PLAY, SONG = (IDS[name] for name in (
    "ExitButtonId", "InfoTextId", "OpenButtonId", "NextButtonId", "PreviousButtonId",
    "PauseButtonId", "StopButtonId", "PlayButtonId", "SongNumberId"))
VK_ESCAPE, VK_F4, IDCANCEL = 0x1B, 0x73, 2
FILE_TYPES = 0x470    # the file dialog's list of file types


# ---------------------------------------------------------------- checks

class Checks:
    def __init__(self):
        self.passed = 0
        self.failed = []

    def true(self, condition, what, detail=""):
        if condition:
            self.passed += 1
        else:
            self.failed.append(what)
            print("FAIL: %s%s" % (what, (": " + detail) if detail else ""), flush=True)
        return condition

    def equal(self, actual, expected, what):
        return self.true(actual == expected, what, "got %r, expected %r" % (actual, expected))

    def summary(self):
        print("%d passed, %d failed" % (self.passed, len(self.failed)), flush=True)
        return 1 if self.failed else 0


def wait_for(condition, timeout=WAIT, poll=0.05):
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value or time.monotonic() > deadline:
            return value
        time.sleep(poll)


# ---------------------------------------------------------------- PSID facts

def be16(data, offset):
    return data[offset] << 8 | data[offset + 1]


def tune_text(field):
    return field[:32].split(b"\0")[0].decode("latin-1")


def expected_info(image):
    """The info panel's text for an image, as the demo formats it."""
    off = image[7]
    load = image[off] | image[off + 1] << 8
    size = (len(image) - (off + 2)) & 0xFFFF
    blocks = size // 256 + (1 if size % 256 else 0)
    return (" Load addr :\t$%04X\n Init addr :\t$%04X\n Play addr :\t$%04X\n"
            " Data size:\t%d bytes (%d blocks)\n Num songs :\t%d\n Default song :\t%d\n"
            " Name :\t\t%s\n Author :\t%s\n Copyright :\t%s" % (
                load, be16(image, 0x0A), be16(image, 0x0C), size, blocks, image[0x0F], image[0x11],
                tune_text(image[0x16:]), tune_text(image[0x36:]), tune_text(image[0x56:])))


# ---------------------------------------------------------------- the run

class Run:
    """The shared display and prefix, as setup left them in the state folder."""

    def __init__(self, state, args=None):
        self.state = os.path.abspath(state)
        self.args = args
        with open(os.path.join(self.state, "run.json")) as f:
            self.facts = json.load(f)
        self.processes = []
        self.count = 0

    def env(self, home):
        return wine_env(self.facts["prefix"], home, self.facts["display"])

    def folder(self, name):
        path = os.path.join(self.state, name)
        os.makedirs(path, exist_ok=True)
        return path

    def end_all(self):
        for process in self.processes:
            if process.poll() is None:
                try:
                    os.kill(process.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
                process.wait()


class Probe:
    """One probe process; each command gets its one-line answer."""

    def __init__(self, run):
        home = run.folder("probe-home")
        self.process = subprocess.Popen(
            ["wine", run.args.probe], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
            stderr=subprocess.DEVNULL, env=run.env(home), text=True, bufsize=1)
        run.processes.append(self.process)
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            self.lines.put(line.rstrip("\r\n"))
        self.lines.put(None)

    def _line(self):
        line = self.lines.get(timeout=WAIT * 2)
        if line is None:
            raise RuntimeError("the probe ended")
        return line

    def ask(self, command):
        self.process.stdin.write(command + "\n")
        self.process.stdin.flush()
        line = self._line()
        if line.startswith("error"):
            raise RuntimeError("probe: %s: %s" % (command, line))
        return line

    def block(self, command):
        lines = [self.ask(command)]
        while lines[-1] != "end":
            lines.append(self._line())
        return lines[:-1]

    # answers as values
    def find(self, caption, timeout=WAIT):
        return int(self.ask("find %d %s" % (timeout * 1000, caption)).split()[1], 16)

    def text(self, window, control):
        return unescape(self.ask("text %x %d" % (window, control))[5:])

    def click(self, window, control):
        self.ask("click %x %d" % (window, control))


def unescape(text):
    out, i = [], 0
    while i < len(text):
        c = text[i]
        if c == "\\" and i + 1 < len(text):
            n = text[i + 1]
            if n == "x":
                out.append(chr(int(text[i + 2:i + 4], 16)))
                i += 4
                continue
            out.append({"t": "\t", "n": "\n", "r": "\r", "\\": "\\"}.get(n, n))
            i += 2
            continue
        out.append(c)
        i += 1
    return "".join(out)


def parse_fields(line):
    """'word key=value ... text=rest' into a dict; text runs to the line's end."""
    fields = {}
    head, _, text = line.partition(" text=")
    for part in head.split()[1:]:
        key, _, value = part.partition("=")
        fields[key] = value
    if " text=" in line:
        fields["text"] = unescape(text)
    return fields


class Demo:
    """One instance of the program under test, with its own audio capture."""

    def __init__(self, run, cwd=None):
        run.count += 1
        self.run = run
        self.name = "demo%d-%d" % (os.getpid(), run.count)
        home = run.folder("home-" + self.name)
        self.capture = os.path.join(run.folder("captures"), self.name + ".raw")
        # Appended in real time, across every device the program opens.
        write_asoundrc(home, capture_rc(self.capture, pace=SECOND))
        self.log = open(os.path.join(run.state, self.name + ".log"), "w")
        self.process = subprocess.Popen(["wine", run.args.exe], env=run.env(home),
                                        cwd=cwd or run.state, stdin=subprocess.DEVNULL,
                                        stdout=self.log, stderr=subprocess.STDOUT)
        run.processes.append(self.process)

    def exit_code(self, timeout=WAIT):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            return None

    def alive(self):
        return self.process.poll() is None

    def captured(self):
        try:
            with open(self.capture, "rb") as f:
                return f.read()
        except FileNotFoundError:
            return b""

    def captured_size(self):
        try:
            return os.path.getsize(self.capture)
        except FileNotFoundError:
            return 0

    def wait_audio(self, size):
        return wait_for(lambda: self.captured_size() >= size)


# ---------------------------------------------------------------- audio

def render(run, image, song=1, seconds=3):
    """The native renderer's samples for the start of a song."""
    folder = run.folder("renders")
    source = os.path.join(folder, "tune-%d.sid" % (hash(image) & 0xFFFFFFFF))
    with open(source, "wb") as f:
        f.write(image)
    out = os.path.join(folder, "render.wav")
    # The demos play on the library's defaults: the simple machine, the plain chip.
    subprocess.run([run.args.render, "--machine", "simple", "--chip", "plain", "-o", out, "-s", str(song),
                    "-t", str(seconds), source],
                   check=True, capture_output=True)
    with open(out, "rb") as f:
        return f.read()[HEADER:]


def first_sound(data, start=0):
    """Offset of the first frame that is not silence, at or after start."""
    start -= start % FRAME
    for offset in range(start, len(data) - FRAME + 1, FRAME):
        if data[offset:offset + FRAME] != b"\0\0\0\0":
            return offset
    return None


def sound_from(expected, captured, start, length):
    """Whether the captured sound from start on is the expected sound from its start.

    Silence before the first sound is the device's (start-up, stop, pause)."""
    head = first_sound(expected)
    at = first_sound(captured, start)
    if head is None or at is None:
        return False, "no sound"
    want = expected[head:head + length]
    got = captured[at:at + len(want)]
    if got == want:
        return True, ""
    differ = next((i for i in range(0, min(len(got), len(want)), FRAME)
                   if got[i:i + FRAME] != want[i:i + FRAME]), min(len(got), len(want)))
    return False, "captured %d bytes; first difference %d bytes (%.3f s) into the sound: %s" % (
        len(got), differ, differ / SECOND, what_differs(expected[head:], differ, got, differ))


def what_differs(expected, e, captured, c, others=None):
    """What the capture holds at byte c where it leaves the expected sound at
    byte e (both from their first sound on); others: {name: sound} to look in."""
    piece = captured[c:c + SEGMENT // 2]
    if not piece:
        return "the capture ends there"
    if not piece.strip(b"\0"):
        return "silence"
    if e >= RING and piece == expected[e - RING:e - RING + len(piece)]:
        return "the sound of one ring earlier: a segment played before its refill"
    for name, sound in [("the song", expected)] + sorted((others or {}).items()):
        found = sound.find(piece)
        if found >= 0 and found % FRAME == 0:
            return "%s's sound from %.3f s" % (name, found / SECOND)
    return "sound that is in no render"


def follow_song(song, captured, at, length):
    """How far the capture from byte at holds song's first length bytes in
    order, passing over silence the device put in when its own threads fell
    behind: (song bytes matched, capture byte reached, stretches of silence)."""
    c, e, silences, in_silence = at, 0, 0, False
    while e < length and c + FRAME <= len(captured):
        if captured[c:c + length - e] == song[e:length]:
            return length, c + length - e, silences
        if captured[c:c + FRAME] == song[e:e + FRAME]:
            c, e, in_silence = c + FRAME, e + FRAME, False
        elif captured[c:c + FRAME] == b"\0\0\0\0":
            silences += 0 if in_silence else 1
            c, in_silence = c + FRAME, True
        else:
            break
    return e, c, silences


def occurrences(needle, haystack):
    count, at = 0, haystack.find(needle)
    while at >= 0:
        count += 1
        at = haystack.find(needle, at + 1)
    return count


# ---------------------------------------------------------------- helpers for groups

def start_demo(run, probe, checks):
    demo = Demo(run)
    window = probe.find(run.args.caption)
    if not checks.true(window != 0, "the dialog opens with the caption %r" % run.args.caption):
        raise RuntimeError("no dialog")
    return demo, window


def close_demo(run, probe, demo, window, checks, how="exit"):
    if how == "exit":
        probe.ask("post_click %x %d" % (window, EXIT))
    elif how == "sysclose":
        probe.ask("sysclose %x" % window)
    elif how == "alt-f4":
        probe.ask("alt_key %x %d" % (window, VK_F4))
    checks.equal(demo.exit_code(), 0, "closing by %s ends the process with exit code 0" % how)


def open_file(run, probe, window, path):
    """Open through the real file dialog: type the name and press Open."""
    probe.ask("post_click %x %d" % (window, OPEN))
    dialog = int(probe.ask("file_dialog %d %x" % (WAIT * 1000, window)).split()[1], 16)
    if not dialog:
        raise RuntimeError("no file dialog")
    probe.ask("choose_file %x %s" % (dialog, windows_path(path)))
    if probe.ask("gone %d %x" % (WAIT * 1000, dialog)) != "gone 1":
        raise RuntimeError("the file dialog stays open")


def cancel_file(run, probe, window):
    """Open the file dialog and cancel it; the dialog's file-type list is returned."""
    probe.ask("post_click %x %d" % (window, OPEN))
    dialog = int(probe.ask("file_dialog %d %x" % (WAIT * 1000, window)).split()[1], 16)
    if not dialog:
        raise RuntimeError("no file dialog")
    file_types = probe.text(dialog, FILE_TYPES)
    probe.ask("cancel_file %x" % dialog)
    probe.ask("gone %d %x" % (WAIT * 1000, dialog))
    return file_types


def write_fixture(run, name, image):
    path = os.path.join(run.folder("fixtures"), name)
    with open(path, "wb") as f:
        f.write(image)
    return path


def dialog_state(probe, window):
    return (probe.text(window, INFO), probe.text(window, SONG), probe.text(window, PAUSE))


def builtin_image(run):
    with open(run.args.tune, "rb") as f:
        return f.read()


# ---------------------------------------------------------------- groups

def group_resources(run, checks):
    """The resources as the loader reads them, and the imports."""
    probe = Probe(run)
    lines = probe.block("resources " + windows_path(run.args.exe))
    languages = [parse_fields(line) for line in lines if line.startswith("language")]
    found = sorted((int(l["type"]), int(l["name"])) for l in languages)
    expected = [(3, 1), (5, IDS["DialogTemplateId"]), (10, IDS["BuiltInTuneId"]), (14, IDS["IconId"])]
    if run.args.manifest == "yes":
        expected.append((24, 1))
    checks.equal(found, sorted(expected), "resource types and names (icon, dialog, tune, group icon%s)"
                 % (", manifest" if run.args.manifest == "yes" else ""))
    checks.equal(sorted(set(l["lang"] for l in languages)), ["1033"], "every resource is in language 1033")

    dialog = next((l for l in lines if l.startswith("dialog")), "")
    match = DIALOG_LINE.match(dialog)
    checks.equal(match.groups() if match else dialog,
                 ("1", "ffff", "0", "00000000", "%08x" % DIALOG_STYLE, str(len(TEMPLATE_CONTROLS)),
                  "%d,%d,%d,%d" % DIALOG_BOX, "", "",
                  run.args.caption, "8,400,0,0", "Arial"),
                 "dialog 102: extended template, style, box, no menu or class, caption, font")
    controls = [l for l in lines if l.startswith("control")]
    checks.equal(len(controls), len(CONTROLS), "dialog 102 holds ten controls")
    for line, want in zip(controls, CONTROLS):
        ident, cls, text, x, y, w, h, style, exstyle = want
        match = CONTROL_LINE.match(line)
        got = list(match.groups()) if match else [line]
        if match and got[5].upper() in (cls, "#%d" % TEMPLATE_CLASSES[cls]):
            got[5] = cls  # the class by name or by its predefined number
        checks.equal(tuple(got), ("0", "%08x" % exstyle, "%08x" % style, "%d,%d,%d,%d" % (x, y, w, h),
                                  str(ident), cls, TEMPLATE_TEXTS[ident], "0"),
                     "template of control %d: help, styles, box, id, class, text, no data" % ident)

    entries = [parse_fields(l) for l in lines if l.startswith("icon_entry")]
    checks.equal([(e["width"], e["height"], e["colours"], e["planes"], e["bits"], e["bytes"], e["id"])
                  for e in entries], [("16", "16", "16", "1", "4", "296", "1")],
                 "group icon 101: one 16x16 16-colour entry naming icon 1")
    icon = next((parse_fields(l) for l in lines if l.startswith("icon ")), {})
    checks.equal((icon.get("bytes"), icon.get("header"), icon.get("width"), icon.get("height"),
                  icon.get("planes"), icon.get("bits")), ("296", "40", "16", "32", "1", "4"),
                 "icon 1 is a 296-byte 4-bit DIB with its mask")

    rcdata = next((parse_fields(l) for l in lines if l.startswith("rcdata")), {})
    checks.true(rcdata.get("hex") == builtin_image(run).hex(),
                "resource 103 holds the built-in tune image byte for byte")

    manifest = next((parse_fields(l) for l in lines if l.startswith("manifest")), None)
    if run.args.manifest == "yes":
        text = manifest.get("text", "") if manifest else ""
        checks.true('manifestVersion="1.0"' in text and "<assemblyIdentity" in text and
                    'processorArchitecture="x86"' in text, "the manifest names the program", text)
        checks.true("requestedExecutionLevel" not in text and "Common-Controls" not in text and
                    "<dependency" not in text,
                    "the manifest asks for no execution level and no other library", text)
    else:
        checks.equal(manifest, None, "the program carries no manifest")

    dump = subprocess.run([run.args.objdump, "-p", run.args.exe], check=True,
                          capture_output=True, text=True).stdout
    dlls = sorted(set(line.split("DLL Name:")[1].strip().lower()
                      for line in dump.splitlines() if "DLL Name:" in line))
    allowed = set(name.strip().lower() + ".dll" for name in run.args.imports.split(","))
    checks.true(dlls and set(dlls) <= allowed, "the program imports system DLLs only",
                "imports %s, allowed %s" % (dlls, sorted(allowed)))


def group_layout(run, checks):
    """Caption, controls, focus, default button, icon and the built-in tune's texts."""
    probe = Probe(run)
    demo, window = start_demo(run, probe, checks)
    facts = parse_fields(probe.ask("window %x" % window))
    checks.equal(facts["text"], run.args.caption, "caption")
    checks.equal(facts["class"], "#32770", "the system's dialog class")
    style = int(facts["style"], 16)
    checks.equal(style & ~DIALOG_ADDED_STYLE, DIALOG_STYLE, "dialog style")
    checks.equal(style & (0x00040000 | 0x00010000), 0, "no sizing frame, no maximise box")
    checks.equal(int(facts["exstyle"], 16) & ~DIALOG_ADDED_EXSTYLE, 0, "dialog extended style")
    client_w, client_h = (int(v) for v in facts["client"].split(","))
    left, top, right, bottom = (int(v) for v in facts["rect"].split(","))
    screen_w, screen_h = (int(v) for v in run.facts["screen"].split("x"))
    checks.true(abs((left + right) - screen_w) <= 2 and abs((top + bottom) - screen_h) <= 2,
                "the dialog is centred on the screen", facts["rect"])

    def units(px, axis):
        return round(px * UNITS[axis] / (client_w, client_h)[axis])

    children = [parse_fields(l) for l in probe.block("children %x" % window)]
    checks.equal([int(c["id"]) for c in children], [c[0] for c in CONTROLS],
                 "controls in template order")
    runtime_classes = {"BUTTON": "Button", "STATIC": "Static"}
    for child, want in zip(children, CONTROLS):
        ident, cls, text, x, y, w, h, style, exstyle = want
        bx, by, bw, bh = (int(v) for v in child["box"].split(","))
        checks.equal((child["class"], (units(bx, 0), units(by, 1), units(bw, 0), units(bh, 1)),
                      int(child["style"], 16), int(child["exstyle"], 16) & ~CONTROL_ADDED_EXSTYLE),
                     (runtime_classes[cls], (x, y, w, h), style, exstyle),
                     "control %d: class, position in dialog units, style, extended style" % ident)
        if text is not None:
            checks.equal(child["text"], text, "text of control %d" % ident)

    image = builtin_image(run)
    checks.equal(probe.text(window, INFO), expected_info(image), "info panel for the built-in tune")
    checks.equal(probe.text(window, SONG), str(image[0x11]), "song number of the built-in tune")
    checks.equal(probe.ask("focus %x" % window), "focus %d" % EXIT, "Exit holds the focus")
    checks.equal(probe.ask("defid %x" % window), "defid %d %d" % (0x534B, OPEN),
                 "Open is the default push button")
    checks.equal(probe.ask("mutex " + run.args.mutex), "mutex 1",
                 "the single-instance mutex %s exists" % run.args.mutex)
    checks.true(demo.wait_audio(SECOND // 2), "the built-in tune plays at start")
    drag_moves_window(run, probe, window, children[1], checks)
    close_demo(run, probe, demo, window, checks, "exit")


def drag_moves_window(run, probe, window, panel, checks):
    """A press on the info panel and a drag move the whole window, as its title bar would."""
    if not shutil.which("xdotool"):
        print("SKIP: dragging the window needs xdotool")
        return
    facts = parse_fields(probe.ask("window %x" % window))
    ox, oy = (int(v) for v in facts["origin"].split(","))
    bx, by, bw, bh = (int(v) for v in panel["box"].split(","))
    x, y = ox + bx + bw // 2, oy + by + bh // 2
    before = [int(v) for v in facts["rect"].split(",")]
    env = dict(os.environ, DISPLAY=run.facts["display"])
    subprocess.run(["xdotool", "mousemove", str(x), str(y), "mousedown", "1", "sleep", "0.3",
                    "mousemove", str(x + 30), str(y + 15), "sleep", "0.3",
                    "mousemove", str(x + 60), str(y + 30), "sleep", "0.3", "mouseup", "1"],
                   env=env, check=True, timeout=WAIT)
    moved = [before[0] + 60, before[1] + 30, before[2] + 60, before[3] + 30]
    checks.true(wait_for(lambda: [int(v) for v in parse_fields(
        probe.ask("window %x" % window))["rect"].split(",")] == moved),
        "a drag on the info panel moves the window with the mouse")


def group_audio(run, checks):
    """What the program plays is what the native renderer makes, from the first sample."""
    probe = Probe(run)
    demo, window = start_demo(run, probe, checks)
    expected = render(run, builtin_image(run), seconds=4)
    length = 3 * SECOND
    head = first_sound(expected) or 0
    checks.true(demo.wait_audio(head + length + SECOND // 2), "three seconds of audio arrive")
    same, why = sound_from(expected, demo.captured(), 0, length)
    checks.true(same, "the first 3 s played equal the native render bit for bit", why)

    # Stop, then Play: the song starts again from its first sample.
    probe.click(window, STOP)
    stopped_at = demo.captured_size()
    probe.click(window, PLAY)
    checks.true(demo.wait_audio(stopped_at + head + 2 * SECOND + SECOND // 2),
                "audio arrives again after Play")
    captured = demo.captured()
    restart = captured.find(expected[head:head + SECOND // 10], stopped_at)
    checks.true(restart >= 0, "after Stop and Play the song's first sound is played again")
    if restart >= 0:
        leftover = first_sound(captured, stopped_at)
        checks.true(leftover is not None and restart - leftover <= TAIL,
                    "nothing but the device's tail precedes the restart",
                    "%d bytes of earlier sound" % (restart - (leftover or restart)))
        same, why = sound_from(expected, captured, restart, 2 * SECOND)
        checks.true(same, "after Stop and Play 2 s equal the native render from its start", why)
    close_demo(run, probe, demo, window, checks, "exit")


def multi_song_fixture(run):
    image = psid.sweep_tune(songs=3, start=2, name="Three Songs", author="Quavette tests",
                            released="2026")
    return image, write_fixture(run, "three.sid", image)


class Restart(collections.namedtuple("Restart", "found prompt same silences")):
    """A restart as heard: the song's start found, with no more than the
    device's tail of other sound before it, its first second the song's,
    and the stretches of device silence within that second."""

    @property
    def held(self):
        return self.found and self.prompt and self.same


def restarted_with(run, demo, expected, since, what, checks, prompt=True, others=None):
    """The expected song starts after byte `since` (past the device's tail), and
    its first second plays bit for bit from there, with nothing in between
    but silence the device put in.

    The fixture's songs differ from their first frame block on, so the block
    found is this song's start and no other's; the second that follows shows
    that nothing restarted it again or replaced it. others: the renders of
    the other songs, to tell which one sounds where this one does not.
    Gives what was found: its .held is whether every check passed."""
    song = expected[first_sound(expected):]
    block = song[:SEGMENT]

    def found():
        captured = demo.captured()
        at = captured.find(block, since)
        return (at, captured) if at >= 0 else None

    answer = wait_for(found)
    if not checks.true(answer is not None, what):
        return Restart(False, False, False, 0)
    at, captured = answer
    earlier = first_sound(captured, since)
    alone = checks.true(not prompt or at - earlier <= TAIL,
                        what + ": nothing else sounds before it",
                        "%d bytes of other sound first" % (at - earlier))
    # Device silence may stretch the second by up to the device's tail.
    demo.wait_audio(at + SECOND + TAIL)
    captured = demo.captured()
    matched, end, silences = follow_song(song, captured, at, SECOND)
    same = checks.true(matched >= SECOND, what + ": its first second equals the render bit for bit",
                       "%.3f s equal, then %s" % (matched / SECOND,
                                                  what_differs(song, matched, captured, end, others)))
    return Restart(True, alone, same, silences)


def silent_after(demo, seconds=1.0):
    """Whether nothing but the device's tail sounds for a while from now on."""
    since = demo.captured_size()
    time.sleep(seconds)
    return first_sound(demo.captured(), since + TAIL) is None


def settled_size(demo):
    """The capture's length once the sound of earlier actions has landed."""
    time.sleep(TAIL / SECOND)
    return demo.captured_size()


def sounding(demo, since):
    return wait_for(lambda: first_sound(demo.captured(), since) is not None)


def group_states(run, checks):
    """Every row of the dialog's state table, seen in texts and in the sound."""
    probe = Probe(run)
    demo, window = start_demo(run, probe, checks)
    image, path = multi_song_fixture(run)
    songs = {n: render(run, image, song=n, seconds=2) for n in (1, 2, 3)}
    size = demo.captured_size()
    open_file(run, probe, window, path)
    checks.equal(probe.text(window, SONG), "2", "open: the song number is the default song")
    checks.equal(probe.text(window, INFO), expected_info(image), "open: the info panel")
    # The old tune plays on while the file dialog is open.
    restarted_with(run, demo, songs[2], size, "open: the default song plays", checks, prompt=False)

    # Play while playing is ignored: Stop still stops it, and Play restarts it.
    probe.click(window, PLAY)
    probe.click(window, STOP)
    checks.true(silent_after(demo), "Stop silences the output")
    # Stop and Pause while stopped are ignored: Play still plays, Pause still reads "Pause".
    probe.click(window, STOP)
    probe.click(window, PAUSE)
    checks.equal(probe.text(window, PAUSE), "Pause", "Pause while stopped is ignored")
    size = settled_size(demo)
    probe.click(window, PLAY)
    restarted_with(run, demo, songs[2], size, "Play after Stop plays the song from its start",
                   checks)

    # Pause and resume.
    probe.click(window, PAUSE)
    checks.equal(probe.text(window, PAUSE), "Resume", "Pause: the button reads Resume")
    checks.true(silent_after(demo), "Pause holds the output")
    size = demo.captured_size()
    probe.click(window, PAUSE)
    checks.equal(probe.text(window, PAUSE), "Pause", "Pause again: the button reads Pause")
    checks.true(sounding(demo, size), "Resume: the output goes on")

    # Next and Previous while playing restart the output with the new song.
    size = demo.captured_size()
    probe.click(window, NEXT)
    checks.equal(probe.text(window, SONG), "3", "Next: the song number rises")
    restarted_with(run, demo, songs[3], size, "Next while playing plays the next song", checks)
    before = dialog_state(probe, window)
    probe.click(window, NEXT)
    checks.equal(dialog_state(probe, window), before, "Next on the last song changes nothing")
    size = demo.captured_size()
    probe.click(window, PREVIOUS)
    probe.click(window, PREVIOUS)
    checks.equal(probe.text(window, SONG), "1", "Previous twice: song 1")
    restarted_with(run, demo, songs[1], size, "Previous while playing plays that song", checks)
    before = dialog_state(probe, window)
    probe.click(window, PREVIOUS)
    checks.equal(dialog_state(probe, window), before, "Previous on song 1 changes nothing")

    # A song change while stopped leaves the output stopped; Play starts the new song.
    probe.click(window, STOP)
    probe.click(window, NEXT)
    checks.equal(probe.text(window, SONG), "2", "Next while stopped: song 2")
    checks.true(silent_after(demo), "a song change while stopped stays silent")
    size = settled_size(demo)
    probe.click(window, PLAY)
    restarted_with(run, demo, songs[2], size, "Play after a song change while stopped", checks)

    # Paused, then stopped: the button keeps "Resume", Pause is ignored until Play,
    # and the next press resumes.
    probe.click(window, PAUSE)
    probe.click(window, STOP)
    probe.click(window, PAUSE)
    checks.equal(probe.text(window, PAUSE), "Resume", "paused and stopped: still Resume")
    size = settled_size(demo)
    probe.click(window, PLAY)
    probe.click(window, PAUSE)
    checks.equal(probe.text(window, PAUSE), "Pause", "after Play the button resumes")
    restarted_with(run, demo, songs[2], size, "paused, stopped, played and resumed: from the start",
                   checks)

    # Open while paused: the fresh output is not paused.
    probe.click(window, PAUSE)
    size = settled_size(demo)
    open_file(run, probe, window, path)
    checks.equal(probe.text(window, PAUSE), "Pause", "Open while paused shows Pause")
    restarted_with(run, demo, songs[2], size, "Open while paused plays from the start", checks)
    close_demo(run, probe, demo, window, checks, "sysclose")


def restart_actions(song):
    """What can restart the three-song fixture now: (name, buttons, song after)."""
    actions = [("Stop, Play", (STOP, PLAY), song), ("Open", (), 2)]
    if song < 3:
        actions.append(("Next", (NEXT,), song + 1))
    if song > 1:
        actions.append(("Previous", (PREVIOUS,), song - 1))
    if song == 3:
        actions.append(("Previous twice", (PREVIOUS, PREVIOUS), 1))
    return actions


def load_average():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def group_restarts(run, checks):
    """Many restarts in a row, as the state table makes them, each checked as a
    row is: the new song's first second bit for bit. Not one of the suite's
    groups; scripts/restarts-under-load.sh runs it on a loaded machine."""
    probe = Probe(run)
    demo, window = start_demo(run, probe, checks)
    image, path = multi_song_fixture(run)
    songs = {n: render(run, image, song=n, seconds=2) for n in (1, 2, 3)}
    open_file(run, probe, window, path)
    others = {"song %d" % n: sound[first_sound(sound):] for n, sound in songs.items()}
    song, wrong, late, with_silence = 2, 0, 0, 0
    choose = random.Random(run.args.seed)
    for number in range(1, run.args.restarts + 1):
        name, buttons, song = choose.choice(restart_actions(song))
        size = demo.captured_size()
        if name == "Open":
            open_file(run, probe, window, path)
        for button in buttons:
            probe.click(window, button)
            if button == STOP:
                size = settled_size(demo)
        # The old song plays on while the file dialog is open.
        heard = restarted_with(run, demo, songs[song], size, "restart %d, %s, song %d"
                               % (number, name, song), checks,
                               prompt=name != "Open", others=others)
        right = heard.found and heard.same
        wrong += 0 if right else 1
        late += 1 if right and not heard.prompt else 0
        with_silence += 1 if right and heard.silences else 0
        if number % 25 == 0 or not heard.held:
            print("restart %d: %d went wrong so far; load average %s"
                  % (number, wrong, load_average()), flush=True)
    print("restarts: %d tried, %d went wrong (not the song's first second); of the right ones "
          "%d came late (more than the device's tail of the old song first) and %d had device "
          "silence in their first second" % (run.args.restarts, wrong, late, with_silence),
          flush=True)
    close_demo(run, probe, demo, window, checks, "exit")


def info_fixtures():
    """(name, image, literal info text or None) for the info panel table."""
    thirty_two = "Thirty-two characters, exactly!!"
    assert len(thirty_two) == 32
    many = psid.sweep_tune(songs=200, start=150, name=thirty_two,
                           author="A" * 32, released="(C) 2026 " + "c" * 23)
    many_text = (" Load addr :\t$1000\n Init addr :\t$1000\n Play addr :\t$1003\n"
                 " Data size:\t39 bytes (1 blocks)\n Num songs :\t200\n Default song :\t150\n"
                 " Name :\t\tThirty-two characters, exactly!!\n Author :\t" + "A" * 32 +
                 "\n Copyright :\t(C) 2026 " + "c" * 23)
    code = psid.SWEEP_CODE
    return [
        ("200 songs, default 150, texts of 32 characters", many, many_text),
        ("song count 0", psid.sweep_tune(songs=256, start=1, name="No songs"), None),
        ("default song 0", psid.sweep_tune(songs=3, start=0, name="Zero"), None),
        ("data size 0", psid_image.image(0x1000, name="Empty"),
         " Load addr :\t$1000\n Init addr :\t$1000\n Play addr :\t$1003\n"
         " Data size:\t0 bytes (0 blocks)\n Num songs :\t1\n Default song :\t1\n"
         " Name :\t\tEmpty\n Author :\t\n Copyright :\t"),
        ("data size 256", psid_image.image(0x1000, code + b"\xEA" * (256 - len(code)), name="256"),
         None),
        ("data size 257", psid_image.image(0x1000, code + b"\xEA" * (257 - len(code)), name="257"),
         None),
        ("load address $C000, header load ignored",
         psid_image.image(0xC000, b"\x60\x60", init=0xC000, play=0xC001, load_field=0x1234,
                          name="High"), None),
    ]


def steps(probe, window, button, count):
    shown = []
    for _ in range(count):
        probe.click(window, button)
        shown.append(probe.text(window, SONG))
    return shown


def group_info(run, checks):
    """Info texts and song stepping for fixture tunes; files the program must refuse."""
    probe = Probe(run)
    demo, window = start_demo(run, probe, checks)
    for name, image, literal in info_fixtures():
        open_file(run, probe, window, write_fixture(run, name.replace(" ", "_") + ".sid", image))
        text = probe.text(window, INFO)
        checks.equal(text, expected_info(image), "info panel: " + name)
        if literal is not None:
            checks.equal(text, literal, "info panel, literally: " + name)
        checks.equal(probe.text(window, SONG), str(image[0x11]), "song number: " + name)
        checks.true(len(text) <= 261, "the info text fits its 261 characters: " + name)
        if name == "song count 0":
            checks.equal(steps(probe, window, NEXT, 2), ["1", "1"], "song count 0: Next does nothing")
        if name == "default song 0":
            checks.equal(steps(probe, window, PREVIOUS, 1), ["0"], "at song 0 Previous does nothing")
            checks.equal(steps(probe, window, NEXT, 4), ["1", "2", "3", "3"],
                         "from song 0 Next steps to 1 and on to the last song")
            checks.true("Default song :\t0\n" in probe.text(window, INFO),
                        "the info panel keeps the default song 0")
        if name.startswith("200 songs"):
            checks.equal(steps(probe, window, NEXT, 51), [str(n) for n in range(151, 201)] + ["200"],
                         "Next steps 150 to 200 and stops there")
            # Stepping back while stopped: the same numbers, without a device restart each.
            probe.click(window, STOP)
            checks.equal(steps(probe, window, PREVIOUS, 200),
                         [str(n) for n in range(199, 0, -1)] + ["1"],
                         "Previous steps 200 to 1 and stops there")

    # A tune to keep: the refused files must not cost it.
    keep = psid.sweep_tune(songs=5, start=4, name="Keep playing")
    expected = render(run, keep, song=4, seconds=1)
    start_block = expected[first_sound(expected):first_sound(expected) + SEGMENT]
    opened_at = settled_size(demo)
    open_file(run, probe, window, write_fixture(run, "keep.sid", keep))
    checks.true(wait_for(lambda: demo.captured().find(start_block, opened_at) >= 0),
                "the kept tune plays")
    probe.click(window, PAUSE)
    before = dialog_state(probe, window)
    header_only = psid_image.image(0x1000)[:0x76]
    bad = [
        ("an empty file", b""),
        ("a file shorter than a header", b"PSID\0\x02\0\x7c" + b"\0" * 40),
        ("a header whose data offset lies past the end", header_only[:7] + b"\xF0" + header_only[8:]),
        ("a header without its load address", psid_image.image(0x1000)[:0x7D]),
    ]
    for what, data in bad:
        open_file(run, probe, window, write_fixture(run, "bad.sid", data))
        checks.equal(dialog_state(probe, window), before, "refused, nothing changes: " + what)
    checks.equal(cancel_file(run, probe, window), "SID Files (*.sid)",
                 "the file dialog \"Choose SID File\" offers SID files")
    checks.equal(dialog_state(probe, window), before, "a cancelled file dialog changes nothing")
    probe.click(window, PAUSE)
    checks.true(demo.wait_audio(demo.captured_size() + SECOND), "the kept tune plays on")
    checks.equal(occurrences(start_block, demo.captured()[opened_at:]), 1,
                 "the kept tune was never restarted")
    close_demo(run, probe, demo, window, checks, "alt-f4")


def group_close(run, checks):
    """Ways to close, Escape, and the single instance."""
    probe = Probe(run)
    # Escape and IDCANCEL are ignored; a Pause press after them shows they were handled.
    demo, window = start_demo(run, probe, checks)
    probe.ask("key %x %d" % (window, VK_ESCAPE))
    probe.ask("post_click %x %d" % (window, PAUSE))
    checks.true(wait_for(lambda: probe.text(window, PAUSE) == "Resume"),
                "the dialog answers after Escape")
    probe.ask("command %x %d" % (window, IDCANCEL))
    checks.true(demo.alive() and probe.ask("alive %x" % window) == "alive 1",
                "Escape does not close the dialog")
    # Only a click notification (code 0) acts: Stop with code 1 leaves the output
    # playing, so Pause still works.
    probe.ask("command %x %d" % (window, 1 << 16 | STOP))
    probe.click(window, PAUSE)
    checks.equal(probe.text(window, PAUSE), "Pause",
                 "a command with a nonzero notification code is ignored")

    # A second start ends at once: exit code 0, no window, no sound; the first plays on.
    size = demo.captured_size()
    second = Demo(run)
    most = 0
    while second.alive():
        most = max(most, int(probe.ask("watch 500 " + run.args.caption).split()[1]))
    checks.equal(second.exit_code(), 0, "a second start exits with code 0")
    # Wine shows a dialog after WM_INITDIALOG even when that ended it, so the
    # second instance's window may flash; it must go with its process.
    checks.true(most <= 2, "a second start opens at most its one ended dialog", str(most))
    checks.equal(probe.ask("count " + run.args.caption), "count 1 visible=1",
                 "after a second start only the first dialog is left")
    checks.equal(probe.find(run.args.caption), window, "the first dialog stays")
    checks.equal(second.captured_size(), 0, "a second start plays nothing")
    checks.true(demo.alive() and demo.wait_audio(demo.captured_size() + SECOND),
                "the first instance plays on")
    checks.true(demo.captured_size() > size, "the first instance's sound went on")
    close_demo(run, probe, demo, window, checks, "exit")

    for how in ("sysclose", "alt-f4"):
        demo, window = start_demo(run, probe, checks)
        close_demo(run, probe, demo, window, checks, how)
    checks.equal(probe.ask("mutex " + run.args.mutex), "mutex 0",
                 "the mutex goes with the last instance")


# Images of the hostile corpus opened through the dialog: refused ones (cut
# headers, data offsets past the end, cut load addresses) and loaded ones
# whose routines loop, recurse, abuse the stack or rewrite themselves, and
# headers at the edges of what the panel shows. Which are refused is the
# corpus index's word.
HOSTILE = [
    "empty.sid", "cut_08_after_data_offset.sid", "cut_36_after_name.sid",
    "cut_75_inside_copyright.sid", "cut_7c_no_load_address.sid", "cut_7d_half_load_address.sid",
    "cut_77_v1_half_load_address.sid", "offset_ff_beyond_image.sid", "offset_f0_far_past_end.sid",
    "texts_without_zero.sid", "songs_256_start_0.sid", "oversize_load_0000.sid",
    "load_ffff_with_data.sid", "load_f000_8k.sid", "offset_00_inside_header.sid",
    "play_0000_vector_to_rom.sid", "init_jumps_to_itself.sid", "self_modifying.sid",
    "jsr_recursion_255_deep.sid", "pulls_past_01ff.sid", "pushes_past_0100.sid",
    "stack_return_hijacked.sid", "stack_page_filled_ff.sid", "counting_loop.sid",
    "waits_for_sid_register.sid", "jsr_recursion_endless.sid", "undefined_opcodes.sid",
    "runs_past_ffff.sid",
]
# Routines that never return: each call runs until the core cuts it off.
ENDLESS = {"init_jumps_to_itself.sid", "counting_loop.sid", "waits_for_sid_register.sid",
           "jsr_recursion_endless.sid"}


def hostile_index(folder):
    """{file name: refused?} from the corpus index."""
    refused = {}
    with open(os.path.join(folder, "INDEX")) as f:
        for line in f:
            if line.startswith("#") or ":" not in line:
                continue
            name, _, what = line.rstrip("\n").partition(":")
            refused[name] = what.endswith("; refused")
    return refused


def render_info(run, path):
    """The info panel's text as the native tool formats it for a file.

    The tool's --info begins with the panel, then a blank line and what the
    panel leaves out. It shows only files that start with "PSID" or "RSID";
    the loader never reads the magic, so the panel of any other file is
    that of the same bytes with "PSID" in front."""
    with open(path, "rb") as f:
        image = f.read()
    if image[:4] not in (b"PSID", b"RSID"):
        path = os.path.join(run.folder("renders"), "info.sid")
        with open(path, "wb") as f:
            f.write(b"PSID" + image[4:])
    out = subprocess.run([run.args.render, "--info", path], check=True, capture_output=True).stdout
    panel = out.decode("utf-8").split("\n\n")[0].rstrip("\n")
    # The tools call the header's third text "Released"; the demo's panel
    # keeps its own label.
    return panel.replace("\n Released :\t", "\n Copyright :\t")


class Answers:
    """Round-trip times of the dialog's answers to button presses."""

    def __init__(self):
        self.slowest = 0.0

    def click(self, probe, window, button):
        started = time.monotonic()
        probe.click(window, button)
        self.slowest = max(self.slowest, time.monotonic() - started)


def timed_exit(probe, demo, window, checks, what, timeout=15):
    """Exit, with the seconds until the dialog is hidden and until the process ends.

    The times are printed, not asserted; the time-out is for a hang. On a display
    without a window manager Wine waits up to 2 s for the hidden window's
    withdrawal before the process ends, which the second figure includes."""
    started = time.monotonic()
    probe.ask("post_click %x %d" % (window, EXIT))
    hidden = probe.ask("gone %d %x" % (timeout * 1000, window)) == "gone 1"
    hidden_after = time.monotonic() - started
    code = demo.exit_code(timeout)
    ended_after = time.monotonic() - started
    checks.true(hidden, "Exit hides the dialog " + what)
    checks.equal(code, 0, "Exit ends the process with exit code 0 " + what)
    print("Exit %s: dialog hidden after %.3f s, process ended after %.3f s"
          % (what, hidden_after, ended_after), flush=True)


def pause_round_trip(probe, window, answers, checks, what):
    answers.click(probe, window, PAUSE)
    checks.equal(probe.text(window, PAUSE), "Resume", "the dialog answers Pause after " + what)
    answers.click(probe, window, PAUSE)
    checks.equal(probe.text(window, PAUSE), "Pause", "the dialog answers Resume after " + what)


def group_hostile(run, checks):
    """Hostile files through the Open dialog: refused ones cost nothing, loaded ones
    show their header, and the dialog answers and exits at once after each."""
    probe = Probe(run)
    folder = run.args.hostile
    refused = hostile_index(folder)
    answers = Answers()

    # The refused files, while a tune plays that they must not cost.
    demo, window = start_demo(run, probe, checks)
    keep = psid.sweep_tune(songs=5, start=4, name="Keep playing")
    expected = render(run, keep, song=4, seconds=1)
    start_block = expected[first_sound(expected):first_sound(expected) + SEGMENT]
    opened_at = settled_size(demo)
    open_file(run, probe, window, write_fixture(run, "keep.sid", keep))
    checks.true(wait_for(lambda: demo.captured().find(start_block, opened_at) >= 0),
                "the kept tune plays")
    before = dialog_state(probe, window)
    for name in (n for n in HOSTILE if refused[n]):
        open_file(run, probe, window, os.path.join(folder, "images", name))
        checks.equal(dialog_state(probe, window), before, "refused, nothing changes: " + name)
        pause_round_trip(probe, window, answers, checks, name)
        checks.equal(dialog_state(probe, window), before, "refused, still nothing changed: " + name)
        # Past the device's tail, so that what sounds is not the kept tune's last gasp.
        checks.true(sounding(demo, demo.captured_size() + TAIL),
                    "the kept tune sounds on after " + name)
    size = demo.captured_size()
    checks.true(demo.wait_audio(size + SECOND) and sounding(demo, size), "the kept tune plays on")
    checks.equal(occurrences(start_block, demo.captured()[opened_at:]), 1,
                 "the kept tune was never restarted")
    timed_exit(probe, demo, window, checks, "after the refused files")

    # The loaded files. Exit is timed after each endless one, then a fresh
    # instance takes the rest.
    demo, window = start_demo(run, probe, checks)
    for name in (n for n in HOSTILE if not refused[n]):
        path = os.path.join(folder, "images", name)
        with open(path, "rb") as f:
            image = f.read()
        info = render_info(run, path)
        open_file(run, probe, window, path)
        checks.true(wait_for(lambda: probe.text(window, INFO) == info, timeout=15),
                    "the info panel shows the header of " + name,
                    "got %r, expected %r" % (probe.text(window, INFO), info))
        checks.equal(probe.text(window, SONG), str(image[0x11]), "song number: " + name)
        pause_round_trip(probe, window, answers, checks, name)
        if name in ENDLESS:
            # While stopped Pause is ignored; after Play it pauses again.
            answers.click(probe, window, STOP)
            answers.click(probe, window, PAUSE)
            checks.equal(probe.text(window, PAUSE), "Pause",
                         "Stop is obeyed after %s: Pause is ignored while stopped" % name)
            answers.click(probe, window, PLAY)
            pause_round_trip(probe, window, answers, checks, "Play, " + name)
            timed_exit(probe, demo, window, checks, "after " + name)
            demo, window = start_demo(run, probe, checks)
    timed_exit(probe, demo, window, checks, "at the end")
    print("slowest answer to a button press: %.3f s" % answers.slowest)


GROUPS = {
    "resources": group_resources,
    "layout": group_layout,
    "audio": group_audio,
    "states": group_states,
    "info": group_info,
    "close": group_close,
    "hostile": group_hostile,
    "restarts": group_restarts,
}


# ---------------------------------------------------------------- setup and teardown

def setup(state, screen="1024x768"):
    teardown(state)
    os.makedirs(state)
    with open(os.path.join(state, "xvfb.log"), "w") as log:
        display, xvfb = start_xvfb(screen, log)
    facts = {"display": display, "xvfb": xvfb.pid, "prefix": os.path.join(state, "prefix"),
             "screen": screen}
    with open(os.path.join(state, "run.json"), "w") as f:
        json.dump(facts, f)
    run = Run(state)
    env = run.env(run.folder("setup-home"))
    # A persistent server keeps the prefix warm between the groups' programs.
    subprocess.run(["wineboot", "-i"], env=env, stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True, timeout=300)
    subprocess.Popen(["wineserver", "-p"], env=env, stdin=subprocess.DEVNULL,
                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
    print("display %s, prefix %s" % (facts["display"], facts["prefix"]))
    return 0


def teardown(state):
    facts_file = os.path.join(state, "run.json")
    if os.path.exists(facts_file):
        with open(facts_file) as f:
            facts = json.load(f)
        end_prefix(dict(os.environ, WINEPREFIX=facts["prefix"]))
        try:
            os.kill(facts["xvfb"], signal.SIGTERM)
        except ProcessLookupError:
            pass
    shutil.rmtree(state, ignore_errors=True)
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("action", choices=["setup", "teardown"] + sorted(GROUPS))
    parser.add_argument("--state", required=True)
    for name in ("exe", "caption", "mutex", "probe", "render", "tune", "objdump", "imports",
                 "hostile"):
        parser.add_argument("--" + name)
    parser.add_argument("--manifest", choices=["yes", "no"], default="no")
    parser.add_argument("--restarts", type=int, default=50, help="restarts the restarts group makes")
    parser.add_argument("--seed", type=int, default=1, help="chooses the restarts group's actions")
    args = parser.parse_args()
    if args.action == "setup":
        return setup(args.state)
    if args.action == "teardown":
        return teardown(args.state)
    run = Run(args.state, args)
    checks = Checks()
    try:
        GROUPS[args.action](run, checks)
    except Exception as error:  # a hang or a missing window ends the group as a failure
        checks.true(False, "group %s ran to its end" % args.action, repr(error))
    finally:
        run.end_all()
    return checks.summary()


if __name__ == "__main__":
    sys.exit(main())
