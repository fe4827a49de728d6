#!/usr/bin/env bash
# Builds the program and writes a PNG of every page of the main window into the folder given
# (default: build/screenshots), on a virtual X display, with scratch settings. "--dark" first
# takes them in the Fusion style with a dark palette; a larger font comes from the environment
# (QT_FONT_DPI=144 QT_ENABLE_HIGHDPI_SCALING=0 scripts/screenshots.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
look=()
if [[ "${1:-}" == --dark ]]; then
  look=(--dark)
  shift
fi
out="$(realpath -m "${1:-build/screenshots}")"
bash scripts/install-deps.sh
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
cmake -S . -B build/release "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DORVANE_TESTS=OFF >/dev/null
cmake --build build/release -j "$(nproc)" --target orvane_screenshots
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir -m 700 "$scratch/run"
XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" XDG_RUNTIME_DIR="$scratch/run" \
  QT_QPA_PLATFORM=xcb \
  xvfb-run -a -s "-screen 0 1280x1024x24" build/release/tools/orvane_screenshots "${look[@]}" "$out"
