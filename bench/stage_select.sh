#!/usr/bin/env bash
# Desktop figures of the stage grid under a virtual X server: two runs side by side with the grid on
# screen for 8 s, one with the page sliding right and left every 0.3 s, one with the grid standing
# still, each with its frame CPU (update and draw submission) and whole-process user+sys time and
# peak memory. Usage: bench/stage_select.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-${QUORVALE_BUILD_DIR:-$root/build}}
game="$build/src/quorvale"
work=$(mktemp -d)
trap 'rm -rf "$work"; [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true' EXIT

if [ -z "${DISPLAY:-}" ]; then
  export DISPLAY=:94
  Xvfb "$DISPLAY" -screen 0 1280x1024x24 >/dev/null 2>&1 &
  xvfb=$!
  sleep 1
fi

# The title's stage button, then the page arrows (canvas coordinates).
{
  echo "0.8 click 375 650"
  echo "10.0 quit"
} > "$work/idle.txt"
{
  echo "0.8 click 375 650"
  awk 'BEGIN { for (t = 2.0; t < 9.4; t += 0.6) { printf "%.1f click 658 675\n%.1f click 92 675\n", t, t + 0.3 } }'
  echo "10.0 quit"
} > "$work/sliding.txt"

run() {
  /usr/bin/time -f "user+sys %U+%S s, peak memory %M KB" "$game" --data-dir "$work/data-$1" --script "$work/$1.txt" \
    > "$work/$1.out" 2> "$work/$1.err" || { cat "$work/$1.err"; exit 1; }
  local frame usage
  frame=$(grep -E 'Frame CPU' "$work/$1.err" | sed 's/^\[info\] //')
  usage=$(tail -1 "$work/$1.err")
  echo "$1: $frame; $usage"
}
for round in 1 2 3; do
  run idle
  run sliding
done
echo "target: frame CPU under 4 ms at the 99th percentile while sliding, the slide adding under 0.2 ms at the median"
