#!/usr/bin/env bash
# scripts/setup as a user who is not root: with no sudo it says in one line which packages to
# install and how, and exits 1; with sudo it runs apt-get through it. dpkg-query and sudo are
# stand-ins here (nothing counts as installed; sudo only records what it was asked), so the test
# changes nothing on the machine. As root it runs the script as `nobody`.
# Usage: setup_test.sh SOURCE_DIR
set -euo pipefail
setup=$(realpath "$1")/scripts/setup
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }

# A PATH with only what the script needs, so that no real sudo or apt-get can be reached.
bin=$work/bin
mkdir "$bin"
for tool in bash env grep id; do ln -s "$(command -v "$tool")" "$bin/$tool"; done
printf '#!/bin/sh\nexit 1\n' > "$bin/dpkg-query"
chmod 755 "$bin/dpkg-query"

as_user() {
  if [ "$(id -u)" -eq 0 ]; then
    setpriv --reuid=nobody --regid=nogroup --clear-groups env -i PATH="$bin" HOME="$work" "$@"
  else
    env -i PATH="$bin" HOME="$work" "$@"
  fi
}

status=0
as_user "$setup" test > "$work/out" 2> "$work/err" || status=$?
[ "$status" -eq 1 ] || fail "without sudo: exit status $status, not 1"
[ ! -s "$work/out" ] || fail "without sudo: printed on stdout: $(cat "$work/out")"
[ "$(wc -l < "$work/err")" -eq 1 ] || fail "without sudo: not one line: $(cat "$work/err")"
line=$(cat "$work/err")
for word in "apt-get install" "as root" cmake libsdl2-dev libgtest-dev; do
  grep -qF -- "$word" <<< "$line" || fail "without sudo: the line does not say '$word': $line"
done
grep -qF -- clang <<< "$line" && fail "the test task asked for the fuzzing tools: $line"
echo "without sudo: $line"

# With sudo the same packages go to apt-get through it.
printf '#!/bin/sh\necho "$*" >> "%s/sudo.log"\n' "$work" > "$bin/sudo"
chmod 755 "$bin/sudo"
touch "$work/sudo.log" && chmod 666 "$work/sudo.log"
status=0
as_user "$setup" play > "$work/out" 2> "$work/err" || status=$?
[ "$status" -eq 0 ] || fail "with sudo: exit status $status: $(cat "$work/err")"
grep -q "^apt-get update" "$work/sudo.log" || fail "with sudo: no apt-get update: $(cat "$work/sudo.log")"
grep -q "^apt-get install .*--no-install-recommends.* cmake" "$work/sudo.log" || fail "with sudo: no install: $(cat "$work/sudo.log")"
grep -q "libgtest-dev" "$work/sudo.log" && fail "playing asked for the test packages: $(cat "$work/sudo.log")"
echo "setup ok"
