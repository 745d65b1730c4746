#!/usr/bin/env bash
# The release packages, built here by scripts/package.sh from the win64 and
# win32 trees, and the x64 MSI under Wine in a prefix of its own (installs
# and uninstalls must not disturb the other Wine tests' registry):
#  - the zips hold exactly the two programs and the guide;
#  - the rights the MSI grants in the install folder say what they should;
#  - a bad property value is refused and nothing is installed;
#  - an install with properties lays out the programs, the shortcuts, the
#    entry in Programs and Features and the described Settings.ini, and the
#    installed Configurator synchronises against a local chronyd;
#  - a higher version upgrades in place and keeps Settings.ini, Log.txt and
#    the autostart values;
#  - the uninstall leaves no program file, shortcut, Run value or entry.
# Usage: msi_test.sh SOURCE_DIR WIN64_BUILD_DIR WIN32_BUILD_DIR WORK_DIR
set -euo pipefail
source_dir=$1 win64=$2 win32=$3 work=$4
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work"

failures=0
section_failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# Says ok when the checks since the last call found nothing.
passed() {
  [ "$failures" = "$section_failures" ] && echo "ok: $*"
  section_failures=$failures
}

# --- The packages.
bash "$source_dir/scripts/package.sh" --no-build --build64 "$win64" --build32 "$win32" --out "$work/v1" >/dev/null
bash "$source_dir/scripts/package.sh" --no-build --arch x64 --build64 "$win64" --version 1.0.1 --out "$work/v2" >/dev/null
v1=$work/v1/Horalink-1.0-win64.msi
v2=$work/v2/Horalink-1.0.1-win64.msi

for suffix in win64 win32; do
  zip=$work/v1/Horalink-1.0-$suffix.zip
  tree=$win64; [ "$suffix" = win32 ] && tree=$win32
  listing=$(unzip -Z1 "$zip" | sort | tr '\n' ' ')
  expected="Horalink/ Horalink/Horalink.exe Horalink/HoralinkAgent.exe Horalink/Readme.txt "
  [ "$listing" = "$expected" ] || fail "$suffix zip holds [$listing], expected [$expected]"
  for program in Horalink.exe HoralinkAgent.exe; do
    cmp -s <(unzip -p "$zip" "Horalink/$program") "$tree/bin/$program" || fail "$suffix zip: $program differs from the build"
  done
  guide=$(unzip -p "$zip" Horalink/Readme.txt)
  if [ "$(grep -c $'\r$' <<<"$guide")" != "$(wc -l <<<"$guide")" ]; then
    fail "$suffix zip: the guide's lines do not all end in CR LF"
  elif ! grep -q 'Settings.ini' <<<"$(iconv -f CP1251 -t UTF-8 <<<"$guide")" ||
       ! grep -q 'Удаление' <<<"$(iconv -f CP1251 -t UTF-8 <<<"$guide")"; then
    fail "$suffix zip: the guide is not the Windows-1251 Russian guide"
  fi
done
passed "zips hold exactly the programs and the guide"

# The x86 package installs into the 32-bit Program Files and the x64 one
# into the 64-bit one, with 64-bit components. (Tables are read whole
# first: grep -q on a pipe would end msiinfo early.)
table() { msiinfo export "$1" "$2" | tr -d '\r'; }
grep -q $'^INSTALLDIR\tProgramFilesFolder\t' <<<"$(table "$work/v1/Horalink-1.0-win32.msi" Directory)" ||
  fail "x86 MSI does not install into ProgramFilesFolder"
grep -q $'^INSTALLDIR\tProgramFiles64Folder\t' <<<"$(table "$v1" Directory)" ||
  fail "x64 MSI does not install into ProgramFiles64Folder"
grep -q $'^Configurator\t[^\t]*\tINSTALLDIR\t256\t' <<<"$(table "$v1" Component)" ||
  fail "x64 MSI's components are not 64-bit"
# The entry in Programs and Features takes its icon from the Configurator.
grep -q $'^ARPPRODUCTICON\tHoralink.exe$' <<<"$(table "$v1" Property)" &&
  grep -q 'Icon.Horalink.exe' <<<"$(msiinfo streams "$v1")" ||
  fail "x64 MSI has no icon for Programs and Features"

# --- The rights, read from the package: Wine does not enforce them.
table "$v1" MsiLockPermissionsEx >"$work/locks.txt"
python3 "$here/check_sddl.py" "$work/locks.txt" || fail "the MSI's rights in the install folder"
passed "MSIs: install folders, 64-bit components, icon, rights in the install folder"

# --- Under Wine, in a prefix of this test's own.
export HORALINK_WINEPREFIX=$work/wineprefix
runner=$source_dir/tests/wine/run-wine.sh
bash "$runner" --init
export WINEPREFIX=$HORALINK_WINEPREFIX
drive_c=$WINEPREFIX/drive_c
install_dir=$drive_c/Program\ Files/Horalink
run_key='Software\Microsoft\Windows\CurrentVersion\Run'
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'

windows_path() { printf 'Z:%s' "${1//\//\\}"; }
# msiexec with its exit code; waits until the install has really finished.
msiexec() {
  local status=0
  bash "$runner" msiexec "$@" >/dev/null 2>&1 || status=$?
  wineserver -w
  return "$status"
}
reg() { bash "$runner" reg "$@" 2>/dev/null | tr -d '\r' | iconv -f CP866 -t UTF-8; }
run_value() { reg query "$1\\$run_key" /v "Horalink 1.0" | grep -c 'Horalink 1.0' || true; }
entries() { reg query "$uninstall_key" /s | grep -E '^ +(DisplayName|DisplayVersion|Publisher) ' | sed 's/^ *//; s/  */ /g'; }
shortcuts() { find "$drive_c" -iname 'Horalink*.lnk' -printf '%f\n' | sort | tr '\n' ' '; }

