#!/usr/bin/env bash
# Whole-process desktop figures, the game against an empty window of our own (bench/empty_window:
# the same SDL2 window and GL 3.3 context, clearing and presenting at 60 Hz), all run in this one
# run under the same X server. The preloaded probe (bench/frame_probe) counts each program's
# presented frames and reads its CPU time (user + system of all threads, getrusage) at fixed
# moments, so both are measured the same way:
#   at rest      3 s with the board of the largest stage at rest, within 5 s of the last input
#   resting      4 s starting 6 s after the last input, the stage clock running (its text changes
#                ten times a second, so a frame is drawn for each)
#   paused       4 s starting 6 s after Escape paused the stage: the clock stands still
#   sliding      the stage's solution, each key sent once the slide before it has ended, in a
#                450 x 800 window, in a 1920 x 1080 one, and in a 450 x 800 one made fullscreen
#                (F11) on the 1920 x 1080 screen (under a window manager, openbox, which that run
#                starts: without one the X server leaves the window at its size while SDL
#                reports it fullscreen; scripts/setup bench installs it, and without it those rows are left out); the game's
#                report must show every move sliding
#                and the stage cleared, or the bench stops without a table (frames per second:
#                over the frames drawn at the full rate, less than 45 ms apart)
#   start        process start to the first complete frame: the title with its UI, as the game
#                logs it (a build that does not log it is taken at its second frame, where the
#                title appears); the empty window's first frame is complete
#   peak RSS     of the whole run, at 450 x 800 and at 1080p
# Each program has a cache folder of its own (XDG_CACHE_HOME: the UI atlas, linked programs and
# Mesa's shader cache), warmed before the rounds by one unmeasured run of each build at each size
# that plays what the measured runs play.
# Every figure is the median of BENCH_RUNS rounds (3 unless set); ratios are taken round by round
# against the empty window of that round and shown as the median [lowest–highest].
# Usage: bench/desktop.sh [BUILD_DIR]
#   QUORVALE_GAME=BINARY         measures another build of the game
#   QUORVALE_GAME_BEFORE=BINARY  also measures this build, interleaved with the game in every
#                                round, as the "before" column
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-${QUORVALE_BUILD_DIR:-$root/build}}
game=${QUORVALE_GAME:-$build/src/quorvale}
before=${QUORVALE_GAME_BEFORE:-}
stages="$build/tools/quorvale-stages"
empty="$build/bench/empty_window"
probe="$build/bench/frame_probe.so"
runs=${BENCH_RUNS:-3}
for tool in "$game" "$stages" "$empty" "$probe" ${before:+"$before"}; do
  [ -e "$tool" ] || { echo "desktop.sh: $tool is missing; build first" >&2; exit 1; }
done
work=$(mktemp -d)
xvfb=""
trap 'rm -rf "$work"; [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true' EXIT

# An X server of our own, 1920 x 1080, where nothing else draws and no window manager runs but
# for the F11 case.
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
# Seconds from each key to the next: how long each slide of that solution takes in the game (its
# rocks and portals included), and a fifth of a second more, so no key comes during a slide.
case "$largest:$solution" in
  73:LDLULDRDLDRU) gaps=(1.4 1.45 1.25 2.3 0.65 1.05 0.65 0.8 1.0 0.65 1.25) ;;
  *) echo "desktop.sh: no key schedule for stage $largest's solution $solution; give it one" >&2; exit 1 ;;
esac
margin=0.2

# keys FIRST: the solution's keys from FIRST on, each after the slide before it.
keys() {
  awk -v t="$1" -v solution="$solution" -v gaps="${gaps[*]}" -v margin="$margin" 'BEGIN {
    n = split(gaps, gap, " ")
    name["R"] = "Right"; name["L"] = "Left"; name["U"] = "Up"; name["D"] = "Down"
    for (i = 1; i <= length(solution); i++) {
      printf "%.2f key %s\n", t, name[substr(solution, i, 1)]
      if (i <= n) t += gap[i] + margin
    } }'
}
# The last key's time, and one second for its slide.
slideLength=$(awk -v gaps="${gaps[*]}" -v margin="$margin" 'BEGIN { n = split(gaps, g, " "); for (i = 1; i <= n; i++) t += g[i] + margin; printf "%.2f\n", t + 1 }')
add() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f\n", a + b }'; }

