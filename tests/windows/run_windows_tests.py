#!/usr/bin/env python3
"""Runs the Windows player tests under Wine, each case in its own process.

One Wine prefix serves the whole run. Every case gets its own HOME whose
.asoundrc sends the default ALSA device to a file, so the case can read back
exactly what the player played (the case about a missing device gets a
default device that does not exist). The native renderer makes the renders
the cases compare with. At the end the prefix's processes are ended and the
run's folder is removed.
"""

import argparse
import concurrent.futures
import os
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # nothing lands in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "python"))
from wine_harness import (NO_DEVICE_RC, capture_rc, end_prefix, windows_path,  # noqa: E402
                          wine_env, write_asoundrc)

CASE_TIMEOUT = 300      # seconds; a hang, never a slow machine
PREFIX_TIMEOUT = 600


def run(cmd, env, timeout, log=None):
    try:
        result = subprocess.run(cmd, env=env, timeout=timeout, stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        output = result.stdout.decode("utf-8", "replace")
        code = result.returncode
    except subprocess.TimeoutExpired as e:
        output = (e.stdout or b"").decode("utf-8", "replace") + "\n[timed out]\n"
        code = None
    if log:
        with open(log, "w") as f:
            f.write(output)
    return code, output


def render(tool, sid, out, song, seconds):
    # The Windows player plays on the library's defaults: the simple machine, the plain chip.
    cmd = [tool, "--machine", "simple", "--chip", "plain", "-t", str(seconds), "-o", out]
    if song:
        cmd += ["-s", str(song)]
    subprocess.run(cmd + [sid], check=True, stdout=subprocess.DEVNULL)


def list_cases(exe, env):
    code, output = run(["wine", exe, "--gtest_list_tests"], env, CASE_TIMEOUT)
    if code != 0:
        raise RuntimeError("cannot list the cases:\n" + output)
    cases, suite = [], None
    for line in output.splitlines():
        if not line.strip() or line.startswith("Running main"):
            continue
        if not line.startswith(" "):
            suite = line.split()[0]
        else:
            cases.append(suite + line.split()[0])
    return cases


def run_case(case, exe, prefix, data, work):
    home = os.path.join(work, "homes", case.replace("/", "_"))
    os.makedirs(home)
    capture = os.path.join(home, "capture.raw")
    write_asoundrc(home, NO_DEVICE_RC if "WithoutADevice" in case else capture_rc(capture))
    env = wine_env(prefix, home)
    env["QUAVETTE_CAPTURE"] = windows_path(capture)
    env["QUAVETTE_TEST_DATA"] = windows_path(data)
    code, output = run(["wine", exe, "--gtest_filter=" + case], env, CASE_TIMEOUT,
                       os.path.join(home, "log.txt"))
    if code == 0 and "[  SKIPPED ]" in output:
        return case, "skipped", output
    if code != 0:
        output += "\n[exit code %s]\n" % code
    return case, "passed" if code == 0 else "failed", output


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", required=True)
    parser.add_argument("--work", required=True, help="folder for this run's prefix and files")
    parser.add_argument("--render", help="the native quavette-render")
    parser.add_argument("--builtin", help="the built-in tune's image")
    parser.add_argument("--corpus-tune", help="a real tune, used when present")
    parser.add_argument("--filter", default="", help="run only cases containing this text")
    # The captured device runs faster than real time, which leaves the
    # refill less slack than a real one: few cases side by side.
    parser.add_argument("--jobs", type=int, default=2, help="cases run side by side")
    args = parser.parse_args()

    if not args.render or not os.access(args.render, os.X_OK):
        print("windows: the native renderer is missing (configure with "
              "-DQUAVETTE_NATIVE_BUILD=<native build folder>); skipped")
        return 77
    if not shutil.which("wine") or not shutil.which("wineserver"):
        print("windows: wine is not installed; skipped")
        return 77

    os.makedirs(args.work, exist_ok=True)
    work = tempfile.mkdtemp(prefix="run-", dir=args.work)
    prefix = os.path.join(work, "prefix")
    data = os.path.join(work, "data")
    os.makedirs(data)
    base_home = write_asoundrc(os.path.join(work, "home"),
                               capture_rc(os.path.join(work, "home", "capture.raw")))
    base_env = wine_env(prefix, base_home)
    failed = []
    counts = {"passed": 0, "failed": 0, "skipped": 0}
    try:
        # The first start creates the prefix and its audio devices.
        code, output = run(["wine", args.exe, "--write-fixtures", windows_path(data)],
                           base_env, PREFIX_TIMEOUT)
        if code != 0:
            print(output)
            print("windows: cannot write the fixtures")
            return 1
        with open(os.path.join(data, "renders.txt")) as f:
            for line in f:
                name, song, seconds = line.split()
                stem = name[:-len(".sid")]
                render(args.render, os.path.join(data, name),
                       os.path.join(data, "%s-%s.wav" % (stem, song)), song, seconds)
        for source, stem in ((args.builtin, "builtin"), (args.corpus_tune, "corpus")):
            if source and os.path.isfile(source):
                shutil.copyfile(source, os.path.join(data, stem + ".sid"))
                render(args.render, os.path.join(data, stem + ".sid"),
                       os.path.join(data, stem + "-default.wav"), None, 12)

        cases = [c for c in list_cases(args.exe, base_env) if args.filter in c]
        with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
            futures = [pool.submit(run_case, c, args.exe, prefix, data, work) for c in cases]
            for future in concurrent.futures.as_completed(futures):
                case, outcome, output = future.result()
                counts[outcome] += 1
                print("%-8s %s" % (outcome, case), flush=True)
                if outcome == "failed":
                    failed.append((case, output))
        for case, output in failed:
            print("\n===== %s =====\n%s" % (case, output))
        print("windows: %d passed, %d failed, %d skipped"
              % (counts["passed"], counts["failed"], counts["skipped"]))
        return 1 if failed or counts["passed"] == 0 else 0
    finally:
        end_prefix(base_env)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
