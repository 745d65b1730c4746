#!/usr/bin/env bash
# The x64 MSI installed with every property, under Wine in a prefix of the
# test's own (install.msi_service), and what runs from it:
#  - the install lays out the programs, the shortcuts, the entry in Programs
#    and Features, the described Settings.ini in ProgramData and nothing in
#    the install folder to write, records the install folder, registers the
#    Agent's autostart for all users (SYNCMETHOD=1), leaves Windows Time
#    alone, registers and starts the time service, registers the event
#    sources and writes the allowed servers;
#  - the installed Configurator synchronises against a local chronyd, and
#    through the service: a server as good that is not on the list is
#    refused;
#  - the installed Agent (local servers allowed by AllowLocalServers), started
#    normally or as a process that cannot enable the privilege to set the
#    clock, goes through the service: success against an allowed chronyd,
#    failure against one not on the list; the service stays up through bad
#    requests on its pipe.
# The prefix's wineserver is kept running from the install on
# (keep_wineserver), so that "the service stayed up" means the same service
# process.
# Usage: msi_service_test.sh SOURCE_DIR WIN64_BUILD_DIR WIN32_BUILD_DIR PACKAGES_DIR WORK_DIR
# shellcheck source-path=SCRIPTDIR source=msi_lib.sh
source "$(dirname "$0")/msi_lib.sh"
wine_prefix

# Local time servers: 127.0.0.1, the server the install allows, and
# 127.0.0.2, a server as good that is not on the list.
chronyd_dir=$work/chronyd
other_chronyd_dir=$work/chronyd-not-allowed
port=$(free_port 127.0.0.1)
other_port=$(free_port 127.0.0.2)
cleanup_more() {
  bash "$source_dir/tests/peer/chronyd-local.sh" stop "$chronyd_dir" || true
  bash "$source_dir/tests/peer/chronyd-local.sh" stop "$other_chronyd_dir" || true
}
bash "$source_dir/tests/peer/chronyd-local.sh" start "$chronyd_dir" "$port"
bash "$source_dir/tests/peer/chronyd-local.sh" start "$other_chronyd_dir" "$other_port" 127.0.0.2

# Install with every property.
install_with_properties "$v1" || fail "msiexec /i with properties exited with $?"
keep_wineserver
for program in Horalink.exe HoralinkAgent.exe HoralinkService.exe; do
  cmp -s "$install_dir/$program" "$win64/bin/$program" || fail "$program is not installed in Program Files\\Horalink"
done
expected_settings=$(printf '[Settings]\r\nLastServer=ntp.example\r\nLastPort=%s\r\nLastTimeOut=2000\r\nMinutesTimerInterval=3600\r\nSyncHours=5\r\nSyncMinutes=30\r\nShowTrayIcon=0\r\nSyncMethod=1\r\nLockPort=0\r\n' "$port" | od -c)
[ "$(od -c <"$data_dir/Settings.ini" 2>/dev/null)" = "$expected_settings" ] || {
  fail "ProgramData\\Horalink\\Settings.ini after the install:"; od -c "$data_dir/Settings.ini" | sed 's/^/  /'; }
