# Sourced by the install.msi_* tests: their arguments, how they report, the
# packages install.msi_packages built, and (wine_prefix) a Wine prefix of
# the test's own with the helpers that read what an install left in it.
# Usage of a test: TEST.sh SOURCE_DIR WIN64_BUILD_DIR WIN32_BUILD_DIR PACKAGES_DIR WORK_DIR
# shellcheck shell=bash disable=SC2034
set -euo pipefail
source_dir=$1 win64=$2 win32=$3 packages=$4 work=$5
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
rm -rf "$work"
mkdir -p "$work"

failures=0
section_failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# Says ok when the checks since the last call found nothing.
# Each line starts with the seconds the section took, so the slow ones show.
section_started=$SECONDS
passed() {
  [ "$failures" = "$section_failures" ] && echo "ok ($((SECONDS - section_started)) s): $*"
  section_failures=$failures
  section_started=$SECONDS
}

# The event sources and log the MSI registers, under HKEY_LOCAL_MACHINE:
# the Agent's source in the Application log, the time service's own log and
# its source in it.
event_source_key='SYSTEM\CurrentControlSet\Services\EventLog\Application\Horalink'
service_log_key='SYSTEM\CurrentControlSet\Services\EventLog\Horalink Time Service'
service_source_key="$service_log_key\\HoralinkTimeService"
service_log_sddl='O:BAG:SYD:(A;;0x7;;;SY)(A;;0x7;;;BA)(A;;0x3;;;LS)(A;;0x1;;;IU)'

# The packages (msi_packages.sh, the fixtures msi_packages and
# msi_packages_higher): the project's version (X.Y, whose MSI is
# X.Y.0) for x64 and x86, four higher x64 ones to upgrade to, X.Y.1 to
# X.Y.4, and the previous package, which kept Settings.ini and Log.txt in
# the install folder.
# shellcheck source=/dev/null
source "$win64/product.sh"
version=$product_version
v1=$packages/v1/Horalink-$version-win64.msi
v1_x86=$packages/v1/Horalink-$version-win32.msi
v2=$packages/$version.1/Horalink-$version.1-win64.msi
v3=$packages/$version.2/Horalink-$version.2-win64.msi
v4=$packages/$version.3/Horalink-$version.3-win64.msi
v5=$packages/$version.4/Horalink-$version.4-win64.msi
previous=$packages/previous/Horalink-$version.0-win64-previous.msi

# The x86 package installs into the 32-bit Program Files and the x64 one
# into the 64-bit one, with 64-bit components. (Tables are read whole
# first: grep -q on a pipe would end msiinfo early.)
table() { msiinfo export "$1" "$2" | tr -d '\r'; }

# --- Under Wine, in a prefix of the test's own (a copy of the template
# prefix): installs and uninstalls must not disturb the other Wine tests'
# registry.
runner=$source_dir/tests/wine/run-wine.sh
export HORALINK_WINEPREFIX=$work/wineprefix
export WINEPREFIX=$HORALINK_WINEPREFIX
drive_c=$WINEPREFIX/drive_c
install_dir=$drive_c/Program\ Files/Horalink
data_dir=$drive_c/ProgramData/Horalink
# What a test adds to the end of its run (its servers, its X server).
cleanup_more() { :; }
cleanup() {
  cleanup_more
  # The prefix's own wineserver, which a test may keep running (wineserver -p).
  WINEPREFIX=$work/wineprefix wineserver -k 2>/dev/null || true
}
# Makes the prefix (run-wine.sh gives its services two minutes to start);
# the test ends its wineserver when it exits.
wine_prefix() {
  bash "$runner" --init
  trap cleanup EXIT
}
run_key='Software\Microsoft\Windows\CurrentVersion\Run'
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'

