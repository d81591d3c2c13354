#!/usr/bin/env bash
# Installs what is missing, checks that every source is in the repository's
# format, builds the normal and the sanitizer build, and runs every test in
# both; a third build with ThreadSanitizer builds and runs only the tests
# that start threads (the windows' tests stay out).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh

jobs=$(nproc)
# Line tables only (-g1): enough for the sanitizers' and a crash's stack
# traces with file and line, and a fraction of full debug information to
# write and link. The three builds are configured side by side (each
# configure runs on one processor), then built one after the other.
cmake -S . -B build/normal -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" >/dev/null &
normal=$!
cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG="-g1" -DCMAKE_CXX_FLAGS_DEBUG="-g1" \
  -DKORVALDEN_SANITIZE=ON -DKORVALDEN_BENCH=OFF >/dev/null &
sanitize=$!
# -O1 keeps the sanitizer's runs quick and builds faster than -O2.
cmake -S . -B build/tsan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
  -DKORVALDEN_SANITIZE_THREAD=ON -DKORVALDEN_BENCH=OFF >/dev/null &
tsan=$!
wait $normal
wait $sanitize
wait $tsan
cmake --build build/normal -j"$jobs"
cmake --build build/sanitize -j"$jobs"
tsan_tests=(platform_tests api_tests api_entry_tests api_export_tests calls_tests calls_library_tests
  audio_tests audio_library_tests link_tests link_library_tests link_export_tests
  om_tests om_library_tests om_pages_library_tests)
cmake --build build/tsan -j"$jobs" --target "${tsan_tests[@]}"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
echo "== format"
./scripts/check-format.sh || status=1
echo "== tests (normal build)"
ctest --test-dir build/normal -j"$jobs" --output-on-failure || status=1
echo "== tests (AddressSanitizer + UndefinedBehaviorSanitizer build)"
ctest --test-dir build/sanitize -j"$jobs" --output-on-failure || status=1
echo "== tests that start threads (ThreadSanitizer build)"
# The targets not built there stand as placeholder tests of their own. The
# hundred start-up cycles stay out: the sanitizer's bookkeeping of every
# thread made and ended takes minutes there, and one cycle is in the others.
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  ctest --test-dir build/tsan -j"$jobs" --output-on-failure -E '_NOT_BUILT$|^LibraryTest\.HundredCycles' || status=1
exit $status
