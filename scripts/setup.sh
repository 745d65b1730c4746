#!/usr/bin/env bash
# Installs what a README command needs on Debian 12: "run" for the run
# command (the cross compilers and GoogleTest for the Windows programs and
# the driver that presses their buttons, Wine, Xvfb, the Russian locale, a
# local chronyd), "package" for scripts/package.sh (the cross compilers,
# wixl and zip), "test" for the test command (all of that, clang and the
# rest, and Wine's 32-bit loader where the kernel runs 32-bit programs; one
# line says which kind of machine this is), "bench" for bench/bench_offset.py (the native build and ntpdig, the
# client it is measured against). As root it installs the missing packages;
# otherwise it prints the exact apt-get line and stops.
# Usage: scripts/setup.sh [run|package|test|bench]
set -euo pipefail

purpose=${1:-test}
case "$purpose" in
  run|package|test|bench) ;;
  *) echo "Usage: scripts/setup.sh [run|package|test|bench]" >&2; exit 2 ;;
esac

# The icons are rendered at build time (rsvg-convert, icotool).
packages=(cmake ninja-build g++ chrony librsvg2-bin icoutils)
# The Windows programs: cross compilers; configuring the Windows trees also
# builds GoogleTest from its sources.
cross=(g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix googletest libgtest-dev)
# Running them: Wine with its fonts, a virtual display, screenshots, and the
# Russian locale for the ANSI code page 1251.
wine=(wine wine64 fonts-wine xvfb xauth imagemagick x11-utils procps python3 locales)
installer=(wixl msitools zip unzip python3)
case "$purpose" in
  run) packages+=("${cross[@]}" "${wine[@]}") ;;
  package) packages+=("${cross[@]}" "${installer[@]}") ;;
  # xmllint (libxml2-utils): the group policy template's well-formedness;
  # osslsigncode and openssl: the packages signed with a throwaway
  # certificate and their signatures checked (a release signs with
  # osslsigncode too, when package.sh is given a certificate).
  test) packages+=("${cross[@]}" "${wine[@]}" "${installer[@]}" clang libclang-rt-14-dev libxml2-utils
                   osslsigncode openssl) ;;
  # The native preset builds horalink-sync with the tests, which want
  # GoogleTest and Wine on PATH; ntpdig is the client the bench compares with.
  bench) packages+=(googletest libgtest-dev wine wine64 python3 ntpsec-ntpdig) ;;
esac

# Installs packages with apt-get, as root only. Installing chrony must never
# start its service: a running chronyd would steer this machine's clock. A
# policy-rc.d that exits 101 forbids starting any service during the install.
# One already in place is set aside for the install, since it may allow
# starts, and put back afterwards, even when the install fails. Nothing is
# stopped afterwards: no service was started.
apt_install() {
  local guard=/usr/sbin/policy-rc.d
  local saved_guard=$guard.horalink-saved
  restore_guard() {
    if [ -e "$saved_guard" ]; then
      mv -f "$saved_guard" "$guard"
    else
      rm -f "$guard"
    fi
  }
  # A saved one left by an interrupted run is the original: keep it.
  if [ -e "$guard" ] && [ ! -e "$saved_guard" ]; then
    mv "$guard" "$saved_guard"
  fi
  trap restore_guard EXIT
  printf '#!/bin/sh\nexit 101\n' >"$guard"
  chmod 755 "$guard"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "$@" >/dev/null
  restore_guard
  trap - EXIT
}

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" != 0 ]; then
    echo "Missing packages. Install them with:" >&2
    echo "  sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
  apt_install "${missing[@]}"
fi

# The 32-bit programs' tests need Wine's 32-bit loader (wine32:i386), which
# only a kernel that runs 32-bit Linux programs can start; on one that
# refuses them, installing it would only make /usr/bin/wine pick a loader
# that cannot start. The kernel is asked through the 32-bit C library's
# loader. Only the test command installs it; the run command never does.
if [ "$purpose" = test ]; then
  i386_ready() { dpkg --print-foreign-architectures | grep -qx i386; }
  if [ ! -e /lib/ld-linux.so.2 ]; then
    if [ "$(id -u)" != 0 ]; then
      echo "The 32-bit C library, which tells whether this kernel runs 32-bit programs, is missing. Install it with:" >&2
      echo "  sudo sh -c 'dpkg --add-architecture i386 && apt-get update && apt-get install -y libc6:i386'" >&2
      exit 1
    fi
    i386_ready || dpkg --add-architecture i386
    apt_install libc6:i386
  fi
  if refusal=$(/lib/ld-linux.so.2 --version 2>&1 </dev/null); then
    if ! installed wine32:i386; then
      if [ "$(id -u)" != 0 ]; then
        echo "This kernel runs 32-bit programs, and Wine's 32-bit loader is missing. Install it with:" >&2
        echo "  sudo sh -c 'dpkg --add-architecture i386 && apt-get update && apt-get install -y --no-install-recommends wine32:i386'" >&2
        exit 1
      fi
      i386_ready || dpkg --add-architecture i386
      apt_install wine32:i386
    fi
    echo "32-bit programs: this kernel runs them; Wine's 32-bit loader (wine32:i386) is installed, and the 32-bit tests run."
  else
    refusal=$(head -n1 <<<"$refusal" | sed 's/^.*: //')
    if installed wine32:i386; then
      echo "32-bit programs: this kernel refuses them ($refusal); wine32:i386 is installed but unused, and the 32-bit tests are skipped."
    else
      echo "32-bit programs: this kernel refuses them ($refusal); wine32:i386 is not installed, and the 32-bit tests are skipped."
    fi
  fi
fi

# The Russian locale gives Wine the ANSI code page 1251.
if { [ "$purpose" = run ] || [ "$purpose" = test ]; } && ! locale -a 2>/dev/null | grep -qi '^ru_RU\.utf-\?8$'; then
  if [ "$(id -u)" != 0 ]; then
    echo "The ru_RU.UTF-8 locale is missing. Generate it with:" >&2
    echo "  sudo sh -c \"sed -i 's/^# *ru_RU.UTF-8/ru_RU.UTF-8/' /etc/locale.gen && locale-gen\"" >&2
    exit 1
  fi
  sed -i 's/^# *ru_RU.UTF-8 UTF-8/ru_RU.UTF-8 UTF-8/' /etc/locale.gen
  grep -q '^ru_RU.UTF-8 UTF-8' /etc/locale.gen || echo 'ru_RU.UTF-8 UTF-8' >>/etc/locale.gen
  locale-gen >/dev/null
fi
