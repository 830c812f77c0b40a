#!/usr/bin/env bash
# Builds the programs in Release into build-release/ and makes the Debian package of them:
# build-release/varirer_<version>_amd64.deb, to install with `apt install ./varirer_*.deb`.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVARIRER_TESTS=OFF \
  -DVARIRER_BENCH=OFF >/dev/null
cmake --build build-release
(cd build-release && cpack -G DEB)
ls build-release/varirer_*_amd64.deb
