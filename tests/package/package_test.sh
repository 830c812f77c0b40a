#!/usr/bin/env bash
# The Debian package of a build: made by CPack, its control data and contents as people and
# software centres see them, and the programs run from the package unpacked into a scratch
# folder, so that a package that forgot a file or a dependency fails here.
#
# usage: package_test.sh BUILD_DIR SCRATCH_DIR
set -uo pipefail

build=$1
scratch=$2
failures=0
check() {  # check DESCRIPTION COMMAND...
  local what=$1
  shift
  if "$@"; then
    echo "ok   $what"
  else
    echo "FAIL $what"
    failures=$((failures + 1))
  fi
}

rm -rf "$scratch"
mkdir -p "$scratch/out" "$scratch/root" "$scratch/home"
if ! (cd "$build" && cpack -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1); then
  cat "$scratch/cpack.log"
  echo "FAIL cpack made no package"
  exit 1
fi
deb=$(ls "$scratch"/out/varirer_*_amd64.deb 2>/dev/null | head -n 1)
if [ -z "$deb" ]; then
  echo "FAIL no varirer_*_amd64.deb in $scratch/out"
  ls "$scratch/out"
  exit 1
fi
echo "     $deb"

field() { dpkg-deb --field "$deb" "$1"; }
check "package name varirer" test "$(field Package)" = varirer
check "version of the project" grep -qx '[0-9]*\.[0-9]*\.[0-9]*' <<<"$(field Version)"
check "architecture amd64" test "$(field Architecture)" = amd64
depends=$(field Depends)
echo "     Depends: $depends"
for library in libqt6widgets6 libqt6openglwidgets6 qt6-qpa-plugins libopenal1 libassimp5 \
               libpango-1.0-0 libcairo2 libepoxy0 libegl1 libgl1 libssl3 libstdc++6; do
  check "depends on $library" grep -q "$library" <<<"$depends"
done
check "recommends ffmpeg" grep -q ffmpeg <<<"$(field Recommends)"
check "no chromium anywhere" bash -c "! dpkg-deb --info '$deb' | grep -qi chromium"

contents=$(dpkg-deb --contents "$deb" | awk '{print $6}')
for path in ./usr/lib/varirer/Varirer ./usr/lib/varirer/Player ./usr/lib/varirer/varirer-cli \
            ./usr/lib/varirer/varirer-model-reader \
            ./usr/lib/varirer/Main.mrpak ./usr/lib/varirer/DoNotTouch/CoreShader.glsl \
            ./usr/lib/varirer/kit/Box.mqo ./usr/lib/varirer/Varirer.html \
            ./usr/lib/varirer/Player.html ./usr/lib/varirer/demo/Demo.varirer \
            ./usr/bin/Varirer ./usr/bin/Player ./usr/bin/varirer-cli \
            ./usr/share/applications/varirer-editor.desktop \
            ./usr/share/applications/varirer-player.desktop \
            ./usr/share/mime/packages/varirer-editor.xml ./usr/share/mime/packages/varirer-player.xml \
            ./usr/share/icons/hicolor/48x48/apps/varirer-editor.png \
            ./usr/share/icons/hicolor/256x256/apps/varirer-player.png \
            ./usr/share/icons/hicolor/48x48/mimetypes/application-x-varirer-document.png \
            ./usr/share/icons/hicolor/48x48/mimetypes/application-x-varirer-package.png \
            ./usr/share/metainfo/example.varirer.Editor.metainfo.xml \
            ./usr/share/metainfo/example.varirer.Player.metainfo.xml \
            ./usr/share/man/man1/varirer-cli.1.gz ./usr/share/doc/varirer/copyright; do
  check "holds $path" grep -qx -- "$path" <<<"$contents"
done

# Unpacked anywhere, the programs find their data beside themselves.
dpkg-deb -x "$deb" "$scratch/root"
root=$scratch/root
cli=$root/usr/bin/varirer-cli
demo=$root/usr/lib/varirer/demo/Demo.varirer
check "varirer-cli reads the packaged demo" bash -c "'$cli' info '$demo' >'$scratch/info.json'"
check "varirer-cli packs it" "$cli" pack "$demo" -o "$scratch/demo.mrpak"
check "varirer-cli draws it" bash -c "'$cli' render '$scratch/demo.mrpak' -o '$scratch/frame.png' >/dev/null"
check "the drawn frame is there" test -s "$scratch/frame.png"
check "nothing was written into the program folder" \
  bash -c "[ -z \"\$(find '$root/usr/lib/varirer' -newer '$deb' -print -quit)\" ]"

# Player from the unpacked tree plays the package it was handed: it reports its first frame.
player_log=$scratch/player.log
HOME=$scratch/home ALSOFT_DRIVERS=null xvfb-run -a -s "-screen 0 1024x768x24" \
  "$root/usr/bin/Player" "$scratch/demo.mrpak" >"$player_log" 2>&1 &
player=$!
played=no
for _ in $(seq 1 240); do
  if grep -q '^frame ' "$player_log"; then
    played=yes
    break
  fi
  if ! kill -0 "$player" 2>/dev/null; then
    break
  fi
  sleep 0.5
done
pkill -TERM -f "$root/usr/bin/Player" 2>/dev/null || true
pkill -TERM -f "$root/usr/lib/varirer/Player" 2>/dev/null || true
wait "$player" 2>/dev/null || true
check "Player plays the package from the unpacked tree" test "$played" = yes
[ "$played" = yes ] || tail -n 20 "$player_log"

check "desktop files are valid" desktop-file-validate \
  "$root/usr/share/applications/varirer-editor.desktop" \
  "$root/usr/share/applications/varirer-player.desktop"
check "AppStream metadata is valid" appstreamcli validate --no-net \
  "$root/usr/share/metainfo/example.varirer.Editor.metainfo.xml" \
  "$root/usr/share/metainfo/example.varirer.Player.metainfo.xml"
check "lintian finds no error" lintian --fail-on error --suppress-tags-from-file /dev/null "$deb"

if [ "$failures" -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "all passed"
