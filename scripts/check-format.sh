#!/usr/bin/env bash
# Fails when a tracked C or C++ source differs from the repository's
# .clang-format and names the files; with --fix it formats them instead.
set -euo pipefail
cd "$(dirname "$0")/.."
# The sources: everything but build trees and hidden folders.
sources() {
  find . \( -path './build*' -o -path './.*' \) -prune -o -type f \( -name '*.c' -o -name '*.cpp' -o -name '*.h' \) -print0
}
if [ "${1:-}" = "--fix" ]; then
  sources | xargs -0 -P"$(nproc)" -n 16 clang-format -i
  exit 0
fi
# Each batch's names are collected before they are written, so parallel
# batches do not interleave.
off=$(sources \
  | xargs -0 -P"$(nproc)" -n 16 sh -c \
    'clang-format --dry-run --Werror "$@" 2>&1 | grep -oE "^[^: ]+:[0-9]+:[0-9]+: error" | cut -d: -f1 | sort -u' _ \
  | sed 's#^\./##' | sort -u)
if [ -n "$off" ]; then
  echo "Off the repository's format (scripts/check-format.sh --fix formats them):"
  echo "$off" | sed 's/^/  /'
  exit 1
fi
echo "Every source is in the repository's format."
