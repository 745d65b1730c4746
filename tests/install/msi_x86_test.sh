#!/usr/bin/env bash
# The x86 MSI under Wine, as it is used on 64-bit Windows (a win64 prefix of
# this test's own, the 32-bit programs run by Wine's 32-bit loader beside the
# 64-bit msiexec, services and reg):
#  - the programs land in "Program Files (x86)\Horalink", nothing in
#    "Program Files\Horalink";
#  - the machine's key (InstallFolder, AllowedServers) is in the 32-bit
#    registry view (HKLM\SOFTWARE\WOW6432Node\Horalink, what `reg /reg:32`
#    shows), where the 32-bit programs read it, and not in the 64-bit one;
#  - the 32-bit time service is registered for the (x86) folder and runs;
#    the installed 32-bit Configurator synchronises through it against an
#    allowed chronyd, and is refused a server as good that is not on the
#    list of the 32-bit view;
#  - the uninstall removes the folder, the service and the key.
# A 32-bit Windows (a win32 prefix) has one view and one "Program Files";
# the x64 package's test covers the paths the two packages share.
# Usage: msi_x86_test.sh SOURCE_DIR WIN32_BUILD_DIR WORK_DIR
set -euo pipefail
source_dir=$1 win32=$2 work=$3
rm -rf "$work"
mkdir -p "$work"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# shellcheck source=/dev/null
source "$win32/product.sh"
bash "$source_dir/scripts/package.sh" --no-build --arch x86 --build32 "$win32" --out "$work/dist" >/dev/null
msi=$work/dist/$product_name-$product_version-win32.msi
[ -f "$msi" ] || { echo "FAIL: package.sh made no $msi"; exit 1; }

export HORALINK_WINEPREFIX=$work/wineprefix
runner=$source_dir/tests/wine/run-wine.sh
bash "$runner" --init
export WINEPREFIX=$HORALINK_WINEPREFIX
drive_c=$WINEPREFIX/drive_c
install_dir="$drive_c/Program Files (x86)/Horalink"
data_dir=$drive_c/ProgramData/Horalink
machine_key='HKLM\SOFTWARE\Horalink'
service_key='HKLM\System\CurrentControlSet\Services\HoralinkTimeService'

windows_path() { printf 'Z:%s' "${1//\//\\}"; }
msiexec() {
  local status=0
  bash "$runner" msiexec "$@" >/dev/null 2>&1 || status=$?
  wineserver -w
  return "$status"
}
# Wine's reg (the 64-bit one, which names the view it reads) prints through
# the console's OEM code page.
reg() { bash "$runner" reg "$@" 2>/dev/null | tr -d '\r' | iconv -f CP866 -t UTF-8; }
value() { reg query "$1" /v "$2" "${@:3}" | sed -n "s/^ *$2 *REG_[A-Z_]* *//p" | sed 's/^"\(.*\)"$/\1/'; }
service_state() { bash "$runner" sc query HoralinkTimeService 2>/dev/null | tr -d '\r' | sed -n 's/^ *STATE *: *\([0-9]\).*/\1/p'; }
service_runs() {
  local deadline=$((SECONDS + 20))
  until [ "$(service_state)" = 4 ]; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.5
  done
}

free_port() {
  python3 -c 'import socket, sys; s=socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind((sys.argv[1], 0)); print(s.getsockname()[1])' "$1"
}
port=$(free_port 127.0.0.1)
other_port=$(free_port 127.0.0.2)
cleanup() {
  bash "$source_dir/tests/peer/chronyd-local.sh" stop "$work/chronyd" || true
  bash "$source_dir/tests/peer/chronyd-local.sh" stop "$work/chronyd-not-allowed" || true
  WINEPREFIX=$work/wineprefix wineserver -k 2>/dev/null || true
}
trap cleanup EXIT
bash "$source_dir/tests/peer/chronyd-local.sh" start "$work/chronyd" "$port"
bash "$source_dir/tests/peer/chronyd-local.sh" start "$work/chronyd-not-allowed" "$other_port" 127.0.0.2

