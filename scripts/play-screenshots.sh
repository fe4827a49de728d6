#!/usr/bin/env bash
# Writes PNGs of the "AVI file" page while a generated PAL DV AVI plays on the virtual deck,
# and of the "DV Device" tab with a second virtual deck, into the folder given (default:
# build/screenshots), on a virtual X display with scratch settings.
# BUILD (default build/release) is the build tree to take the tool from.
set -euo pipefail
cd "$(dirname "$0")/.."
out="$(realpath -m "${1:-build/screenshots}")"
build="${BUILD:-build/release}"
if [ ! -d "$build" ]; then
  bash scripts/install-deps.sh
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVANE_TESTS=OFF >/dev/null
fi
cmake --build "$build" -j 3 --target orvane_play_screenshots
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir -m 700 "$scratch/run"
mkdir -p "$scratch/config/Pellix/Orvane/virtual-devices"
printf 'name=Edit Suite Deck\ndescription=Deck in room 2\nmode=DVHS\n' \
  > "$scratch/config/Pellix/Orvane/virtual-devices/deck2.device"
ffmpeg -loglevel error -f lavfi -i "testsrc=size=720x576:rate=25" -f lavfi \
  -i "sine=frequency=440:sample_rate=48000" -t 4 -target pal-dv -timecode 10:00:00:00 \
  "$scratch/clip.dv"
ffmpeg -loglevel error -i "$scratch/clip.dv" -c copy "$scratch/clip.avi"
XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" XDG_RUNTIME_DIR="$scratch/run" \
  QT_QPA_PLATFORM=xcb ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}" \
  xvfb-run -a -s "-screen 0 1280x1024x24" "$build/tools/orvane_play_screenshots" "$out" \
  "$scratch/clip.avi"