# Script times count from the first frame, the probe's marks from process start; the sliding
# windows start half a second after the first key for the difference.
slideStart=24
slideEnd=$(add "$slideStart" "$slideLength")
{
  echo "1.0 key Return"
  echo "11.5 key Escape"
  echo "22.0 key Escape"
  keys "$slideStart"
  echo "$(add "$slideEnd" 1) quit"
} > "$work/play.txt"
playMarks="2.5,5.5,7,11,17.5,21.5,$(add "$slideStart" 0.5),$(add "$slideEnd" 0.5)"
bigStart=3
bigEnd=$(add "$bigStart" "$slideLength")
{
  echo "1.0 key Return"
  keys "$bigStart"
  echo "$(add "$bigEnd" 1) quit"
} > "$work/big.txt"
{
  echo "0.5 key F11"
  echo "1.0 key Return"
  keys "$bigStart"
  echo "$(add "$bigEnd" 1) quit"
} > "$work/f11.txt"
bigMarks="$(add "$bigStart" 0.5),$(add "$bigEnd" 0.5)"
playSeconds=$(add "$slideEnd" 1)
bigSeconds=$(add "$bigEnd" 1)

# Each program keeps its caches (the UI atlas, linked programs, Mesa's shader cache) in a
# folder of its own, so one build never evicts or reuses what another wrote, and every round
# starts warm, as a player's second start does: warm NAME COMMAND... runs once, unmeasured.
cacheOf() { echo "$work/cache-${1%%-*}"; }
warm() {
  local name=$1
  shift
  XDG_CACHE_HOME=$(cacheOf "$name") "$@" > /dev/null 2>&1 || { echo "desktop.sh: warming $name failed" >&2; exit 1; }
}

# run NAME MARKS COMMAND...: one probed run; its lines go to $work/NAME.
run() {
  local name=$1 marks=$2
  shift 2
  rm -f "$work/$name"
  local started
  started=$(date +%s.%N)
  # QUORVALE_LOG=info: the game's lines the bench reads (its first complete frame, the rasteriser
  # threads) are information, which a default run does not print.
  QUORVALE_LOG=info XDG_CACHE_HOME=$(cacheOf "$name") FRAME_PROBE_OUT="$work/$name" FRAME_PROBE_MARKS="$marks" LD_PRELOAD="$probe" "$@" \
    > "$work/$name.stdout" 2> "$work/$name.stderr" || { cat "$work/$name.stderr" >&2; exit 1; }
  echo "started $started" >> "$work/$name"
  # The game's first complete frame, by its number among the presented frames.
  local complete
  complete=$(sed -n 's/.*First complete frame.* is presented frame \([0-9]*\),.*/\1/p' "$work/$name.stderr" | head -1)
  case "$name" in
    empty-*) complete=1 ;;
    *) complete=${complete:-2} ;;
  esac
  echo "complete $complete" >> "$work/$name"
}

# slid NAME: stops the bench unless the game's report shows every move of the solution sliding
# and the stage cleared.
slid() {
  local report="$work/$1.stdout"
  local slides outcome
  slides=$(grep -o '"result":"slide"' "$report" | wc -l)
  outcome=$(grep -o '"outcome":"[a-z-]*"' "$report" | head -1)
  if [ "$slides" -ne "$moves" ] || [ "$(grep -o '"result":' "$report" | wc -l)" -ne "$moves" ] ||
     [ "$outcome" != '"outcome":"cleared"' ]; then
    echo "desktop.sh: in run $1 not every move slid ($slides of $moves, $outcome); the figures would not be of sliding:" >&2
    cat "$report" >&2
    exit 1
  fi
}

