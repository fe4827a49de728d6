#!/usr/bin/env bash
# Installs what is missing, builds the program and starts the control panel, shown (its
# parameters, when given, replace "/show").
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
cmake -S . -B build/release "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DORVANE_TESTS=OFF >/dev/null
cmake --build build/release -j "$(nproc)" --target orvane
[[ $# -eq 0 ]] && set -- /show
exec build/release/src/panel/orvane "$@"
