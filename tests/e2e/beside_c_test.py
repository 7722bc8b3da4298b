#!/usr/bin/env python3
"""The assembly and the C demo started together: their mutexes differ, so
both run, both play, and each closes on its own.

    beside_c_test.py --state DIR --probe PROBE.exe --asm-exe EXE --c-exe EXE

It borrows the suite's driver, run_e2e.py beside it, for the display, the
Wine prefix, the probe and the audio capture; the state folder comes from
the driver's setup.
"""
import argparse
import os
import sys
import types

sys.dont_write_bytecode = True  # nothing lands in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import run_e2e as e2e  # noqa: E402

ASM = ("Quavette Library Demo (ASM version)", "QUAVETTE_PLAYER_DEMO_ASM")
C = ("Quavette Library Demo (C version)", "QUAVETTE_PLAYER_DEMO_C")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for name in ("state", "probe", "asm-exe", "c-exe"):
        parser.add_argument("--" + name, required=True)
    args = parser.parse_args()

    run = e2e.Run(args.state, types.SimpleNamespace(probe=args.probe, exe=None))
    checks = e2e.Checks()
    try:
        probe = e2e.Probe(run)
        programs = []
        for exe, (caption, mutex) in ((args.asm_exe, ASM), (args.c_exe, C)):
            run.args.exe = exe
            demo = e2e.Demo(run)
            window = probe.find(caption)
            if not checks.true(window != 0, "%s opens beside the other" % caption):
                raise RuntimeError("no dialog")
            programs.append((caption, mutex, demo, window))

        for caption, mutex, demo, window in programs:
            checks.equal(probe.ask("mutex " + mutex), "mutex 1", "%s holds %s" % (caption, mutex))
        # Both sound at once: each capture grows by a second while the other runs.
        sizes = [demo.captured_size() for _, _, demo, _ in programs]
        for (caption, _, demo, _), size in zip(programs, sizes):
            checks.true(demo.wait_audio(size + e2e.SECOND) and
                        e2e.first_sound(demo.captured(), size) is not None,
                        "%s plays while the other runs" % caption)

        # Closing one leaves the other playing.
        caption, _, demo, window = programs[0]
        e2e.close_demo(run, probe, demo, window, checks, "exit")
        other_caption, _, other, other_window = programs[1]
        checks.true(other.alive() and probe.ask("alive %x" % other_window) == "alive 1",
                    "%s runs on after %s closed" % (other_caption, caption))
        checks.true(other.wait_audio(other.captured_size() + e2e.SECOND),
                    "%s plays on after %s closed" % (other_caption, caption))
        e2e.close_demo(run, probe, other, other_window, checks, "exit")
    except Exception as error:  # a hang or a missing window ends the test as a failure
        checks.true(False, "the test ran to its end", repr(error))
    finally:
        run.end_all()
    return checks.summary()


if __name__ == "__main__":
    sys.exit(main())