# figure FILE KIND A B: from a probe file, CPU per second or per frame between marks A and B,
# frames per second, start to the first complete frame, or peak RSS (MiB).
figure() {
  awk -v kind="$2" -v a="$3" -v b="$4" '
    $1 == "mark" { frames[$2 + 0] = $3; cpu[$2 + 0] = $4 }
    $1 == "first" { first = $2 }
    $1 == "started" { started = $2 }
    $1 == "complete" { complete = $2 }
    $1 == "exit" { rss = $4 }
    $1 == "swap" { n++; swap[n] = $2; if ($2 > a && $2 <= b && last > 0 && $2 - last < 0.045) { drawn++; busy += $2 - last }; last = $2 }
    END {
      a += 0; b += 0
      if (kind == "cpu_per_second") printf "%.6f\n", (cpu[b] - cpu[a]) / (b - a)
      if (kind == "cpu_per_frame") printf "%.6f\n", (frames[b] > frames[a]) ? (cpu[b] - cpu[a]) / (frames[b] - frames[a]) : 0
      if (kind == "fps") printf "%.2f\n", (drawn > 0) ? drawn / busy : 0
      if (kind == "start") printf "%.6f\n", first - started + swap[complete] - swap[1]
      if (kind == "rss") printf "%.2f\n", rss / 1024
    }' "$1"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

wm=$(command -v openbox || true)
[ -n "$wm" ] || echo "desktop.sh: no openbox (Debian package openbox): the F11 rows are left out" >&2
builds=(game)
[ -n "$before" ] && builds=(before game)
binary() { if [ "$1" = before ]; then echo "$before"; else echo "$game"; fi; }
data="$work/data"
# The warming starts play what the measured runs play (the pause, the slides and the clear), so
# the programs of every screen the rounds show are in the cache before round 1.
for b in "${builds[@]}"; do
  rm -rf "$data"
  warm "$b" "$(binary "$b")" --data-dir "$data" --stage "$largest" --script "$work/play.txt"
  rm -rf "$data"
  warm "$b" "$(binary "$b")" --data-dir "$data" --stage "$largest" --size 1920x1080 --script "$work/big.txt"
done
warm empty "$empty" --seconds 1
warm empty "$empty" --size 1920x1080 --seconds 1
for ((r = 1; r <= runs; r++)); do
  for b in "${builds[@]}"; do
    rm -rf "$data"
    run "$b-play-$r" "$playMarks" "$(binary "$b")" --data-dir "$data" --stage "$largest" --script "$work/play.txt"
    slid "$b-play-$r"
  done
  run "empty-play-$r" "$playMarks" "$empty" --seconds "$playSeconds"
  for b in "${builds[@]}"; do
    rm -rf "$data"
    run "$b-big-$r" "$bigMarks" "$(binary "$b")" --data-dir "$data" --stage "$largest" --size 1920x1080 --script "$work/big.txt"
    slid "$b-big-$r"
    if [ -n "$wm" ]; then
      rm -rf "$data"
      "$wm" --sm-disable >/dev/null 2>&1 &
      wmPid=$!
      sleep 0.5
      run "$b-f11-$r" "$bigMarks" "$(binary "$b")" --data-dir "$data" --stage "$largest" --script "$work/f11.txt"
      kill "$wmPid" 2>/dev/null || true
      wait "$wmPid" 2>/dev/null || true
      slid "$b-f11-$r"
    fi
  done
  run "empty-big-$r" "$bigMarks" "$empty" --size 1920x1080 --seconds "$bigSeconds"
done

# stat NAME-PREFIX KIND A B: the median of the figure over the rounds.
stat() {
  for ((r = 1; r <= runs; r++)); do figure "$work/$1-$r" "$2" "$3" "$4"; done | median
}
# ratios BUILD CASE EMPTYCASE KIND A B: the round-by-round ratios, as "median [lowest–highest]".
ratios() {
  for ((r = 1; r <= runs; r++)); do
    awk -v g="$(figure "$work/$1-$2-$r" "$4" "$5" "$6")" -v e="$(figure "$work/empty-$3-$r" "$4" "$5" "$6")" \
      'BEGIN { printf "%.4f\n", (e > 0) ? g / e : 0 }'
  done | sort -g | awk '{ v[NR] = $1 } END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
                                          printf "%.2f× [%.2f–%.2f]\n", m, v[1], v[NR] }'
}
value() {  # value SCALE UNIT NUMBER
  awk -v s="$1" -v unit="$2" -v v="$3" 'BEGIN { printf "%.*f %s\n", (v * s < 10 ? 2 : 1), v * s, unit }'
}

