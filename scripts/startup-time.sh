#!/usr/bin/env bash
# Measures how long the program takes from its start to a visible main window, on a virtual X
# display with a private session bus and scratch settings: one cold start, then warm starts,
# each followed by a start of the anchor, a minimal Qt 6 window, timed the same way. Also
# counts the shared objects each has loaded once its window is up.
# Usage: scripts/startup-time.sh [RUNS]   (default 10 warm starts)
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-10}"
if [[ "${ORVANE_STARTUP_INNER:-}" != 1 ]]; then
  bash scripts/install-deps.sh
  generator=()
  command -v ninja >/dev/null && generator=(-G Ninja)
  cmake -S . -B build/release "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DORVANE_TESTS=OFF >/dev/null
  cmake --build build/release -j "$(nproc)" --target orvane minimal_qt_window
  scratch="$(mktemp -d)"
  trap 'rm -rf "$scratch"' EXIT
  mkdir -m 700 "$scratch/run"
  export XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" XDG_RUNTIME_DIR="$scratch/run" \
    XDG_STATE_HOME="$scratch/state"
  export ORVANE_STARTUP_INNER=1 QT_QPA_PLATFORM=xcb
  exec xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- "$0" "$runs"
fi

program=build/release/src/panel/orvane
anchor=build/release/bench/minimal_qt_window

# Starts a program, waits for its window titled $2 to be visible; prints the milliseconds, and
# the count of shared objects it has mapped when $3 is 1. A start that ends before its window
# shows (the virtual display now and then refuses a new client) is tried again.
time_start() {
  local start end pid libs="" attempt
  for attempt in 1 2 3; do
    start=$(date +%s%N)
    "$1" ${4:+"$4"} 2>/dev/null &
    pid=$!
    until xdotool search --onlyvisible --name "$2" >/dev/null 2>&1; do
      kill -0 "$pid" 2>/dev/null || continue 2
    done
    end=$(date +%s%N)
    if [[ "$3" == 1 ]]; then
      libs=" $(grep -o '/[^ ]*\.so[^ /]*$' "/proc/$pid/maps" | sort -u | wc -l)"
    fi
    kill -TERM "$pid"
    wait "$pid" || true
    echo "$(((end - start) / 1000000))$libs"
    return 0
  done
  echo "$1 ended three times before its window showed" >&2
  exit 1
}

median() { printf '%s\n' "$@" | sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

times=()
anchors=()
for ((i = 0; i <= runs; i++)); do
  first=$((i == 1))
  result=$(time_start "$program" '^Orvane Control Panel$' "$first" /show) || exit 1
  read -r ms libs <<<"$result"
  result=$(time_start "$anchor" '^Minimal Qt Window$' "$first") || exit 1
  read -r ams alibs <<<"$result"
  if ((i == 0)); then
    echo "cold start: ${ms} ms (anchor ${ams} ms)"
  else
    times+=("$ms")
    anchors+=("$ams")
    echo "warm start $i: ${ms} ms (anchor ${ams} ms)"
  fi
  if ((first)); then
    echo "shared objects mapped: ${libs} (anchor ${alibs})"
  fi
done
m=$(median "${times[@]}")
a=$(median "${anchors[@]}")
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
echo "warm starts: median ${m} ms, max ${sorted[-1]} ms (to a visible window)"
echo "anchor, a minimal Qt 6 window: median ${a} ms; program / anchor: $(awk -v m="$m" -v a="$a" 'BEGIN {printf "%.2f", m / a}')"
