#!/usr/bin/env bash
# Draws the README's picture of quavette-play (docs/quavette-play.png): the
# player on the built-in tune in a tmux pane, its sound written to a file by
# ALSA at a real device's pace, the pane's text drawn by ImageMagick.
#   scripts/play-screenshot.sh [BUILD_DIR [OUTPUT.png [AT_SECONDS]]]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
out=${2:-docs/quavette-play.png}
at=${3:-7}
work=$(mktemp -d)
tmux=(tmux -S "$work/tmux")
trap '"${tmux[@]}" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

python3 python/wine_harness.py asoundrc "$work/home" "$work/audio.raw" --pace 176400
# Given as separate words, the command runs without a shell.
"${tmux[@]}" new-session -d -x 86 -y 17 env HOME="$work/home" \
  "$build/tools/quavette-play" -s 2 -t 1:04 "$build/tune/quavette_tune.sid"
for _ in $(seq 200); do
  "${tmux[@]}" capture-pane -p > "$work/screen.txt"
  grep -q "Time *0:0$at" "$work/screen.txt" && break
  sleep 0.1
done
convert -background '#1d1f21' -fill '#d0d4d0' -font DejaVu-Sans-Mono -pointsize 15 \
  -bordercolor "#1d1f21" -border 14 label:"$(sed "s/^ //; s/[[:space:]]*$//" "$work/screen.txt")" "$out"
echo "$out"
