#!/usr/bin/env bash
# Makes a Wine prefix whose screen has the given DPI (Wine's LogPixels
# under HKCU\Control Panel\Desktop, which Wine 8 reads at each start).
# Usage: make-dpi-prefix.sh DPI   (the prefix: HORALINK_WINEPREFIX)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
dpi=$1
: "${HORALINK_WINEPREFIX:?the prefix folder}"
bash "$here/../wine/run-wine.sh" --init
bash "$here/../wine/run-wine.sh" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null
WINEPREFIX=$HORALINK_WINEPREFIX wineserver -w
grep -qi '"LogPixels"=dword:0*'"$(printf '%x' "$dpi")" "$HORALINK_WINEPREFIX/user.reg" ||
  { echo "LogPixels was not stored in the prefix" >&2; exit 1; }
