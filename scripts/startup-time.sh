#!/usr/bin/env bash
# Measures how long the program takes from its start to a visible main window, on a virtual X
# display with a private session bus and scratch settings: one cold start, then warm starts.
# Usage: scripts/startup-time.sh [RUNS]   (default 10 warm starts)
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-10}"
if [[ "${ORVANE_STARTUP_INNER:-}" != 1 ]]; then
  bash scripts/install-deps.sh
  generator=()
  command -v ninja >/dev/null && generator=(-G Ninja)
  cmake -S . -B build/release "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DORVANE_TESTS=OFF >/dev/null
  cmake --build build/release -j "$(nproc)" --target orvane
  scratch="$(mktemp -d)"
  trap 'rm -rf "$scratch"' EXIT
  mkdir -m 700 "$scratch/run"
  export XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" XDG_RUNTIME_DIR="$scratch/run" \
    XDG_STATE_HOME="$scratch/state"
  export ORVANE_STARTUP_INNER=1 QT_QPA_PLATFORM=xcb
  exec xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- "$0" "$runs"
fi

program=build/release/src/panel/orvane
times=()
for ((i = 0; i <= runs; i++)); do
  start=$(date +%s%N)
  "$program" /show &
  pid=$!
  until xdotool search --onlyvisible --name '^Orvane Control Panel$' >/dev/null 2>&1; do
    kill -0 "$pid" 2>/dev/null || { echo "the program ended early" >&2; exit 1; }
  done
  end=$(date +%s%N)
  ms=$(((end - start) / 1000000))
  kill -TERM "$pid"
  wait "$pid" || true
  if ((i == 0)); then
    echo "cold start: ${ms} ms"
  else
    times+=("$ms")
    echo "warm start $i: ${ms} ms"
  fi
done
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
echo "warm starts: median ${sorted[$((${#sorted[@]} / 2))]} ms, max ${sorted[-1]} ms (to a visible window)"
