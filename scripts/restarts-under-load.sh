#!/usr/bin/env bash
# Restarts of the C demo on a loaded machine: Stop and Play, song changes
# and Open, one after another, each checked as the end-to-end state table
# checks a row (the new song's first second bit for bit against the native
# render, device silence passed over). Prints how many were tried, how many
# went wrong (not the new song's first second) and how many came late (the
# old song sounding on past the device's tail).
#
#   scripts/restarts-under-load.sh [RESTARTS] [BUSY_PROCESSES] [SEED]
#
# Defaults: 200 restarts, one busy process per processor, seed 1. The busy
# processes spin at the machine's normal priority for as long as the run
# takes (about two seconds a restart), and are ended with it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUAVETTE_WINDOWS_BUILD:-$root/build-win}
native=${QUAVETTE_NATIVE_BUILD:-$root/build}
restarts=${1:-200}
busy=${2:-$(nproc)}
seed=${3:-1}

exe=$build/demo/quavette_demo_c.exe
probe=$build/tests/e2e/quavette_e2e_probe.exe
for file in "$exe" "$probe" "$native/tools/quavette-render"; do
  [ -f "$file" ] || { echo "restarts-under-load.sh: $file is not built (make windows)" >&2; exit 1; }
done

driver=$root/tests/e2e/run_e2e.py
state=$(mktemp -d "${TMPDIR:-/tmp}/quavette-restarts.XXXXXX")/state
spinners=()
finish() {
  for pid in "${spinners[@]}"; do kill "$pid" 2>/dev/null || true; done
  python3 "$driver" teardown --state "$state" || true
  rmdir "$(dirname "$state")" 2>/dev/null || true
}
trap finish EXIT

python3 "$driver" setup --state "$state"
for _ in $(seq "$busy"); do
  (while :; do :; done) &
  spinners+=($!)
done
echo "$busy busy processes; load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
status=0
python3 "$driver" restarts --state "$state" --exe "$exe" \
  --caption "Quavette Library Demo (C version)" --mutex QUAVETTE_PLAYER_DEMO_C \
  --probe "$probe" --render "$native/tools/quavette-render" \
  --restarts "$restarts" --seed "$seed" || status=$?
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
exit $status
