#!/usr/bin/env bash
# Makes a Wine prefix whose screen has the given DPI and whose registry has
# Windows' time service, W32Time, as a PC of its own has it: started on
# demand, Parameters\Type NTP and NtpServer time.windows.com. Wine's own
# prefix has no such service. Never started: the service's program is
# Windows' own host, which Wine lacks for it.
# Usage: make-w32time-prefix.sh DPI   (the prefix: HORALINK_WINEPREFIX)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
run_wine() { bash "$here/../wine/run-wine.sh" "$@"; }
bash "$here/make-dpi-prefix.sh" "$1"
# sc returns 1 when the service exists already: look with sc query instead.
# On a loaded machine the prefix's service manager may not answer the first
# time: the steps are tried again, three times in all.
parameters='HKLM\SYSTEM\CurrentControlSet\Services\W32Time\Parameters'
made=0
for attempt in 1 2 3; do
  run_wine sc create W32Time binPath= 'C:\windows\system32\svchost.exe -k LocalService' start= demand \
    >/dev/null 2>&1 || true
  if run_wine reg add "$parameters" /v Type /t REG_SZ /d NTP /f >/dev/null &&
     run_wine reg add "$parameters" /v NtpServer /t REG_SZ /d 'time.windows.com,0x9' /f >/dev/null &&
     run_wine sc query W32Time >/dev/null; then
    made=1
    break
  fi
  echo "W32Time's keys: attempt $attempt failed" >&2
  sleep 2
done
[ "$made" = 1 ] || { echo "the prefix has no W32Time service" >&2; exit 1; }
WINEPREFIX=$HORALINK_WINEPREFIX wineserver -w