msiexec /i "$(windows_path "$msi")" /qn SERVER=ntp.example ALLOWEDSERVERS="127.0.0.1:$port" PORT="$port" ||
  fail "msiexec /i of the x86 package exited with $?"
for program in Horalink.exe HoralinkAgent.exe HoralinkService.exe; do
  cmp -s "$install_dir/$program" "$win32/bin/$program" || fail "$program is not installed in Program Files (x86)\\Horalink"
done
[ -e "$drive_c/Program Files/Horalink" ] && fail "the x86 package made Program Files\\Horalink"
folder32=$(value "$machine_key" InstallFolder /reg:32)
[ "$folder32" = 'C:\Program Files (x86)\Horalink\' ] || fail "InstallFolder in the 32-bit view is [$folder32]"
allowed32=$(value "$machine_key" AllowedServers /reg:32)
[ "$allowed32" = "ntp.example:$port;127.0.0.1:$port" ] || fail "AllowedServers in the 32-bit view is [$allowed32]"
if bash "$runner" reg query "$machine_key" /reg:64 >/dev/null 2>&1; then
  fail "the x86 package wrote the 64-bit view's $machine_key: $(reg query "$machine_key" /reg:64 | tr '\n' ' ')"
fi
echo "installed: Program Files (x86)\\Horalink, InstallFolder [$folder32] and AllowedServers [$allowed32] in the 32-bit view"

service_runs || fail "the 32-bit time service is not RUNNING after the install (state '$(service_state)')"
image_path=$(value "$service_key" ImagePath)
[ "$image_path" = 'C:\Program Files (x86)\Horalink\HoralinkService.exe' ] || fail "the service's ImagePath is [$image_path]"

# The chronyd servers are on loopback, which the service refuses unless the
# machine allows local servers (in the view the service reads).
reg add "$machine_key" /v AllowLocalServers /t REG_DWORD /d 1 /f /reg:32 >/dev/null
sync_now() {
  local server=$1 server_port=$2 result=$work/sync-result.txt status=0
  printf '[Settings]\r\nLastServer=%s\r\nLastPort=%s\r\nLastTimeOut=2000\r\nLockPort=0\r\n' "$server" "$server_port" \
    >"$data_dir/Settings.ini"
  rm -f "$result"
  bash "$source_dir/tests/e2e/run-e2e.sh" --artifacts "$work/screenshots-$server" -- "$win32/bin/configurator_sync_now.exe" \
    'C:\Program Files (x86)\Horalink\Horalink.exe' "$(windows_path "$result")" >"$work/sync-$server.log" 2>&1 || status=$?
  echo "$status $(cat "$result" 2>/dev/null)"
}
outcome=$(sync_now 127.0.0.1 "$port")
echo "installed 32-bit Configurator, allowed 127.0.0.1: $outcome"
[[ "$outcome" == "0 Время успешно синхронизировано"* ]] || {
  fail "the installed 32-bit Configurator did not synchronise through the service"; sed 's/^/  /' "$work/sync-127.0.0.1.log"; }
outcome=$(sync_now 127.0.0.2 "$other_port")
echo "installed 32-bit Configurator, 127.0.0.2 not on the list: $outcome"
[[ "$outcome" != "0 "* && "$outcome" == *"Время не синхронизировано"* ]] ||
  fail "the installed 32-bit Configurator synchronised with a server not on the 32-bit view's list"

reg delete "$machine_key" /v AllowLocalServers /f /reg:32 >/dev/null
msiexec /x "$(windows_path "$msi")" /qn || fail "msiexec /x of the x86 package exited with $?"
[ -e "$install_dir" ] && fail "Program Files (x86)\\Horalink is still there: $(ls -A "$install_dir" | tr '\n' ' ')"
[ -z "$(service_state)" ] || fail "the time service is still registered"
bash "$runner" reg query "$machine_key" /reg:32 >/dev/null 2>&1 && fail "$machine_key is still in the 32-bit view"

[ "$failures" = 0 ] && echo "x86 package: passed"
exit "$failures"
