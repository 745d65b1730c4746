#!/usr/bin/env bash
# Runs a Windows program under Wine in the build tree's private prefix, with
# the Russian locale (ANSI code page 1251). "--init" creates the prefix.
set -euo pipefail
: "${HORALINK_WINEPREFIX:?the prefix folder}"
export WINEPREFIX=$HORALINK_WINEPREFIX
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko installer, and no menu entries on the Linux desktop for
# the shortcuts an installer makes.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8
export TZ=${TZ:-Europe/Moscow}

if [ "${1:-}" = --init ]; then
  mkdir -p "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1 || true
  wineserver -w
  test -f "$WINEPREFIX/system.reg" || { echo "wine prefix was not created" >&2; exit 1; }
  exit 0
fi
exec wine "$@"
