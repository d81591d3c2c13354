#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need, only
# those that are missing, without questions.
set -euo pipefail

packages=(
  build-essential cmake pkg-config binutils lld
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libssl-dev libsqlite3-dev sqlite3 libinih-dev libasound2-dev
  libwxgtk3.2-dev libglib2.0-dev libx11-dev xvfb xauth clang-format
  systemd # systemd-analyze, which checks the unit velquist --install writes
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
