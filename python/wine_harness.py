#!/usr/bin/env python3
"""The Windows programs under Wine on a Linux machine without a sound card
or a screen: a private Wine prefix, a virtual display, and the sound they
play written to a file by ALSA.

The Windows tests, the end-to-end tests and the scripts that run or measure
the programs all set up through here. The shell scripts use its commands:

    wine_harness.py asoundrc HOME CAPTURE [--pace BYTES_PER_SECOND]
    wine_harness.py xvfb SCREEN LOG       prints "DISPLAY PID"; the server runs on
    wine_harness.py pace BYTES_PER_SECOND FILE

ALSA reads its configuration per process, from $HOME/.asoundrc, so every
program started with its own HOME writes its own capture file.
"""
import argparse
import fcntl
import os
import signal
import subprocess
import sys
import time

# What Wine plays goes to a file through ALSA's null device. The null device
# takes samples as fast as they come, so the wave-out device runs several
# times faster than real time.
CAPTURE_RC = """pcm.!default {
  type file
  slave.pcm "null"
  file "%s"
  format "raw"
}
"""

# A default device that cannot be opened: a machine without sound.
NO_DEVICE_RC = """pcm.!default {
  type plug
  slave.pcm "quavette_no_such_device"
}
"""

DISPLAYS = range(90, 190)   # display numbers tried for the virtual display
XVFB_START = 10             # seconds for a display to come up; only a broken one takes that long
F_SETPIPE_SZ = 1031


def windows_path(path):
    """A Linux path as Wine's programs see it, on drive Z:."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def wine_env(prefix, home, display=None):
    """The environment for a Wine program: quiet, in its prefix, with its own
    HOME (and so its own .asoundrc); on the given display or on none."""
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "WINELOADERNOEXEC")}
    env.update(WINEPREFIX=prefix, HOME=home, WINEDEBUG="-all",
               WINEDLLOVERRIDES="mscoree,mshtml=")
    if display:
        env["DISPLAY"] = display
    return env


def capture_rc(capture, pace=None):
    """ALSA setup that writes everything played to the file capture.

    With pace (bytes per second) the stream goes through a pipe to this
    module's pacer, which takes it at a real device's rate and appends it:
    the file plugin itself, reopened by the next wave-out device of the same
    process, would truncate the file (or, told to append, write nothing more)."""
    if pace is None:
        return CAPTURE_RC % capture
    return CAPTURE_RC % ("|exec '%s' '%s' pace %d '%s'"
                         % (sys.executable, os.path.abspath(__file__), pace, capture))


def write_asoundrc(home, text):
    os.makedirs(home, exist_ok=True)
    with open(os.path.join(home, ".asoundrc"), "w") as f:
        f.write(text)
    return home


def _wait(condition, timeout):
    deadline = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > deadline:
            return False
        time.sleep(0.05)
    return True


def start_xvfb(screen, log):
    """A virtual display on the first free number: (":N", the server's Popen).

    A number whose lock or socket exists is taken; a server that fails to
    come up is ended and the next number tried. The server runs in a
    process group of its own, so it outlives a script that only starts it."""
    for number in DISPLAYS:
        socket = "/tmp/.X11-unix/X%d" % number
        if os.path.exists("/tmp/.X%d-lock" % number) or os.path.exists(socket):
            continue
        xvfb = subprocess.Popen(["Xvfb", ":%d" % number, "-screen", "0", screen + "x24",
                                 "-nolisten", "tcp"], stdin=subprocess.DEVNULL, stdout=log,
                                stderr=subprocess.STDOUT, start_new_session=True)
        up = _wait(lambda: xvfb.poll() is not None or os.path.exists(socket), XVFB_START)
        if up and xvfb.poll() is None:
            return ":%d" % number, xvfb
        if xvfb.poll() is None:
            os.kill(xvfb.pid, signal.SIGKILL)
        xvfb.wait()
    raise RuntimeError("no free display for Xvfb")


def end_prefix(env, timeout=60):
    """Ends every process of the prefix in env, then waits for its server."""
    for command in (["wineserver", "-k"], ["wineserver", "-w"]):
        try:
            subprocess.run(command, env=env, stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=timeout)
        except subprocess.TimeoutExpired:
            pass


def pace(rate, path):
    """Appends standard input to path no faster than rate bytes per second,
    so that the device's position advances as on a sound card, which is
    what the player's refill is built for."""
    # A sound card is not stopped with the job that plays on it (Ctrl-Z).
    signal.signal(signal.SIGTSTP, signal.SIG_IGN)
    try:
        # A small pipe keeps what is written close behind what was played.
        fcntl.fcntl(0, F_SETPIPE_SZ, 4096)
    except OSError:
        pass
    start = time.monotonic()
    total = 0
    with open(path, "ab", buffering=0) as out:
        while True:
            data = os.read(0, 4096)
            if not data:
                return 0
            out.write(data)
            total += len(data)
            ahead = total / rate - (time.monotonic() - start)
            if ahead > 0:
                time.sleep(ahead)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    commands = parser.add_subparsers(dest="command", required=True)
    rc = commands.add_parser("asoundrc", help="write HOME/.asoundrc capturing to CAPTURE")
    rc.add_argument("home")
    rc.add_argument("capture")
    rc.add_argument("--pace", type=int, help="bytes per second, as a real device takes them")
    xvfb = commands.add_parser("xvfb", help="start a virtual display; prints DISPLAY PID")
    xvfb.add_argument("screen", help="WIDTHxHEIGHT")
    xvfb.add_argument("log")
    pacer = commands.add_parser("pace", help="append standard input to FILE at a device's rate")
    pacer.add_argument("rate", type=int)
    pacer.add_argument("file")
    args = parser.parse_args()
    if args.command == "asoundrc":
        write_asoundrc(args.home, capture_rc(os.path.abspath(args.capture), args.pace))
    elif args.command == "xvfb":
        with open(args.log, "w") as log:
            display, server = start_xvfb(args.screen, log)
        print(display, server.pid)
    else:
        return pace(args.rate, args.file)
    return 0


if __name__ == "__main__":
    sys.exit(main())
