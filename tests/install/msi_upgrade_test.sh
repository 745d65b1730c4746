#!/usr/bin/env bash
# Upgrades, a repair and the uninstall of the x64 MSI, under Wine in a
# prefix of the test's own (install.msi_upgrade), from the install with
# every property:
#  - a higher version upgrades in place and keeps Settings.ini, the
#    autostart values, the allowed servers and the running service; one with
#    SERVER or ALLOWEDSERVERS replaces the allowed servers (each name of a
#    SERVER list with PORT, then ALLOWEDSERVERS), even while another program
#    holds the service's pipe name (no roll-back); a repair given
#    ALLOWEDSERVERS keeps the list and Settings.ini;
#  - the uninstall leaves no file (not even one dropped into the folder), no
#    folder, shortcut, Run value, entry, service, event source, event log,
#    install folder value or allowed-servers value; the machine's settings
#    in ProgramData stay.
# Usage: msi_upgrade_test.sh SOURCE_DIR WIN64_BUILD_DIR WIN32_BUILD_DIR PACKAGES_DIR WORK_DIR
# shellcheck source-path=SCRIPTDIR source=msi_lib.sh
source "$(dirname "$0")/msi_lib.sh"
wine_prefix

# The install with every property (install.msi_service checks what it
# leaves), for a chronyd this test does not need.
port=$(free_port 127.0.0.1)
install_with_properties "$v1" || fail "msiexec /i with properties exited with $?"

# The state left: settings an administrator's Configurator wrote, and the
# autostart values under both Run keys. A higher version keeps all of it.
printf '[Settings]\r\nLastServer=127.0.0.1\r\nLastPort=%s\r\nLastTimeOut=2000\r\nSyncMethod=4\r\nLockPort=0\r\n' "$port" \
  >"$data_dir/Settings.ini"
cp "$data_dir/Settings.ini" "$work/settings-before-upgrade"
for root in HKLM HKCU; do
  reg add "$root\\$run_key" /v "$autostart_value" /d '"C:\Program Files\Horalink\HoralinkAgent.exe"' /f >/dev/null
done
msiexec /i "$(windows_path "$v2")" /qn || fail "msiexec /i of the higher version exited with $?"
entry=$(entries)
[ "$(grep -c '^DisplayVersion ' <<<"$entry")" = 1 ] && grep -qxF "DisplayVersion REG_SZ $version.1" <<<"$entry" ||
  fail "after the upgrade Programs and Features lists [$entry], expected $version.1 alone"
cmp -s "$data_dir/Settings.ini" "$work/settings-before-upgrade" || fail "the upgrade changed Settings.ini"
[ "$(run_value HKLM)$(run_value HKCU)" = 11 ] || fail "the upgrade removed an autostart value"
[ -f "$install_dir/Horalink.exe" ] && [ "$(shortcuts)" = "Horalink Agent.lnk Horalink.lnk " ] ||
  fail "after the upgrade the programs or shortcuts are missing"
service_runs || fail "the time service is not RUNNING after the upgrade (state '$(service_state)')"
[ "$(service_value ImagePath)" = 'C:\Program Files\Horalink\HoralinkService.exe' ] && [ "$(service_value Start)" = 0x2 ] ||
  fail "after the upgrade the service's ImagePath is [$(service_value ImagePath)], Start [$(service_value Start)]"
[ "$(allowed_servers)" = "ntp.example:$port;127.0.0.1:$port;time.example" ] || fail "the upgrade changed AllowedServers to [$(allowed_servers)]"
[[ "$(event_source)" == 'EventMessageFile|REG_EXPAND_SZ|C:\Program Files\Horalink\HoralinkService.exe '* ]] ||
  fail "after the upgrade the event source is [$(event_source)]"
passed "upgrade to $version.1 keeps Settings.ini, the autostart values, the allowed servers, the event source and the running service"

# An upgrade that names servers replaces the list with them. The first runs
# while another program holds the service's pipe name (the service stopped
# first, as the upgrade's own stop would leave it): the new service cannot
# start, and the upgrade must not roll back for that.
# The prefix's wineserver is kept running from the stop to the end of the
# upgrade, so that no fresh start of it starts the automatic service.
wineserver -w
wineserver -p
bash "$runner" sc stop HoralinkTimeService >/dev/null 2>&1 || true
deadline=$((SECONDS + 20))
until [ "$(service_state)" = 1 ] || [ "$SECONDS" -ge "$deadline" ]; do sleep 0.5; done
bash "$runner" "$win64/bin/time_service_probe.exe" squat 120000 >"$work/squat.txt" 2>/dev/null &
squatter=$!
for _ in $(seq 1 100); do grep -q SQUAT "$work/squat.txt" && break; sleep 0.1; done
grep -q SQUATTING "$work/squat.txt" || fail "the squatting probe could not make the pipe: $(cat "$work/squat.txt")"
status=0
bash "$runner" msiexec /i "$(windows_path "$v3")" /qn /l*v "$(windows_path "$work/pipe-held.log")" 'ALLOWEDSERVERS=*' \
  >"$work/pipe-held.out" 2>&1 || status=$?
