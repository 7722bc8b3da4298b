#!/usr/bin/env bash
# The Windows build of the core must render bit for bit what the native
# build renders: runs both renderers over the built-in tune and a few
# corpus tunes and compares the WAV files byte for byte; then the same
# tunes as one batch on four threads (-j 4) in each build.
# usage: compare_render.sh NATIVE_RENDER WINDOWS_RENDER_EXE CORPUS_DIR
set -euo pipefail
native=$1 windows=$2 corpus=$3
work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEDEBUG=-all
cleanup() { wineserver -k >/dev/null 2>&1 || true; rm -rf "$work"; }
trap cleanup EXIT

tunes=()
if [ -d "$corpus/tunes" ]; then
  while IFS= read -r f; do tunes+=("$f"); done < <(find "$corpus/tunes" -name '*.sid' | sort | awk 'NR % 6 == 1')
fi

compare() {  # label, then the arguments for both renderers
  local label=$1; shift
  rm -f "$work/native.wav" "$work/windows.wav"
  if ! "$native" -t 20 -o "$work/native.wav" "$@" 2>/dev/null; then
    echo "FAIL: the native build cannot render $label"
    return 1
  fi
  wine "$windows" -t 20 -o "$work/windows.wav" "$@" 2>/dev/null || true
  if ! cmp -s "$work/native.wav" "$work/windows.wav"; then
    echo "FAIL: the Windows build renders $label differently"
    return 1
  fi
  echo "same: $label"
}

status=0
if "$native" --info >/dev/null 2>&1; then
  compare "the built-in tune" || status=1
fi
for t in "${tunes[@]}"; do
  cp "$t" "$work/tune.sid"
  compare "$(basename "$t")" "$work/tune.sid" || status=1
done
if [ ${#tunes[@]} -gt 1 ]; then
  mkdir -p "$work/batch" "$work/native-j" "$work/windows-j"
  for t in "${tunes[@]}"; do cp "$t" "$work/batch/"; done
  "$native" -j 4 -t 20 -d "$work/native-j" "$work/batch/"*.sid 2>/dev/null || true
  wine "$windows" -j 4 -t 20 -d "$work/windows-j" "$work/batch/"*.sid 2>/dev/null || true
  if [ -z "$(ls "$work/native-j")" ] || ! diff -r "$work/native-j" "$work/windows-j" >/dev/null; then
    echo "FAIL: the Windows build's -j 4 batch differs from the native one"
    status=1
  else
    echo "same: ${#tunes[@]} tunes on four threads"
  fi
fi
exit $status
