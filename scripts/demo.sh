#!/usr/bin/env bash
# Installs what is missing, builds, and runs the library: it is loaded with
# dlopen, started, shows its version and a few seconds of scheduler
# statistics, and is shut down again.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
cmake -S . -B build/normal -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/normal -j"$(nproc)"

work=$(mktemp -d /tmp/korvalden-demo-XXXXXX)
echo "Working folder: $work"
(cd "$work" && "$OLDPWD/build/normal/tools/demo/korvalden-demo" "$OLDPWD/build/normal/libKorvaldenApi.so")
