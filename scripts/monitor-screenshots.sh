#!/usr/bin/env bash
# Builds the virtual deck's monitor and writes PNGs of it (showing nothing, showing a frame of the
# built-in tape) into the folder given (default: build/screenshots), on a virtual X display.
set -euo pipefail
cd "$(dirname "$0")/.."
out="$(realpath -m "${1:-build/screenshots}")"
bash scripts/install-deps.sh
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
cmake -S . -B build/release "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DORVANE_TESTS=OFF >/dev/null
cmake --build build/release -j "$(nproc)" --target orvane_monitor_screenshots
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" \
  build/release/tools/orvane_monitor_screenshots "$out"
