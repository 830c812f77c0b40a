#!/usr/bin/env bash
# Sets up, builds and runs every test: the suites, the sanitized suites and the fuzz regressions.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

bash scripts/setup.sh
bash scripts/build.sh

echo "== test suites"
# Among them the browser suite (browser_export): the demo exported in both flavours and played in
# Chromium through playwright-core, both installed by setup.sh.
ctest --test-dir build --output-on-failure -j "$jobs"

echo "== sanitized suites (AddressSanitizer, UndefinedBehaviorSanitizer)"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVARIRER_SANITIZE=ON >/dev/null
cmake --build build-asan --target sanitized_suites
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan -L sanitized --output-on-failure -j "$jobs"

echo "== fuzz regressions"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVARIRER_FUZZ=ON -DVARIRER_TESTS=OFF >/dev/null
cmake --build build-fuzz
for harness in build-fuzz/fuzz/*; do
  [ -f "$harness" ] && [ -x "$harness" ] || continue
  name=$(basename "$harness")
  corpus=fuzz/${name%_fuzzer}/corpus
  [ -d "$corpus" ] || continue
  echo "-- $name"
  "$harness" -runs=0 "$corpus" 2>&1 | tail -n 2
done
echo "== all tests passed"
