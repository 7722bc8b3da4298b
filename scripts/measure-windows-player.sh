#!/bin/bash
# Measures the Windows player under Wine on the real WinMM path: the audio
# thread's processor time while playing, and how long PlayerStop,
# PlayerSelectSong and PlayerClose hold the caller. Prints the figures;
# fails only when it cannot run.
#
#   scripts/measure-windows-player.sh [BUILD_WIN_DIR] [SECONDS] [FILE.sid ...]
#
# Without tunes it measures the test fixture, the built-in tune when the
# build has it, and a few real tunes from ../shared/corpus when present.
# The played audio goes to a file through ALSA, in a private HOME and Wine
# prefix that are removed at the end.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-win}
seconds=${2:-20}
shift $(($# > 2 ? 2 : $#))
build=$(cd "$build" && pwd)

cmake --build "$build" --target quavette_measure_player quavette_windows_tests >/dev/null
measure=$build/tests/windows/quavette_measure_player.exe
tests=$build/tests/windows/quavette_windows_tests.exe

work=$(mktemp -d "${TMPDIR:-/tmp}/quavette-measure.XXXXXX")
export WINEPREFIX=$work/prefix HOME=$work/home WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
cleanup() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/tunes"
python3 "$root/python/wine_harness.py" asoundrc "$HOME" "$work/capture.raw"

winpath() { echo "Z:${1//\//\\}"; }

tunes=("$@")
if [ ${#tunes[@]} -eq 0 ]; then
  wine "$tests" --write-fixtures "$(winpath "$work/tunes")" >/dev/null 2>&1
  tunes=("$work/tunes/sweep-saw.sid" "$work/tunes/sweep-slow.sid")
  [ -f "$build/tune/quavette_tune.sid" ] && tunes+=("$build/tune/quavette_tune.sid")
  corpus=$root/../shared/corpus/tunes
  for t in sidm2conv/Gallefoss_Glenn__Axel_F.sid sidm2conv/Hubbard_Rob__5_Title_Tunes.sid \
           chipdisk-nac-vol1/uc-loco.sid; do
    [ -f "$corpus/$t" ] && tunes+=("$corpus/$t")
  done
fi

for tune in "${tunes[@]}"; do
  echo "== $(basename "$tune")"
  wine "$measure" "$(winpath "$(cd "$(dirname "$tune")" && pwd)/$(basename "$tune")")" "$seconds" \
    2>/dev/null | tr -d '\r'
  rm -f "$work/capture.raw"
done
