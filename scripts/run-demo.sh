#!/usr/bin/env bash
# Runs the C demo program under Wine: scripts/run-demo.sh [SECONDS]
#
# With a display ($DISPLAY set) the dialog opens on it and the tune plays
# on the desktop's sound device, until the dialog is closed.
#
# Without a display the program runs for SECONDS (default 15) on a virtual
# display, in a Wine desktop window so that the dialog has its title bar.
# The script saves a screenshot and the audio the program played as a WAV
# file in build-win/run-demo/ and prints where they are.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${QUAVETTE_WINDOWS_BUILD:-build-win}
exe="$build/demo/quavette_demo_c.exe"
seconds=${1:-15}

case "$seconds" in ''|*[!0-9]*) echo "run-demo.sh: SECONDS must be a whole number" >&2; exit 2 ;; esac
if [ ! -f "$exe" ]; then
  echo "run-demo.sh: $exe is not built (make windows)" >&2
  exit 1
fi
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

if [ -n "${DISPLAY:-}" ]; then
  echo "Starting $exe under Wine on $DISPLAY"
  exec wine "$exe"
fi

out="$(cd "$build" && pwd)/run-demo"
rm -rf "$out"
mkdir -p "$out/home"
export WINEPREFIX="$out/prefix" HOME="$out/home"
capture="$out/audio.raw"
wav="$out/demo-audio.wav"
shot="$out/demo-dialog.png"
width=800
height=600

harness=python/wine_harness.py
# ALSA writes what Wine plays into a file, at the pace of a real device.
python3 "$harness" asoundrc "$HOME" "$capture" --pace 176400

xvfb_pid=
demo_pid=
finish() {
  [ -n "$demo_pid" ] && kill "$demo_pid" 2>/dev/null || true
  wineserver -k 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap finish EXIT

if ! read -r display xvfb_pid < <(python3 "$harness" xvfb "${width}x${height}" "$out/xvfb.log"); then
  echo "run-demo.sh: no free display for Xvfb" >&2
  exit 1
fi
export DISPLAY=$display

echo "Preparing a Wine prefix in $WINEPREFIX"
wineboot -i >/dev/null 2>&1
# Wine draws the title bar's buttons with its Marlett font and the caption
# in Tahoma; this Wine does not find its own font folder, so the prefix
# gets the fonts (package fonts-wine).
cp /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
echo "Running $exe for $seconds s on virtual display $DISPLAY"
wine explorer "/desktop=quavette,${width}x${height}" "$exe" >"$out/demo.log" 2>&1 &
demo_pid=$!

# The program runs once its sound arrives.
for _ in $(seq 600); do
  [ -s "$capture" ] && break
  kill -0 "$demo_pid" 2>/dev/null || break
  sleep 0.1
done
started=$SECONDS
sleep 2
import -window root "$shot"
# Cut the dialog, title bar and frame included, out of the plain desktop.
convert "$shot" -trim +repage "$shot"
remaining=$((seconds - (SECONDS - started)))
if [ "$remaining" -gt 0 ]; then sleep "$remaining"; fi

finish
trap - EXIT
sleep 0.5

# 44100 Hz, 16-bit stereo PCM: the raw capture behind a 44-byte WAV header.
python3 - "$capture" "$wav" <<'EOF'
import struct, sys
try:
    data = open(sys.argv[1], "rb").read()
except FileNotFoundError:
    data = b""
data = data[:len(data) - len(data) % 4]
header = b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVEfmt " + struct.pack(
    "<IHHIIHH", 16, 1, 2, 44100, 44100 * 4, 4, 16) + b"data" + struct.pack("<I", len(data))
open(sys.argv[2], "wb").write(header + data)
print("%.1f s of audio" % (len(data) / 176400))
EOF
rm -f "$capture"
echo "Screenshot: $shot"
echo "Audio:      $wav"
