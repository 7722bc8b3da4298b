#!/usr/bin/env bash
# Runs the PSID image fuzzer for a while: scripts/fuzz.sh [SECONDS] [JOBS]
# (default 300 seconds, 1 job; JOBS > 1 runs that many in fork mode).
#
# The fuzzer is built in the sanitizer tree (make sanitize, or make fuzz,
# which builds it first). It starts from the seeds, the hostile corpus, the
# built-in tune and, when ../shared/corpus/tunes is there, the real tunes
# in it (read in place, never copied into the repository), and keeps what it
# learns in build-asan/fuzz/corpus, so a later run goes on from there. Inputs that crash or time out land in
# build-asan/fuzz/artifacts; the script exits 1 when there are any.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-300}
jobs=${2:-1}
build=${QUAVETTE_SANITIZE_BUILD:-build-asan}
fuzzer="$build/fuzz/quavette_fuzz_image"

case "$seconds" in ''|*[!0-9]*) echo "fuzz.sh: SECONDS must be a whole number" >&2; exit 2 ;; esac
case "$jobs" in ''|*[!0-9]*|0) echo "fuzz.sh: JOBS must be a positive number" >&2; exit 2 ;; esac
if [ ! -x "$fuzzer" ]; then
  echo "fuzz.sh: $fuzzer is missing; build the sanitizer tree first (make sanitize)" >&2
  exit 2
fi

corpus="$build/fuzz/corpus"
artifacts="$build/fuzz/artifacts"
extra="$build/fuzz/extra-seeds"
mkdir -p "$corpus" "$artifacts" "$extra"

seeds=(fuzz/seeds tests/hostile/images)
if [ -f "$build/tune/quavette_tune.sid" ]; then
  cp "$build/tune/quavette_tune.sid" "$extra/"
  seeds+=("$extra")
fi
shared_tunes=${QUAVETTE_SHARED_DIR:-../shared}/corpus/tunes
if [ -d "$shared_tunes" ]; then
  seeds+=("$shared_tunes")
fi

# max_len: big enough for an image whose data runs past 64 KiB. Inputs whose
# routines run into the instruction bound cost millions of instructions each;
# weighting by run time keeps them from crowding out the rest.
options=(-max_total_time="$seconds" -max_len=66000 -timeout=30 -print_final_stats=1
         -entropic_scale_per_exec_time=1 -artifact_prefix="$artifacts/")
if [ "$jobs" -gt 1 ]; then
  options+=(-fork="$jobs" -ignore_crashes=1)
fi

before=$(find "$artifacts" -type f | wc -l)
log="$build/fuzz/last-run.log"
echo "fuzzing for ${seconds}s with $jobs job(s); log in $log"
status=0
"$fuzzer" "${options[@]}" "$corpus" "${seeds[@]}" >"$log" 2>&1 || status=$?

grep -E '^#[0-9]+' "$log" | tail -n 1 || true
grep -E '^stat::' "$log" || true
after=$(find "$artifacts" -type f | wc -l)
echo "corpus: $(find "$corpus" -type f | wc -l) inputs; new findings: $((after - before)) in $artifacts"
if [ "$after" -gt "$before" ] || [ "$status" -ne 0 ]; then
  echo "fuzz.sh: the fuzzer found a problem (exit status $status); see $log" >&2
  exit 1
fi
