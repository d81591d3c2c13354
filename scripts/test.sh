#!/usr/bin/env bash
# Installs what is missing, checks that every source is in the repository's
# format, builds the normal and the sanitizer build, and runs every test in
# both.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh

jobs=$(nproc)
cmake -S . -B build/normal -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/normal -j"$jobs"
cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=Debug -DKORVALDEN_SANITIZE=ON -DKORVALDEN_BENCH=OFF >/dev/null
cmake --build build/sanitize -j"$jobs"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
echo "== format"
./scripts/check-format.sh || status=1
echo "== tests (normal build)"
ctest --test-dir build/normal -j"$jobs" --output-on-failure || status=1
echo "== tests (AddressSanitizer + UndefinedBehaviorSanitizer build)"
ctest --test-dir build/sanitize -j"$jobs" --output-on-failure || status=1
exit $status