windows_path() { printf 'Z:%s' "${1//\//\\}"; }
# Keeps the prefix's wineserver running from here to the test's end: no
# program of the test then meets a wineserver that lingers after its last
# client and shuts down as the program connects (the program dies with
# "recvmsg: Connection reset by peer"), and no msiexec waits seconds for it
# to go. The services keep running: nothing restarts them.
wineserver_kept=0
keep_wineserver() {
  wineserver -w
  wineserver -p
  wineserver_kept=1
}
# msiexec with its exit code; waits until the install has really finished
# (its wineserver gone with every process it started), unless the test
# keeps its wineserver.
msiexec() {
  local status=0
  bash "$runner" msiexec "$@" >/dev/null 2>&1 || status=$?
  [ "$wineserver_kept" = 1 ] || wineserver -w
  return "$status"
}
reg() { bash "$runner" reg "$@" 2>/dev/null | tr -d '\r' | iconv -f CP866 -t UTF-8; }
run_value() { reg query "$1\\$run_key" /v "$autostart_value" | grep -c "$autostart_value" || true; }
# The autostart value's data under root $1; nothing when there is none.
run_data() { reg query "$1\\$run_key" /v "$autostart_value" | sed -n "s/^ *$autostart_value *REG_SZ *//p"; }
w32time_key='HKLM\SYSTEM\CurrentControlSet\Services\W32Time\Parameters'
# W32Time's Type, and the value the package records it in; "-" when absent.
w32time_type() { local v; v=$(reg query "$w32time_key" /v Type | sed -n 's/^ *Type *REG_SZ *//p'); echo "${v:--}"; }
w32time_record() {
  local v; v=$(reg query 'HKLM\SOFTWARE\Horalink' /v W32TimePreviousType | sed -n 's/^ *W32TimePreviousType *REG_SZ *//p'); echo "${v:--}"
}
entries() { reg query "$uninstall_key" /s | grep -E '^ +(DisplayName|DisplayVersion|Publisher) ' | sed 's/^ *//; s/  */ /g'; }
shortcuts() { find "$drive_c" -iname 'Horalink*.lnk' -printf '%f\n' | sort | tr '\n' ' '; }
service_key='HKLM\System\CurrentControlSet\Services\HoralinkTimeService'
# A value of the service's key, as reg prints it; a path's quotes dropped.
service_value() { reg query "$service_key" /v "$1" | sed -n "s/^ *$1 *REG_[A-Z_]* *//p" | sed 's/^"\(.*\)"$/\1/'; }
# The service's state number (4 running, 1 stopped); nothing when it is not installed.
service_state() { bash "$runner" sc query HoralinkTimeService 2>/dev/null | tr -d '\r' | sed -n 's/^ *STATE *: *\([0-9]\).*/\1/p'; }
# Waits up to 20 s for the service to run (Wine starts an automatic service
# when the prefix's wineserver starts).
service_runs() {
  local deadline=$((SECONDS + 20))
  until [ "$(service_state)" = 4 ]; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.5
  done
}
# The Linux process ids of this prefix's processes of the installed
# program $1 (a file name such as HoralinkAgent.exe).
installed_pids() {
  local pid
  for pid in $(pgrep -f "${1//./[.]}" || true); do
    tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" &&
      [[ "$(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)" == 'C:\'* ]] && echo "$pid"
  done
  return 0
}
# The event source's values, each as name|type|data.
event_source() {
  reg query "HKLM\\$event_source_key" | sed -n 's/^ *\([A-Za-z]*\) *\(REG_[A-Z_]*\) *\(.*\)$/\1|\2|\3/p' | sort | tr '\n' ' '
}
allowed_servers() { reg query 'HKLM\SOFTWARE\Horalink' /v AllowedServers | sed -n 's/^ *AllowedServers *REG_SZ *//p'; }
install_folder() { reg query 'HKLM\SOFTWARE\Horalink' /v InstallFolder | sed -n 's/^ *InstallFolder *REG_SZ *//p'; }
# The service's event log's and source's values, each as name|type|data.
service_log() {
  { reg query "HKLM\\$service_log_key" | sed -n 's/^ *\([A-Za-z]*\) *\(REG_[A-Z_]*\) *\(.*\)$/log|\1|\2|\3/p'
    reg query "HKLM\\$service_source_key" | sed -n 's/^ *\([A-Za-z]*\) *\(REG_[A-Z_]*\) *\(.*\)$/source|\1|\2|\3/p'; } |
    sort | tr '\n' ' '
}
policy_key_exists() { bash "$runner" reg query 'HKLM\SOFTWARE\Horalink' >/dev/null 2>&1; }

free_port() {
  python3 -c 'import socket, sys; s=socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind((sys.argv[1], 0)); print(s.getsockname()[1])' "$1"
}
# The install with every property, of version $1 (install.msi_service checks
# what it leaves; install.msi_upgrade starts from it). SERVER goes on the
# list with PORT ($port), as PORT is not 123 (an entry without a port allows
# port 123 only), before ALLOWEDSERVERS, which names the local chronyd on
# that port.
install_with_properties() {
  msiexec /i "$(windows_path "$1")" /qn SERVER=ntp.example ALLOWEDSERVERS="127.0.0.1:$port;time.example" PORT="$port" TIMEOUT=2000 \
    SYNCMETHOD=1 INTERVAL=3600 SYNCHOURS=5 SYNCMINUTES=30 SHOWTRAYICON=0
}
