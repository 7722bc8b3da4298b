#!/usr/bin/env bash
# Instructions per sample under callgrind: SidRender alone on a tune's
# replayed register writes, and the whole engine (6502 included).
# usage: bench/callgrind_per_sample.sh BUILD_DIR TUNE.sid [SECONDS]
set -euo pipefail
build=$1 tune=$2 seconds=${3:-20}
replay=$build/bench/quavette_sid_replay
samples=$((seconds * 50 * 882))
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# One run each: the recording, its check, the timed replay (SidRender x 3)
# and the whole engine once (SidRender inside it x 1).
valgrind --tool=callgrind --callgrind-out-file="$out/sid" --toggle-collect=SidRender \
  "$replay" -r 1 -s "$seconds" "$tune" >/dev/null 2>&1
valgrind --tool=callgrind --callgrind-out-file="$out/all" --toggle-collect=PlayerRender \
  "$replay" -r 1 -s "$seconds" "$tune" >/dev/null 2>&1
total() { callgrind_annotate "$1" 2>/dev/null | awk '/PROGRAM TOTALS/ {gsub(",", "", $1); print $1}'; }
sid=$(total "$out/sid") all=$(total "$out/all")
awk -v s="$sid" -v a="$all" -v n="$samples" -v t="$(basename "$tune")" \
  'BEGIN { printf "%-40s SidRender %6.1f instructions/sample   PlayerRender %6.1f\n", t, s / (4 * n), a / n }'
