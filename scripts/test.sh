#!/usr/bin/env bash
# Installs what is missing, builds and runs every test:
#   1. the whole suite under AddressSanitizer + UndefinedBehaviorSanitizer, as an ordinary user:
#      started as root (CI) it runs as the account ORVANE_TEST_USER (default orvane-ci, made
#      when missing), so that a test that passes only as root fails; then, as root, the few
#      cases that need root (CTest label `root`: tmpfs mounts), which otherwise skip;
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
# Line tables are all a sanitizer report needs; whole debug information made the three trees
# several gigabytes, more than some machines have free.
lines_only=(-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG")

step "build with AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build/asan "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${lines_only[@]}" \
  -DORVANE_SANITIZE=address,undefined >/dev/null
cmake --build build/asan -j "$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
as_user=()
if [[ $(id -u) -eq 0 ]]; then
  user=${ORVANE_TEST_USER:-orvane-ci}
  id -u "$user" >/dev/null 2>&1 ||
    useradd --user-group --create-home --home-dir "/var/lib/$user" --shell /usr/sbin/nologin "$user"
  home=$(getent passwd "$user" | cut -d: -f6)
  # Its own temporary and runtime folders. It reads the sources, and owns the build tree as a
  # user who built it does (CTest's record and the install tests write there).
  install -d -o "$user" -g "$(id -gn "$user")" -m 700 "$home/tmp" "$home/run"
  chown -R "$user" build/asan
  # A clone under a folder of root's alone (/root, say) is out of the account's reach: it is
  # given passage through the folders above the tree, and reading of the tree, nothing more.
  folder=$(pwd)
  while [[ $folder != / ]]; do
    if ! runuser -u "$user" -- test -x "$folder"; then
      if command -v setfacl >/dev/null; then setfacl -m "u:$user:x" "$folder"; else chmod o+x "$folder"; fi
      echo "gave $user passage through $folder"
    fi
    folder=$(dirname "$folder")
  done
  if ! runuser -u "$user" -- test -r CMakeLists.txt; then
    if command -v setfacl >/dev/null; then setfacl -R -m "u:$user:rX" .; else chmod -R o+rX .; fi
  fi
  if ! runuser -u "$user" -- test -r CMakeLists.txt -a -w build/asan; then
    echo "the account $user cannot read $(pwd); give it read access to the tree" >&2
    exit 1
  fi
  as_user=(runuser -u "$user" -- env HOME="$home" USER="$user" LOGNAME="$user"
    TMPDIR="$home/tmp" XDG_RUNTIME_DIR="$home/run")
  step "whole suite (ASan + UBSan) as the ordinary account $user"
else
  step "whole suite (ASan + UBSan)"
fi
"${as_user[@]}" ctest --test-dir build/asan -j "$jobs" --output-on-failure --no-tests=error -LE root
if [[ ${#as_user[@]} -gt 0 ]]; then
  step "the cases that need root (ASan + UBSan)"
  ctest --test-dir build/asan -j "$jobs" --output-on-failure --no-tests=error -L root
fi

step "build with ThreadSanitizer"
cmake -S . -B build/tsan "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${lines_only[@]}" \
  -DORVANE_SANITIZE=thread -DORVANE_BENCH=OFF >/dev/null
cmake --build build/tsan -j "$jobs"
step "threaded tests (TSan)"
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
ctest --test-dir build/tsan -j "$jobs" -L threaded --output-on-failure --no-tests=ignore

step "fuzz targets (libFuzzer, ${fuzz_seconds} s each)"
CC=clang CXX=clang++ cmake -S . -B build/fuzz "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${lines_only[@]}" \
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
