#!/usr/bin/env bash
# Installs what the build, the programs and the tests need on Debian 12.
# As root it installs the missing packages; otherwise it prints the exact
# apt-get line and stops. Usage: scripts/setup.sh [run|test]
set -euo pipefail

purpose=${1:-test}

packages=(
  cmake ninja-build g++ googletest libgtest-dev python3
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix
  chrony locales librsvg2-bin icoutils
)
if [ "$purpose" = test ]; then
  packages+=(
    wine wine64 clang libclang-rt-14-dev
    xvfb xauth imagemagick x11-utils procps fonts-wine
  )
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" != 0 ]; then
    echo "Missing packages. Install them with:" >&2
    echo "  sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
  # Installing chrony must never start its service: a running chronyd would
  # steer this machine's clock. policy-rc.d with exit 101 forbids starting
  # any service during the install.
  guard=/usr/sbin/policy-rc.d
  guard_added=0
  if [ ! -e "$guard" ]; then
    printf '#!/bin/sh\nexit 101\n' >"$guard"
    chmod 755 "$guard"
    guard_added=1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  [ "$guard_added" = 1 ] && rm -f "$guard"
  # In case a service manager started it anyway.
  pkill -x chronyd 2>/dev/null || true
fi

# The Russian locale gives Wine the ANSI code page 1251.
if ! locale -a 2>/dev/null | grep -qi '^ru_RU\.utf-\?8$'; then
  if [ "$(id -u)" != 0 ]; then
    echo "The ru_RU.UTF-8 locale is missing. Generate it with:" >&2
    echo "  sudo sh -c \"sed -i 's/^# *ru_RU.UTF-8/ru_RU.UTF-8/' /etc/locale.gen && locale-gen\"" >&2
    exit 1
  fi
  sed -i 's/^# *ru_RU.UTF-8 UTF-8/ru_RU.UTF-8 UTF-8/' /etc/locale.gen
  grep -q '^ru_RU.UTF-8 UTF-8' /etc/locale.gen || echo 'ru_RU.UTF-8 UTF-8' >>/etc/locale.gen
  locale-gen >/dev/null
fi