[ "$(service_state)" != 4 ] || fail "the new service runs although another program held its pipe name"
kill "$squatter" 2>/dev/null || true
wait "$squatter" 2>/dev/null || true
wineserver -k
wineserver -w
[ "$status" = 0 ] || {
  fail "the upgrade to $version.2 with the pipe name held exited with $status; its log says:"
  iconv -f CP1251 -t UTF-8 "$work/pipe-held.log" | grep -a -i -B3 -A3 'error\|fail\|return' | tail -60 | sed 's/^/  /'
  sed 's/^/  /' "$work/pipe-held.out" | tail -20; }
grep -qxF "DisplayVersion REG_SZ $version.2" <<<"$(entries)" || fail "the upgrade to $version.2 with the pipe name held did not stay: [$(entries)]"
[ "$(allowed_servers)" = '*' ] || fail "after an upgrade with ALLOWEDSERVERS=* AllowedServers is [$(allowed_servers)], expected [*]"
# SERVER may name several servers: each goes on the list with PORT, before
# ALLOWEDSERVERS.
msiexec /i "$(windows_path "$v4")" /qn SERVER="a.example; b.example" PORT=1123 ALLOWEDSERVERS=c.example ||
  fail "msiexec /i $(basename "$v4") with a list in SERVER and ALLOWEDSERVERS exited with $?"
[ "$(allowed_servers)" = 'a.example:1123;b.example:1123;c.example' ] ||
  fail "after an upgrade with SERVER=\"a.example; b.example\" PORT=1123 ALLOWEDSERVERS=c.example AllowedServers is [$(allowed_servers)]"
msiexec /i "$(windows_path "$v5")" /qn SERVER="a.example; b.example" PORT=1123 ||
  fail "msiexec /i $(basename "$v5") with a list in SERVER exited with $?"
[ "$(allowed_servers)" = 'a.example:1123;b.example:1123' ] ||
  fail "after an upgrade with SERVER=\"a.example; b.example\" PORT=1123 AllowedServers is [$(allowed_servers)]"
service_runs || fail "the time service is not RUNNING after the upgrades (state '$(service_state)')"
passed "upgrades with ALLOWEDSERVERS or SERVER (several names, with PORT) replace the allowed servers, one with the service's pipe name held included"

# A repair of the installed version (all of it reinstalled) given servers
# keeps the list and Settings.ini.
cp "$data_dir/Settings.ini" "$work/settings-before-repair"
msiexec /i "$(windows_path "$v5")" /qn REINSTALL=ALL 'ALLOWEDSERVERS=*' || fail "the repair exited with $?"
[ "$(allowed_servers)" = 'a.example:1123;b.example:1123' ] || fail "a repair given ALLOWEDSERVERS=* changed AllowedServers to [$(allowed_servers)]"
cmp -s "$data_dir/Settings.ini" "$work/settings-before-repair" || fail "the repair changed Settings.ini"
passed "a repair given ALLOWEDSERVERS keeps the allowed servers and Settings.ini"

# The uninstall leaves nothing behind, not even files dropped into the
# folder (as older versions let users do; one read-only and hidden).
printf 'MZ' >"$install_dir/HoralinkAgent.exe.planted"
: >"$install_dir/hlk1234.tmp"
bash "$runner" attrib +r +h 'C:\Program Files\Horalink\HoralinkAgent.exe.planted' >/dev/null 2>&1
msiexec /x "$(windows_path "$v5")" /qn || fail "msiexec /x exited with $?"
[ -e "$install_dir" ] && fail "Program Files\\Horalink is still there: $(ls -A "$install_dir" | tr '\n' ' ')"
[ -z "$(shortcuts)" ] || fail "shortcuts left: $(shortcuts)"
[ "$(run_value HKLM)$(run_value HKCU)" = 00 ] || fail "an autostart value is left"
[ -z "$(entries)" ] || fail "Programs and Features still lists: $(entries)"
[ -z "$(service_state)" ] && ! reg query "$service_key" >/dev/null || fail "the time service is still registered"
policy_key_exists && fail "HKLM\\SOFTWARE\\Horalink is still there: $(reg query 'HKLM\SOFTWARE\Horalink')"
bash "$runner" reg query "HKLM\\$event_source_key" >/dev/null 2>&1 && fail "the event source is still registered: $(event_source)"
bash "$runner" reg query "HKLM\\$service_log_key" >/dev/null 2>&1 && fail "the service's event log is still registered: $(service_log)"
# The machine's settings stay, the administrators' as before (README).
cmp -s "$data_dir/Settings.ini" "$work/settings-before-repair" || fail "the uninstall did not keep ProgramData\\Horalink\\Settings.ini"
passed "uninstall leaves no file (dropped ones included), folder, shortcut, Run value, entry, service, event source, event log or value under the machine's key, and keeps the machine's settings"

exit "$failures"
