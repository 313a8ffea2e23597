#!/usr/bin/env bash
# The package on a clean system: a minimal Debian bookworm made with debootstrap, the .deb installed
# there with apt-get (its Depends only, no Recommends), then, as a plain user, the game opened in a
# window clears stage 1 from an input script and keeps its progress in that user's data folder;
# `apt-get purge` then leaves none of the package's files behind. The X server runs outside the
# system under test (its socket is shared), so nothing but the package brings GL or X libraries in.
# Needs root (debootstrap, chroot) and Debian's archive through apt's mirror. Exit 77 (skipped)
# without root.
#   install_test.sh DEB [BASE_TARBALL]   the base system is made once and kept in BASE_TARBALL
#                                        (default build-install/bookworm-minbase.tgz)
set -euo pipefail
deb=$(realpath "$1")
root_dir=$(cd "$(dirname "$0")/../.." && pwd)
base=${2:-$root_dir/build-install/bookworm-minbase.tgz}
[ "$(id -u)" -eq 0 ] || { echo "install test: needs root for debootstrap and chroot; skipped"; exit 77; }
mirror=$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -1)
mirror=${mirror:-http://deb.debian.org/debian}

fail() { echo "FAIL: $*" >&2; exit 1; }
if [ ! -s "$base" ]; then
  mkdir -p "$(dirname "$base")"
  scratch=$(mktemp -d)
  echo "making the base system (debootstrap --variant=minbase bookworm from $mirror)"
  debootstrap --variant=minbase bookworm "$scratch/root" "$mirror" > "$scratch/debootstrap.log" 2>&1 ||
    { tail -20 "$scratch/debootstrap.log"; rm -rf "$scratch"; fail "debootstrap"; }
  tar -C "$scratch/root" -czf "$base.part" . && mv "$base.part" "$base"
  rm -rf "$scratch"
fi

sys=$(mktemp -d)
xvfb=
cleanup() {
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
  for m in tmp/.X11-unix dev/pts dev proc; do mountpoint -q "$sys/$m" && umount -l "$sys/$m"; done
  rm -rf "$sys"
}
trap cleanup EXIT
tar -C "$sys" -xzf "$base"
mount -t proc proc "$sys/proc"
mount --bind /dev "$sys/dev"
mount --bind /dev/pts "$sys/dev/pts"
cp /etc/resolv.conf "$sys/etc/resolv.conf" 2>/dev/null || true
cp "$deb" "$sys/tmp/"
in_sys() { chroot "$sys" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 "$@"; }

# What the system holds before the package (apt's own bookkeeping aside), to compare with after the purge.
listing() { in_sys find / -xdev \( -path /proc -o -path /dev -o -path /tmp -o -path /home -o -path /var/lib/apt \
                                  -o -path /var/cache -o -path /var/log -o -path /root \) -prune -o -print | sort; }

in_sys apt-get update -qq
in_sys useradd --create-home player
listing > "$sys/tmp/before.txt"
packages_before=$(in_sys dpkg-query -W -f='.\n' | wc -l)
start=$(date +%s)
in_sys env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "/tmp/$(basename "$deb")" \
  > "$sys/tmp/install.log" 2>&1 || { tail -20 "$sys/tmp/install.log"; fail "apt-get install"; }
echo "installed in $(( $(date +%s) - start )) s: $(in_sys dpkg-query -W -f='${Package} ${Version}' quorvale)" \
  "and $(( $(in_sys dpkg-query -W -f='.\n' | wc -l) - packages_before - 1 )) packages it depends on"
in_sys test -x /usr/games/quorvale || fail "no /usr/games/quorvale"
in_sys test -x /usr/bin/quorvale-stages || fail "no /usr/bin/quorvale-stages"
in_sys /usr/games/quorvale --version
in_sys /usr/bin/quorvale-stages solve 1 | grep -q "^solution: " || fail "quorvale-stages solve 1"

# A plain user plays stage 1 in the window: Return on the title, then the three moves that clear it.
# The screen: an Xvfb of the host, its socket bound into the system under test.
exec 3> "$sys/tmp/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp > "$sys/tmp/xvfb.log" 2>&1 &
xvfb=$!
exec 3>&-
for _ in $(seq 50); do [ -s "$sys/tmp/display" ] && break; sleep 0.1; done
display=$(cat "$sys/tmp/display")
[ -n "$display" ] || fail "Xvfb did not start: $(cat "$sys/tmp/xvfb.log")"
mkdir -p "$sys/tmp/.X11-unix"
mount --bind /tmp/.X11-unix "$sys/tmp/.X11-unix"
cat > "$sys/tmp/clear.txt" <<'SCRIPT'
1.0 key Return
3.0 key Right
4.5 key Up
6.0 key Left
8.5 quit
SCRIPT
in_sys su player -s /bin/sh -c "cd && DISPLAY=:$display /usr/games/quorvale --script /tmp/clear.txt" \
  > "$sys/tmp/play.out" 2> "$sys/tmp/play.err" || { cat "$sys/tmp/play.err"; fail "the game in the window"; }
grep -q '"outcome":"cleared"' "$sys/tmp/play.out" || { cat "$sys/tmp/play.out" "$sys/tmp/play.err"; fail "stage 1 not cleared"; }
store=$sys/home/player/.local/share/quorvale/prefs.sqlite3
[ -s "$store" ] || fail "no progress store in the player's data folder"
[ "$(in_sys stat -c %U /home/player/.local/share/quorvale/prefs.sqlite3)" = player ] ||
  fail "the store does not belong to the player"
echo "stage 1 cleared in the window; progress in ~player/.local/share/quorvale"

in_sys dpkg-query -L quorvale > "$sys/tmp/files.txt"
in_sys env DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq --autoremove quorvale > /dev/null
listing > "$sys/tmp/after.txt"
left=$(comm -13 "$sys/tmp/before.txt" "$sys/tmp/after.txt")
[ -z "$left" ] || fail "left behind after the purge: $left"
while read -r file; do
  [ "$file" = /. ] || [ ! -e "$sys$file" ] || [ -d "$sys$file" ] || fail "$file is still there"
done < "$sys/tmp/files.txt"
in_sys dpkg-query -W -f='${Status}' quorvale 2>/dev/null | grep -q "installed" && fail "still known to dpkg"
echo "purged: nothing of the package is left"
echo "install test ok"
