#!/usr/bin/env bash
# Sets up, builds and plays the bundled demo story (samples/demo, packed by the build into
# build/bin/Main.mrpak) in Player. Without a display it draws the story's first frames headless
# into PNG files instead and prints their paths.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh

package=build/bin/Main.mrpak
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  echo "demo: playing $package in Player; click the balloons to go on"
  exec build/bin/Player "$package"
fi

echo "demo: no display (\$DISPLAY is not set), so Player cannot open its window;"
echo "demo: drawing the demo's first frames headless, as Player shows them, instead:"
out=build/demo-frames
mkdir -p "$out"
for frame in 0 1 2 3 4; do
  build/bin/varirer-cli render "$package" --as player --frame "$frame" --size 800x600 \
    -o "$out/frame$frame.png" >/dev/null
  echo "  $(realpath "$out/frame$frame.png")"
done
