#!/usr/bin/env bash
# Installs what is missing, builds and runs every test:
#   1. the whole suite under AddressSanitizer + UndefinedBehaviorSanitizer,
#   2. the threaded tests again under ThreadSanitizer,
#   3. every fuzz target for a short libFuzzer run (clang).
# Exits non-zero on the first failure.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

jobs=$(nproc)
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
fuzz_seconds=${ORVANE_FUZZ_SECONDS:-10}

step() { printf '\n=== %s ===\n' "$*"; }

step "build with AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build/asan "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DORVANE_SANITIZE=address,undefined >/dev/null
cmake --build build/asan -j "$jobs"
step "whole suite (ASan + UBSan)"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build/asan -j "$jobs" --output-on-failure --no-tests=error

step "build with ThreadSanitizer"
cmake -S . -B build/tsan "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DORVANE_SANITIZE=thread -DORVANE_BENCH=OFF >/dev/null
cmake --build build/tsan -j "$jobs"
step "threaded tests (TSan)"
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
ctest --test-dir build/tsan -j "$jobs" -L threaded --output-on-failure --no-tests=ignore

step "fuzz targets (libFuzzer, ${fuzz_seconds} s each)"
CC=clang CXX=clang++ cmake -S . -B build/fuzz "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DORVANE_FUZZ=ON -DORVANE_TESTS=OFF -DORVANE_BENCH=OFF >/dev/null
if [[ -s build/fuzz/fuzzers.txt ]]; then
  cmake --build build/fuzz -j "$jobs" --target fuzzers
  while read -r f; do
    [[ -n "$f" ]] || continue
    exe=$(find build/fuzz -type f -name "$f" -perm -u+x | head -n 1)
    corpus=fuzz/corpus/$f
    work=$(mktemp -d)
    [[ -d $corpus ]] && cp -r "$corpus"/. "$work"/
    # A target's own libFuzzer flags (input size, timeout), one a line, beside its corpus.
    options=()
    [[ -f $corpus.options ]] && mapfile -t options < <(grep -v -e '^#' -e '^$' "$corpus.options")
    echo "-- $f ${options[*]}"
    "$exe" -max_total_time="$fuzz_seconds" -print_final_stats=0 "${options[@]}" "$work" 2>&1 |
      tail -n 2
    rm -rf "$work"
  done < build/fuzz/fuzzers.txt
fi
step "all tests passed"