# row LABEL CASE EMPTYCASE KIND A B SCALE UNIT TARGET
row() {
  local label=$1 case=$2 emptyCase=$3 kind=$4 a=$5 b=$6 scale=$7 unit=$8 target=$9
  local line="| $label"
  for b2 in "${builds[@]}"; do line+=" | $(value "$scale" "$unit" "$(stat "$b2-$case" "$kind" "$a" "$b")")"; done
  line+=" | $(value "$scale" "$unit" "$(stat "empty-$emptyCase" "$kind" "$a" "$b")")"
  for b2 in "${builds[@]}"; do line+=" | $(ratios "$b2" "$case" "$emptyCase" "$kind" "$a" "$b")"; done
  echo "$line | $target |"
}

slideA=$(add "$slideStart" 0.5)
slideB=$(add "$slideEnd" 0.5)
bigA=$(add "$bigStart" 0.5)
bigB=$(add "$bigEnd" 0.5)
echo "stage $largest, solution $solution, every move slid; median of $runs rounds; $(grep -h '^renderer:' "$work/empty-play-1.stderr");" \
  "large window $(grep -h '^drawable:' "$work/empty-big-1.stderr" | sed 's/drawable: //');" \
  "rasteriser threads chosen: $(sed -n 's/.*LP_NUM_THREADS=\([0-9]*\) .*/\1/p' "$work/game-play-1.stderr" | tr '\n' ' ')"
echo
if [ -n "$before" ]; then
  echo "| figure | before | after | empty window | before ratio | after ratio | target |"
  echo "|---|---|---|---|---|---|---|"
else
  echo "| figure | game | empty window | ratio | target |"
  echo "|---|---|---|---|---|"
fi
row "CPU per second, board at rest (decorations running)" play play cpu_per_second 2.5 5.5 1000 ms "≤ 1×"
row "CPU per second, 6 s after the last input, the clock running" play play cpu_per_second 7 11 1000 ms "≤ 1×"
row "CPU per second, 6 s after pausing" play play cpu_per_second 17.5 21.5 1000 ms "≤ 0.1×"
row "CPU per frame, every move sliding, 450 × 800" play play cpu_per_frame "$slideA" "$slideB" 1000 ms "≤ 2×"
row "same at 1920 × 1080 (started at that size)" big big cpu_per_frame "$bigA" "$bigB" 1000 ms "≤ 2.5×"
[ -n "$wm" ] && row "same after F11 from a 450 × 800 start" f11 big cpu_per_frame "$bigA" "$bigB" 1000 ms "≤ 2.5×"
row "frames per second sliding, 1920 × 1080" big big fps "$bigA" "$bigB" 1 fps "60"
[ -n "$wm" ] && row "frames per second sliding after F11 from 450 × 800" f11 big fps "$bigA" "$bigB" 1 fps "60"
row "first complete frame (the title with its UI)" play play start 0 0 1 s "≤ 2×"
row "peak RSS, 450 × 800" play play rss 0 0 1 MiB "≤ 1.6×"
row "peak RSS, 1920 × 1080" big big rss 0 0 1 MiB "≤ 1.6×"
