#!/usr/bin/env bash
# Sets up, builds and runs the main job on the bundled sample story.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
build/bin/varirer-cli build samples/sample.story.json -o build/bin/Sample.varirer
build/bin/varirer-cli info build/bin/Sample.varirer
