#!/usr/bin/env bash
# Builds the .deb from an installed-ready build tree, unpacks it into a temporary root and checks it
# there: the menu entry and metainfo validate, lintian finds no error, and the unpacked binary runs
# with the assets it finds beside itself (the unpacked stage 1 is swapped to show which ones it read).
# Usage: deb_package_test.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$work/out" > "$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/out/*.deb)
echo "built $(basename "$deb")"

control=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $control"
[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "Section is not games"
[ "$(dpkg-deb -f "$deb" Recommends)" = xdg-utils ] || fail "Recommends is not xdg-utils"
# libgl1 itself, which brings libGL.so.1 and the Mesa driver: a driver package alone has no libGL.
grep -qE "(^|, )libgl1(,|$)" <<< "$control" || fail "Depends lacks libgl1"
for needed in libsdl2 libsqlite3 librsvg2; do
  grep -q "$needed" <<< "$control" || fail "Depends lacks $needed"
done

root="$work/root"
dpkg-deb -x "$deb" "$root"
app=com.morbrant.Quorvale
for file in usr/games/quorvale usr/bin/quorvale-stages usr/share/man/man6/quorvale.6.gz usr/share/man/man1/quorvale-stages.1.gz usr/share/applications/$app.desktop usr/share/metainfo/$app.metainfo.xml \
            usr/share/icons/hicolor/scalable/apps/$app.svg usr/share/icons/hicolor/128x128/apps/$app.png \
            usr/share/quorvale/assets/Data/Stage_1.json usr/share/quorvale/assets/ui/panel.svg; do
  [ -e "$root/$file" ] || fail "missing /$file"
done
desktop-file-validate "$root/usr/share/applications/$app.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$root/usr/share/metainfo/$app.metainfo.xml" || fail "appstreamcli validate"

unset QUORVALE_ASSETS
export HOME="$work/home" XDG_DATA_HOME="$work/home/data"
mkdir -p "$HOME"
"$root/usr/games/quorvale" --version | grep -q "[0-9]\.[0-9]" || fail "--version"

replay() { "$root/usr/games/quorvale" --headless --stage 1 --moves RUL --json; }
replay | grep -q '"outcome":"cleared"' || fail "replay of stage 1 from the unpacked root did not clear: $(replay)"
# With stage 3's board in the unpacked stage 1's place the same moves no longer clear: the binary
# reads the assets beside it, not the build's or an installed copy.
data="$root/usr/share/quorvale/assets/Data"
cp "$data/Stage_3.json" "$data/Stage_1.json"
if replay | grep -q '"outcome":"cleared"'; then fail "the unpacked binary did not read the assets beside it"; fi

# The stage tool finds the stages and the game beside itself in the unpacked tree.
"$root/usr/bin/quorvale-stages" solve 2 | grep -q "^solution: " || fail "quorvale-stages solve from the unpacked root"
"$root/usr/bin/quorvale-stages" generate-all --dry-run > "$work/dry.log" 2>&1 &&
  fail "the unpacked stage 1 (stage 3's board) was not found different from its manifest entry"
grep -q "Stage_1: .*differs" "$work/dry.log" || fail "generate-all --dry-run did not read the unpacked manifest: $(tail -3 "$work/dry.log")"
# No path of the build or source tree is left in a packaged program. A sanitized build keeps its
# source locations for the sanitizers' reports, so there the check says nothing.
sanitized=OFF
grep -q '^QUORVALE_SANITIZE:BOOL=ON$' "$build/CMakeCache.txt" 2>/dev/null && sanitized=ON
[ "$sanitized" = ON ] || for program in usr/games/quorvale usr/bin/quorvale-stages; do
  if grep -q -a -F -e "$build" -e "$(cd "$(dirname "$0")/../.." && pwd)" "$root/$program"; then
    fail "/$program holds a path of the build or source tree"
  fi
done

lintian --fail-on error "$deb" || fail "lintian"
echo "package ok"
