#!/usr/bin/env bash
# Runs a Windows program under Wine in the build tree's private prefix, with
# the Russian locale (ANSI code page 1251). "--init" creates the prefix.
#
# HORALINK_WINEARCH is the prefix's kind: win64 (the default) or win32. A
# win32 prefix runs everything with Wine's 32-bit loader. In a win64 prefix
# a 32-bit executable (the machine field of its PE header says so) starts
# with the 32-bit loader and everything else, Wine's own tools (reg,
# msiexec, sc, explorer) included, with the 64-bit one.
#
# HORALINK_WINE_TEMPLATE, when set, names a prefix of the same kind that
# "--init" copies (making it first if it is missing) instead of booting a
# new one.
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

# Makes the prefix $1 with wineboot.
# Wine's service manager gives a service's process 10 s to connect to it,
# then fails StartService with 1053 (and an install's StartServices with it:
# msiexec ends with 1627 and rolls the install back). On a loaded machine
# Wine can take that long to start a process; Windows gives 30 s. The
# prefix gives two minutes (ServicesPipeTimeout, which Wine reads as a
# string when its service manager starts).
boot_prefix() {
  mkdir -p "$1"
  WINEPREFIX=$1 WINELOADER=$loader WINEARCH=$arch "$loader" wineboot -i >/dev/null 2>&1 || true
  WINEPREFIX=$1 WINELOADER=$loader "$loader" reg add 'HKLM\System\CurrentControlSet\Control' \
    /v ServicesPipeTimeout /t REG_SZ /d 120000 /f >/dev/null 2>&1 || true
  WINEPREFIX=$1 "$wineserver_program" -w
  test -f "$1/system.reg" || { echo "wine prefix $1 was not created" >&2; return 1; }
  grep -q '"ServicesPipeTimeout"="120000"' "$1/system.reg" ||
    { echo "wine prefix $1 did not keep ServicesPipeTimeout" >&2; return 1; }
}

if [ "${1:-}" = --init ]; then
  [ -x "$loader" ] || { echo "run-wine.sh: Wine's loader $loader is missing" >&2; exit 1; }
  template=${HORALINK_WINE_TEMPLATE:-}
  if [ -z "$template" ] || [ "$template" = "$WINEPREFIX" ]; then
    boot_prefix "$WINEPREFIX"
    exit 0
  fi
  # HORALINK_WINE_TEMPLATE names a prefix of the same kind, made once by
  # whichever test needs one first (the others wait for it) and copied for
  # each test that needs a prefix of its own: a copy takes a second or
  # two where wineboot takes a quarter of a minute.
  [ -f "$WINEPREFIX/system.reg" ] && exit 0
  mkdir -p "$(dirname "$template")"
  (
    flock 9
    if [ ! -f "$template/system.reg" ]; then
      rm -rf "$template.new"
      boot_prefix "$template.new"
      mv "$template.new" "$template"
    fi
  ) 9>"$template.lock"
  rm -rf "$WINEPREFIX" "$WINEPREFIX.copy"
  mkdir -p "$(dirname "$WINEPREFIX")"
  cp -a "$template" "$WINEPREFIX.copy"
  mv "$WINEPREFIX.copy" "$WINEPREFIX"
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
