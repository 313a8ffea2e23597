#!/usr/bin/env bash
# Desktop figures under a virtual X server: time from process start to the first presented frame,
# CPU time per frame (update and draw submission) while the largest stage is played through, and
# the peak memory of the process. Usage: bench/desktop.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-${QUORVALE_BUILD_DIR:-$root/build}}
game="$build/src/quorvale"
stages="$build/tools/quorvale-stages"
work=$(mktemp -d)
trap 'rm -rf "$work"; [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true' EXIT

if [ -z "${DISPLAY:-}" ]; then
  export DISPLAY=:93
  Xvfb "$DISPLAY" -screen 0 1280x1024x24 >/dev/null 2>&1 &
  xvfb=$!
  sleep 1
fi

# The largest board of the set, and its solution as key presses one and a half seconds apart.
largest=$("$stages" table | awk -F'|' 'NR > 2 { split($3, s, "×"); area = s[1] * s[2]; if (area > best) { best = area; stage = $2 } } END { gsub(/ /, "", stage); print stage }')
solution=$("$stages" solve "$largest" | awk '/^solution:/ { print $2 }')
{
  echo "1.0 key Return"
  t=3.0
  for ((i = 0; i < ${#solution}; i++)); do
    case "${solution:i:1}" in R) key=Right ;; L) key=Left ;; U) key=Up ;; D) key=Down ;; esac
    echo "$t key $key"
    t=$(awk -v t="$t" 'BEGIN { print t + 1.5 }')
  done
  echo "$(awk -v t="$t" 'BEGIN { print t + 1 }') quit"
} > "$work/script.txt"

/usr/bin/time -v "$game" --data-dir "$work/data" --stage "$largest" --script "$work/script.txt" \
  > "$work/out.txt" 2> "$work/err.txt" || { cat "$work/err.txt"; exit 1; }
echo "stage $largest, solution $solution"
grep -E 'First frame presented|Frame CPU' "$work/err.txt" | sed 's/^\[info\] //'
awk -F': ' '/Maximum resident set size/ { printf "peak memory: %.1f MB\n", $2 / 1024 }' "$work/err.txt"
echo "targets: first frame under 0.5 s, frame CPU under 4 ms at the 99th percentile, peak memory under 150 MB"
