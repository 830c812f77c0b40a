#!/usr/bin/env bash
# Installs the Debian packages the suite builds, tests and runs with. Idempotent: a package is
# installed only when it is missing, and the package lists are refreshed at most once.
set -euo pipefail

packages=(
  # toolchain
  g++ cmake ninja-build pkg-config git python3
  clang libclang-rt-14-dev
  # libraries
  libgtest-dev libgmock-dev googletest libbenchmark-dev nlohmann-json3-dev libssl-dev
  libstb-dev libtinyobjloader-dev libassimp-dev
  libopenal-dev espeak-ng sox
  libepoxy-dev libegl-dev libegl-mesa0 libgl1-mesa-dri libpango1.0-dev libcairo2-dev fonts-noto-cjk
  qt6-base-dev qt6-translations-l10n libqt6opengl6-dev libgl-dev libx11-dev xvfb xauth xdotool x11-utils ffmpeg
  # the Debian package: its dependencies worked out from the programs, and its checks
  dpkg-dev desktop-file-utils appstream lintian
)

# Browser tests: Debian's Chromium driven by playwright-core from npm (Node.js and npm from Debian
# unless an npm is already there).
packages+=(chromium)
if ! command -v npm >/dev/null 2>&1; then
  packages+=(nodejs npm)
fi

# The npm modules of the browser tests, as their lock file pins them.
browser_test_modules() {
  local dir
  dir="$(dirname "$0")/../tests/browser"
  if [ ! -d "$dir/node_modules/playwright-core" ]; then
    (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error)
  fi
}

# Extra packages can be named by the caller (e.g. a job that needs only part of the list).
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  browser_test_modules
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
browser_test_modules
