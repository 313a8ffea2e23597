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
for needed in libsdl2 libsqlite3 librsvg2; do
  grep -q "$needed" <<< "$control" || fail "Depends lacks $needed"
done

root="$work/root"
dpkg-deb -x "$deb" "$root"
app=com.morbrant.Quorvale
for file in usr/bin/quorvale usr/share/applications/$app.desktop usr/share/metainfo/$app.metainfo.xml \
            usr/share/icons/hicolor/scalable/apps/$app.svg usr/share/icons/hicolor/128x128/apps/$app.png \
            usr/share/quorvale/assets/Data/Stage_1.json usr/share/quorvale/assets/ui/panel.svg; do
  [ -e "$root/$file" ] || fail "missing /$file"
done
desktop-file-validate "$root/usr/share/applications/$app.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$root/usr/share/metainfo/$app.metainfo.xml" || fail "appstreamcli validate"

unset QUORVALE_ASSETS
export HOME="$work/home" XDG_DATA_HOME="$work/home/data"
mkdir -p "$HOME"
"$root/usr/bin/quorvale" --version | grep -q "[0-9]\.[0-9]" || fail "--version"

replay() { "$root/usr/bin/quorvale" --headless --stage 1 --moves RUL --json; }
replay | grep -q '"outcome":"cleared"' || fail "replay of stage 1 from the unpacked root did not clear: $(replay)"
# With stage 3's board in the unpacked stage 1's place the same moves no longer clear: the binary
# reads the assets beside it, not the build's or an installed copy.
data="$root/usr/share/quorvale/assets/Data"
cp "$data/Stage_3.json" "$data/Stage_1.json"
if replay | grep -q '"outcome":"cleared"'; then fail "the unpacked binary did not read the assets beside it"; fi

lintian --fail-on error "$deb" || fail "lintian"
echo "package ok"