# A bad value: refused before anything is installed.
for bad in PORT=0 PORT=65536 INTERVAL=abc TIMEOUT=12x SYNCMETHOD=5 SYNCHOURS=24 SYNCMINUTES=60 SHOWTRAYICON=2; do
  status=0
  msiexec /i "$(windows_path "$v1")" /qn "$bad" || status=$?
  if [ "$status" = 0 ]; then
    fail "msiexec accepted $bad"
  elif [ -e "$install_dir" ] || [ -n "$(entries)" ]; then
    fail "msiexec refused $bad but installed something"
  fi
done
passed "bad property values are refused, nothing installed"

# A local time server for the installed Configurator.
chronyd_dir=$work/chronyd
port=$(python3 -c 'import socket; s=socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
trap 'bash "$source_dir/tests/peer/chronyd-local.sh" stop "$chronyd_dir" || true' EXIT
bash "$source_dir/tests/peer/chronyd-local.sh" start "$chronyd_dir" "$port"

# Install with every property.
msiexec /i "$(windows_path "$v1")" /qn SERVER=127.0.0.1 PORT="$port" TIMEOUT=2000 SYNCMETHOD=1 INTERVAL=3600 \
  SYNCHOURS=5 SYNCMINUTES=30 SHOWTRAYICON=0 || fail "msiexec /i with properties exited with $?"
for program in Horalink.exe HoralinkAgent.exe; do
  cmp -s "$install_dir/$program" "$win64/bin/$program" || fail "$program is not installed in Program Files\\Horalink"
done
expected_settings=$(printf '[Settings]\r\nLastServer=127.0.0.1\r\nLastPort=%s\r\nLastTimeOut=2000\r\nSyncMethod=1\r\nMinutesTimerInterval=3600\r\nSyncHours=5\r\nSyncMinutes=30\r\nShowTrayIcon=0\r\nLockPort=0\r\n' "$port" | od -c)
[ "$(od -c <"$install_dir/Settings.ini")" = "$expected_settings" ] || {
  fail "Settings.ini after the install:"; od -c "$install_dir/Settings.ini" | sed 's/^/  /'; }
[ "$(shortcuts)" = "Horalink Agent.lnk Horalink.lnk " ] || fail "Start menu shortcuts: [$(shortcuts)]"
entry=$(entries)
for line in "DisplayName REG_SZ Horalink" "DisplayVersion REG_SZ 1.0.0" \
            "Publisher REG_SZ $(sed -n 's/^HORALINK_MAKER_COMPANY:[A-Z]*=//p' "$win64/CMakeCache.txt")"; do
  grep -qxF "$line" <<<"$entry" || fail "Programs and Features lacks \"$line\": [$entry]"
done
passed "install with properties: programs, shortcuts, entry, Settings.ini"

# The installed Configurator, started from there, synchronises against chronyd.
result=$work/sync-result.txt
status=0
bash "$source_dir/tests/e2e/run-e2e.sh" --artifacts "$work/screenshots" -- \
  "$win64/bin/configurator_sync_now.exe" 'C:\Program Files\Horalink\Horalink.exe' "$(windows_path "$result")" || status=$?
echo "installed Configurator's status bar: $(cat "$result" 2>/dev/null)"
[ "$status" = 0 ] || fail "the installed Configurator did not synchronise against chronyd on port $port"
passed "the installed Configurator synchronises against chronyd"

# The state a user leaves: settings the Configurator wrote, a log, and the
# autostart values under both Run keys. A higher version keeps all of it.
cp "$install_dir/Settings.ini" "$work/settings-before-upgrade"
printf 'a line of the log\r\n' >"$install_dir/Log.txt"
for root in HKLM HKCU; do
  reg add "$root\\$run_key" /v "Horalink 1.0" /d '"C:\Program Files\Horalink\HoralinkAgent.exe"' /f >/dev/null
done
msiexec /i "$(windows_path "$v2")" /qn || fail "msiexec /i of the higher version exited with $?"
entry=$(entries)
[ "$(grep -c '^DisplayVersion ' <<<"$entry")" = 1 ] && grep -qxF "DisplayVersion REG_SZ 1.0.1" <<<"$entry" ||
  fail "after the upgrade Programs and Features lists [$entry], expected 1.0.1 alone"
cmp -s "$install_dir/Settings.ini" "$work/settings-before-upgrade" || fail "the upgrade changed Settings.ini"
[ -f "$install_dir/Log.txt" ] || fail "the upgrade removed Log.txt"
[ "$(run_value HKLM)$(run_value HKCU)" = 11 ] || fail "the upgrade removed an autostart value"
[ -f "$install_dir/Horalink.exe" ] && [ "$(shortcuts)" = "Horalink Agent.lnk Horalink.lnk " ] ||
  fail "after the upgrade the programs or shortcuts are missing"
passed "upgrade to 1.0.1 keeps Settings.ini, Log.txt and the autostart values"

# The uninstall leaves nothing behind.
msiexec /x "$(windows_path "$v2")" /qn || fail "msiexec /x exited with $?"
[ -e "$install_dir" ] && fail "Program Files\\Horalink is still there: $(ls -A "$install_dir" | tr '\n' ' ')"
[ -z "$(shortcuts)" ] || fail "shortcuts left: $(shortcuts)"
[ "$(run_value HKLM)$(run_value HKCU)" = 00 ] || fail "an autostart value is left"
[ -z "$(entries)" ] || fail "Programs and Features still lists: $(entries)"
passed "uninstall leaves no file, shortcut, Run value or entry"

exit "$failures"
