#!/usr/bin/env bash
# Whole-process desktop figures, the game against an empty window of our own (bench/empty_window:
# the same SDL2 window and GL 3.3 context, clearing and presenting at 60 Hz), both run in this one
# run under the same X server. The preloaded probe (bench/frame_probe) counts each program's
# presented frames and reads its CPU time (user + system of all threads, getrusage) at fixed
# moments, so both are measured the same way:
#   at rest      3 s with the board of the largest stage at rest, within 5 s of the last input
#   resting      4 s starting 6 s after the last input, the stage clock running (its text changes
#                ten times a second, so a frame is drawn for each)
#   paused       4 s starting 6 s after Escape paused the stage: the clock stands still
#   sliding      the stage's solution, one key a second, in a 450 x 800 and a 1920 x 1080 window
#                (frames per second: over the frames drawn at the full rate, less than 45 ms
#                apart; at rest the game draws at most 20 a second)
#   threads      the sliding figures against the empty window run with the software rasteriser's
#                thread count the game chose for that size (the game sets LP_NUM_THREADS unless
#                it is set; the plain empty window keeps the driver's default, a thread a core)
#   start        process start to the first presented frame
#   peak RSS     of the whole run, at 450 x 800 and at 1080p
# Each figure is the median of BENCH_RUNS runs (3 unless set). Prints a table of the figures and
# their ratios against the empty window.
# Usage: bench/desktop.sh [BUILD_DIR]   (QUORVALE_GAME=BINARY measures another build of the game)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-${QUORVALE_BUILD_DIR:-$root/build}}
game=${QUORVALE_GAME:-$build/src/quorvale}
stages="$build/tools/quorvale-stages"
empty="$build/bench/empty_window"
probe="$build/bench/frame_probe.so"
runs=${BENCH_RUNS:-3}
for tool in "$game" "$stages" "$empty" "$probe"; do
  [ -e "$tool" ] || { echo "desktop.sh: $tool is missing; build first" >&2; exit 1; }
done
work=$(mktemp -d)
xvfb=""
trap 'rm -rf "$work"; [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true' EXIT

# An X server of our own, 1920 x 1080, where nothing else draws. It has no window manager, so the
# large window is opened at that size rather than made fullscreen.
for display in $(seq 90 120); do
  [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ] || break
done
export DISPLAY=:$display
Xvfb "$DISPLAY" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
sleep 0.5

# The largest board of the set and its solution.
largest=$("$stages" table | awk -F'|' 'NR > 2 { split($3, s, "×"); area = s[1] * s[2]; if (area > best) { best = area; stage = $2 } } END { gsub(/ /, "", stage); print stage }')
solution=$("$stages" solve "$largest" | awk '/^solution:/ { print $2 }')
moves=${#solution}

# Script: keys of the solution one second apart from `first`, then quit a second after the last.
# Script times count from the first frame, the probe's marks from process start; the windows
# leave half a second for the difference.
keys() {
  local t=$1
  for ((i = 0; i < moves; i++)); do
    case "${solution:i:1}" in R) key=Right ;; L) key=Left ;; U) key=Up ;; D) key=Down ;; esac
    echo "$t key $key"
    t=$((t + 1))
  done
}
slideStart=24
slideEnd=$((slideStart + moves))
{
  echo "1.0 key Return"
  echo "11.5 key Escape"
  echo "22.0 key Escape"
  keys "$slideStart"
  echo "$((slideEnd + 1)) quit"
} > "$work/play.txt"
playMarks="2.5,5.5,7,11,17.5,21.5,$slideStart.5,$slideEnd.5"
bigStart=3
bigEnd=$((bigStart + moves))
{
  echo "1.0 key Return"
  keys "$bigStart"
  echo "$((bigEnd + 1)) quit"
} > "$work/big.txt"
bigMarks="$bigStart.5,$bigEnd.5"

# run NAME MARKS COMMAND...: one probed run; its lines go to $work/NAME.
run() {
  local name=$1 marks=$2
  shift 2
  rm -f "$work/$name"
  local started
  started=$(date +%s.%N)
  FRAME_PROBE_OUT="$work/$name" FRAME_PROBE_MARKS="$marks" LD_PRELOAD="$probe" "$@" \
    > "$work/$name.stdout" 2> "$work/$name.stderr" || { cat "$work/$name.stderr" >&2; exit 1; }
  echo "started $started" >> "$work/$name"
}

