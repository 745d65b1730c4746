#!/usr/bin/env bash
# Runs a Windows program under Wine in the build tree's private prefix, with
# the Russian locale (ANSI code page 1251). "--init" creates the prefix.
#
# HORALINK_WINEARCH is the prefix's kind: win64 (the default) or win32. A
# win32 prefix runs everything with Wine's 32-bit loader. In a win64 prefix
# a 32-bit executable (the machine field of its PE header says so) starts
# with the 32-bit loader and everything else, Wine's own tools (reg,
# msiexec, sc, explorer) included, with the 64-bit one.
set -euo pipefail
: "${HORALINK_WINEPREFIX:?the prefix folder}"
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=wine-loaders.sh
source "$here/wine-loaders.sh"
export WINEPREFIX=$HORALINK_WINEPREFIX
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko installer, and no menu entries on the Linux desktop for
# the shortcuts an installer makes.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8
export TZ=${TZ:-Europe/Moscow}

arch=${HORALINK_WINEARCH:-win64}
case "$arch" in
  win64) loader=$wine64_loader ;;
  win32) loader=$wine32_loader ;;
  *) echo "run-wine.sh: HORALINK_WINEARCH is win64 or win32, not $arch" >&2; exit 2 ;;
esac

if [ "${1:-}" = --init ]; then
  [ -x "$loader" ] || { echo "run-wine.sh: Wine's loader $loader is missing" >&2; exit 1; }
  mkdir -p "$WINEPREFIX"
  WINELOADER=$loader WINEARCH=$arch "$loader" wineboot -i >/dev/null 2>&1 || true
  "$wineserver_program" -w
  test -f "$WINEPREFIX/system.reg" || { echo "wine prefix was not created" >&2; exit 1; }
  exit 0
fi

[ $# -ge 1 ] || { echo "usage: run-wine.sh --init | PROGRAM [ARGS...]" >&2; exit 2; }
machine=$(pe_machine "$1")
if [ "$machine" = i386 ]; then
  loader=$wine32_loader
elif [ "$machine" = x86_64 ] && [ "$arch" = win32 ]; then
  echo "run-wine.sh: $1 is a 64-bit program, and this prefix is 32-bit" >&2
  exit 1
fi
[ -x "$loader" ] || { echo "run-wine.sh: Wine's loader $loader is missing, and $1 needs it" >&2; exit 1; }
# A program this one starts takes the loader of its own kind: Wine finds the
# other loader beside this one by the name's "64" suffix.
export WINELOADER=$loader
exec "$loader" "$@"