left=$(ls -A "$install_dir" | sort | tr '\n' ' ')
[ "$left" = "Horalink.exe HoralinkAgent.exe HoralinkService.exe " ] || fail "the install folder holds [$left], expected the programs alone"
[ "$(install_folder)" = 'C:\Program Files\Horalink\' ] || fail "InstallFolder is [$(install_folder)]"
[ "$(shortcuts)" = "Horalink Agent.lnk Horalink.lnk " ] || fail "Start menu shortcuts: [$(shortcuts)]"
entry=$(entries)
for line in "DisplayName REG_SZ Horalink" "DisplayVersion REG_SZ $version.0" \
            "Publisher REG_SZ $(sed -n 's/^HORALINK_MAKER_COMPANY:[A-Z]*=//p' "$win64/CMakeCache.txt")"; do
  grep -qxF "$line" <<<"$entry" || fail "Programs and Features lacks \"$line\": [$entry]"
done
# SYNCMETHOD=1: the Agent starts at every user's logon, as the Configurator's
# "for all users" registers it; W32TIME not given leaves Windows Time alone
# (this prefix has no W32Time Parameters key, and none is made).
[ "$(run_data HKLM)" = '"C:\Program Files\Horalink\HoralinkAgent.exe"' ] ||
  fail "after SYNCMETHOD=1 the machine's autostart value is [$(run_data HKLM)]"
[ "$(run_value HKCU)" = 0 ] || fail "the install wrote an autostart value for the installing user alone"
[ "$(w32time_type)" = - ] || fail "an install without W32TIME set W32Time's Type to [$(w32time_type)]"
passed "install with properties: programs alone in the install folder, shortcuts, entry, Settings.ini in ProgramData, InstallFolder, the Agent's autostart for all users, Windows Time untouched"

# The time service: registered for the install folder's executable, as
# LocalService, automatic, and running; the list of allowed servers from
# SERVER and ALLOWEDSERVERS.
service_runs || fail "the time service is not RUNNING after the install (state '$(service_state)')"
[ "$(service_value ImagePath)" = 'C:\Program Files\Horalink\HoralinkService.exe' ] ||
  fail "the service's ImagePath is [$(service_value ImagePath)]"
[ "$(service_value ObjectName)" = 'NT AUTHORITY\LocalService' ] || fail "the service's ObjectName is [$(service_value ObjectName)]"
[ "$(service_value Start)" = 0x2 ] || fail "the service's Start is [$(service_value Start)], expected 0x2 (automatic)"
[ "$(allowed_servers)" = "ntp.example:$port;127.0.0.1:$port;time.example" ] || fail "AllowedServers after the install is [$(allowed_servers)]"
[ "$(event_source)" = 'EventMessageFile|REG_EXPAND_SZ|C:\Program Files\Horalink\HoralinkService.exe TypesSupported|REG_DWORD|0x7 ' ] ||
  fail "the event source after the install is [$(event_source)]"
expected_log="log|CustomSD|REG_SZ|$service_log_sddl log|File|REG_EXPAND_SZ|%SystemRoot%\\System32\\Winevt\\Logs\\Horalink Time Service.evtx "
expected_log+='source|EventMessageFile|REG_EXPAND_SZ|C:\Program Files\Horalink\HoralinkService.exe source|TypesSupported|REG_DWORD|0x7 '
[ "$(service_log)" = "$expected_log" ] || fail "the service's event log after the install is [$(service_log)], expected [$expected_log]"
passed "install: the time service registered and running, the event sources and the service's log registered, the allowed servers written"

# The chronyd servers of this test are on loopback addresses, which the
# service refuses unless the machine allows local servers.
reg add 'HKLM\SOFTWARE\Horalink' /v AllowLocalServers /t REG_DWORD /d 1 /f >/dev/null

# Waits until an SNTP server answers at address $1, port $2.
wait_for_sntp() {
  python3 - "$1" "$2" <<'PY'
import socket, sys, time
for _ in range(50):
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.settimeout(0.2)
    s.sendto(b'\x1b' + 47 * b'\0', (sys.argv[1], int(sys.argv[2])))
    try:
        if len(s.recv(512)) >= 48:
            sys.exit(0)
    except OSError:
        time.sleep(0.1)
sys.exit(1)
PY
}

# The installed Configurator, started from there, synchronises against
# chronyd with the machine's settings (through the service, as every sync on
# an installed PC).
printf '[Settings]\r\nLastServer=127.0.0.1\r\nLastPort=%s\r\nLastTimeOut=2000\r\nLockPort=0\r\n' "$port" >"$data_dir/Settings.ini"
result=$work/sync-result.txt
status=0
bash "$source_dir/tests/e2e/run-e2e.sh" --artifacts "$work/screenshots" -- \
  "$win64/bin/configurator_sync_now.exe" 'C:\Program Files\Horalink\Horalink.exe' "$(windows_path "$result")" || status=$?
echo "installed Configurator's status bar: $(cat "$result" 2>/dev/null)"
[ "$status" = 0 ] || fail "the installed Configurator did not synchronise against chronyd on port $port"
passed "the installed Configurator synchronises against chronyd"

# Through the service, not by itself: a server as good that is not on the
# machine's list is refused, although this Configurator (an administrator's,
# as every program under Wine) could set the clock itself.
wait_for_sntp 127.0.0.2 "$other_port" || fail "the chronyd on 127.0.0.2 does not answer"
printf '[Settings]\r\nLastServer=127.0.0.2\r\nLastPort=%s\r\nLastTimeOut=2000\r\nLockPort=0\r\n' "$other_port" \
  >"$data_dir/Settings.ini"
status=0
bash "$source_dir/tests/e2e/run-e2e.sh" --artifacts "$work/screenshots-refused" -- \
  "$win64/bin/configurator_sync_now.exe" 'C:\Program Files\Horalink\Horalink.exe' "$(windows_path "$result")" || status=$?
refused_status=$(cat "$result" 2>/dev/null)
echo "installed Configurator, 127.0.0.2 not on the list: $refused_status"
[ "$status" != 0 ] && [[ "$refused_status" == "Время не синхронизировано"* ]] ||
  fail "the installed Configurator synchronised with a server not on the machine's list (not through the service)"
passed "the installed Configurator's sync goes through the service: a server not on the list is refused"

# --- The installed Agent, which goes through the installed service whether
# it can set the clock or not: started normally, and as a process that
# cannot enable the privilege to set the clock (by without_time_privilege.exe).
# Wine ends the service with the prefix's wineserver and starts it again
# with the next one; the wineserver is kept running (above), so "the service
# stayed up" means the same service process.
# The user's own log of the installed Agent, in the profile's LocalAppData.
local_app_data=$(bash "$runner" cmd /c 'echo %LOCALAPPDATA%' 2>/dev/null | tr -d '\r' | tail -n 1)
agent_log="$local_app_data\\Horalink\\Log.txt"
# Runs the installed Agent once (mode "at logon", /onstart) against SERVER
# PORT (the machine's settings), through the launcher when one is given;
# prints the line it logged in the user's log.
agent_line() {
  local server=$1 port=$2 result=$work/agent-result.txt
  shift 2
  printf '[Settings]\r\nLastServer=%s\r\nLastPort=%s\r\nLastTimeOut=2000\r\nSyncMethod=4\r\nLockPort=0\r\n' \
    "$server" "$port" >"$data_dir/Settings.ini"
  rm -f "$result"
  bash "$source_dir/tests/e2e/run-e2e.sh" --artifacts "$work/screenshots-agent" -- "$win64/bin/agent_sync_once.exe" \
    --log "$agent_log" "$(windows_path "$result")" 'C:\Program Files\Horalink\HoralinkAgent.exe' "$@" >"$work/agent-run.log" 2>&1 ||
    sed 's/^/  /' "$work/agent-run.log" >&2
  cat "$result" 2>/dev/null || echo "(no result)"
}
launcher=$(windows_path "$win64/bin/without_time_privilege.exe")
logged='^[0-9]{2}\.[0-9]{2}\.[0-9]{4}  [0-9]{1,2}:[0-9]{2}:[0-9]{2}  '
success="${logged}Время успешно синхронизировано\$"
failure="${logged}Время не синхронизировано\$"

wait_for_sntp 127.0.0.1 "$port" && wait_for_sntp 127.0.0.2 "$other_port" || fail "a local chronyd does not answer"
service_runs || fail "the time service does not run (state '$(service_state)')"
pid_before=$(installed_pids HoralinkService.exe)
[ -n "$pid_before" ] || fail "no process of the time service in this prefix"

line=$(agent_line 127.0.0.1 "$port" "$launcher")
first_exchange=$SECONDS
echo "Agent without the privilege, allowed 127.0.0.1: $line"
[[ "$line" =~ $success ]] || fail "the Agent without the privilege did not log success against the allowed server"
line=$(agent_line 127.0.0.2 "$other_port" "$launcher")
echo "Agent without the privilege, 127.0.0.2 not on the list: $line"
[[ "$line" =~ $failure ]] || fail "the Agent without the privilege did not log failure against a server not on the list"
line=$(agent_line 127.0.0.2 "$other_port")
echo "Agent started normally, 127.0.0.2 not on the list: $line"
[[ "$line" =~ $failure ]] || fail "the Agent started normally did not log failure against a server not on the list"
[ -e "$install_dir/Log.txt" ] && fail "the installed Agent wrote Log.txt in the install folder"
passed "the installed Agent, with or without the privilege, with the machine's settings: success through the service for an allowed server, failure for one not on the list, in the user's own log"

# Bad requests on the pipe (the service's own test client): garbage, an
# over-long line, half a request then gone, a client that says nothing.
probe() { bash "$runner" "$win64/bin/time_service_probe.exe" "$@" >/dev/null 2>&1 || fail "time_service_probe.exe $1 failed"; }
probe send '\x01\x02garbage\xff\n'
probe send "$(printf 'SYNC %0400d 123 1000' 0)\n"
probe send-and-close 'SYNC 127.0.0.1'
probe silent
[ "$(service_state)" = 4 ] && [ "$(installed_pids HoralinkService.exe)" = "$pid_before" ] ||
  fail "the service did not stay up through bad requests (state '$(service_state)', process '$(installed_pids HoralinkService.exe)' was '$pid_before')"
# The next request comes after the 15 s within which the service answers
# with its last result, so the service makes a new exchange for it.
wait_seconds=$((first_exchange + 16 - SECONDS))
[ "$wait_seconds" -le 0 ] || sleep "$wait_seconds"
line=$(agent_line 127.0.0.1 "$port" "$launcher")
echo "Agent without the privilege after the bad requests: $line"
[[ "$line" =~ $success ]] || fail "after the bad requests the Agent without the privilege did not log success"
[ "$(installed_pids HoralinkService.exe)" = "$pid_before" ] || fail "the service process changed while it served"
passed "the service stays up through bad requests and serves the next one"

exit "$failures"