# figure FILE KIND A B: from a probe file, CPU per second or per frame between marks A and B,
# frames per second, start to first frame, or peak RSS (MiB).
figure() {
  awk -v kind="$2" -v a="$3" -v b="$4" '
    $1 == "mark" { frames[$2] = $3; cpu[$2] = $4 }
    $1 == "first" { first = $2 }
    $1 == "started" { started = $2 }
    $1 == "exit" { rss = $4 }
    $1 == "swap" { if ($2 > a && $2 <= b && last > 0 && $2 - last < 0.045) { drawn++; busy += $2 - last }; last = $2 }
    END {
      if (kind == "cpu_per_second") printf "%.6f\n", (cpu[b] - cpu[a]) / (b - a)
      if (kind == "cpu_per_frame") printf "%.6f\n", (frames[b] > frames[a]) ? (cpu[b] - cpu[a]) / (frames[b] - frames[a]) : 0
      if (kind == "fps") printf "%.2f\n", (drawn > 0) ? drawn / busy : 0
      if (kind == "start") printf "%.6f\n", first - started
      if (kind == "rss") printf "%.2f\n", rss / 1024
    }' "$1"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

data="$work/data"
for ((r = 1; r <= runs; r++)); do
  rm -rf "$data"
  run "game-play-$r" "$playMarks" "$game" --data-dir "$data" --stage "$largest" --script "$work/play.txt"
  run "empty-play-$r" "$playMarks" "$empty" --seconds "$((slideEnd + 1))"
  rm -rf "$data"
  run "game-big-$r" "$bigMarks" "$game" --data-dir "$data" --stage "$largest" --size 1920x1080 --script "$work/big.txt"
  run "empty-big-$r" "$bigMarks" "$empty" --size 1920x1080 --seconds "$((bigEnd + 1))"
  # The empty window again with the software rasteriser's thread count the game chose (it says
  # so on start): how much of the ratio the count itself makes.
  for size in play big; do
    threads=$(sed -n 's/.*LP_NUM_THREADS=\([0-9]*\) .*/\1/p' "$work/game-$size-$r.stderr" | head -1)
    args=(--seconds "$((slideEnd + 1))"); marks=$playMarks
    [ "$size" = big ] && { args=(--size 1920x1080 --seconds "$((bigEnd + 1))"); marks=$bigMarks; }
    if [ -n "$threads" ]; then
      LP_NUM_THREADS=$threads run "threads-$size-$r" "$marks" "$empty" "${args[@]}"
    else  # the count was set from outside, for both programs
      run "threads-$size-$r" "$marks" "$empty" "${args[@]}"
    fi
  done
done

# stat NAME-PREFIX KIND A B: the median of the figure over the runs.
stat() {
  for ((r = 1; r <= runs; r++)); do figure "$work/$1-$r" "$2" "$3" "$4"; done | median
}

row() {  # label, game value, empty value, unit scale, unit
  awk -v label="$1" -v g="$2" -v e="$3" -v scale="$4" -v unit="$5" 'BEGIN {
    ratio = e > 0 ? g / e : 0
    printf "| %s | %.*f %s | %.*f %s | %.2f× |\n", label, (g * scale < 10 ? 2 : 1), g * scale, unit,
           (e * scale < 10 ? 2 : 1), e * scale, unit, ratio }'
}

echo "stage $largest, solution $solution; median of $runs runs; $(grep -h '^renderer:' "$work/empty-play-1.stderr")," \
  "large window $(grep -h '^drawable:' "$work/empty-big-1.stderr" | sed 's/drawable: //')"
echo
echo "| figure | game | empty window | ratio |"
echo "|---|---|---|---|"
row "CPU per second, board at rest (decorations running)" "$(stat game-play cpu_per_second 2.5 5.5)" \
    "$(stat empty-play cpu_per_second 2.5 5.5)" 1000 "ms"
row "CPU per second, 6 s after the last input, the clock running" "$(stat game-play cpu_per_second 7 11)" \
    "$(stat empty-play cpu_per_second 7 11)" 1000 "ms"
row "CPU per second, 6 s after pausing" "$(stat game-play cpu_per_second 17.5 21.5)" \
    "$(stat empty-play cpu_per_second 17.5 21.5)" 1000 "ms"
row "CPU per frame while sliding, 450 × 800" "$(stat game-play cpu_per_frame "$slideStart.5" "$slideEnd.5")" \
    "$(stat empty-play cpu_per_frame "$slideStart.5" "$slideEnd.5")" 1000 "ms"
row "CPU per frame while sliding, 1920 × 1080" "$(stat game-big cpu_per_frame "$bigStart.5" "$bigEnd.5")" \
    "$(stat empty-big cpu_per_frame "$bigStart.5" "$bigEnd.5")" 1000 "ms"
row "same, 450 × 800, against the empty window with the game's thread count" \
    "$(stat game-play cpu_per_frame "$slideStart.5" "$slideEnd.5")" \
    "$(stat threads-play cpu_per_frame "$slideStart.5" "$slideEnd.5")" 1000 "ms"
row "same, 1920 × 1080, against the empty window with the game's thread count" \
    "$(stat game-big cpu_per_frame "$bigStart.5" "$bigEnd.5")" \
    "$(stat threads-big cpu_per_frame "$bigStart.5" "$bigEnd.5")" 1000 "ms"
row "frames per second while sliding, 1920 × 1080" "$(stat game-big fps "$bigStart.5" "$bigEnd.5")" \
    "$(stat empty-big fps "$bigStart.5" "$bigEnd.5")" 1 "fps"
row "start to first frame" "$(stat game-play start 0 0)" "$(stat empty-play start 0 0)" 1 "s"
row "peak RSS, 450 × 800" "$(stat game-play rss 0 0)" "$(stat empty-play rss 0 0)" 1 "MiB"
row "peak RSS, 1920 × 1080" "$(stat game-big rss 0 0)" "$(stat empty-big rss 0 0)" 1 "MiB"
echo
echo "targets: at rest ≤ 1× (the clock running too), 6 s after pausing ≤ 0.1× (of the empty window's CPU per second);"
echo "sliding ≤ 4× per frame at both sizes and 60 fps at 1080p; start ≤ 2×; RSS ≤ 1.3× / 1.5×"
