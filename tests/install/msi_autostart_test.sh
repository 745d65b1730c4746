#!/usr/bin/env bash
# The Agent's autostart and Windows Time set by the x64 MSI's properties,
# under Wine in a prefix of the test's own (install.msi_autostart):
#  - an install with SYNCMETHOD registers the Agent for all users under the
#    machine's Run key (with /onstart for mode 4) and what the value names
#    starts the Agent; an upgrade and the uninstall unload the Agent running
#    from it, and the uninstall then leaves no folder;
#  - W32TIME=nosync sets W32Time's Type to NoSync and records the old one,
#    which an upgrade keeps and the uninstall puts back (deleted when there
#    was none, left when changed since). (A bad W32TIME is refused in
#    install.msi_refused; none given leaves Windows Time alone in
#    install.msi_service; the conditions are read in install.msi_tables.)
# Usage: msi_autostart_test.sh SOURCE_DIR WIN64_BUILD_DIR WIN32_BUILD_DIR PACKAGES_DIR WORK_DIR
# shellcheck source-path=SCRIPTDIR source=msi_lib.sh
source "$(dirname "$0")/msi_lib.sh"
wine_prefix

# An X server of the test's own, on which the Agents draw their tray
# windows (a cookie so that only this test's clients reach it).
x_dir=$work/x
mkdir -p "$x_dir"
export XAUTHORITY=$x_dir/Xauthority
: >"$XAUTHORITY"
cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
exec 3>"$x_dir/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -auth "$XAUTHORITY" >"$x_dir/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 1 100); do [ -s "$x_dir/display" ] && break; sleep 0.1; done
export DISPLAY=:$(head -n1 "$x_dir/display")
xauth -q -f "$XAUTHORITY" add "$DISPLAY" MIT-MAGIC-COOKIE-1 "$cookie"
cleanup_more() { kill "$xvfb_pid" 2>/dev/null || true; }

# Starts what the machine's autostart value names, as the logon does (the
# quoted program, then its arguments), and waits up to 30 s for the Agent
# to run.
start_autostart() {
  local data program arguments
  data=$(run_data HKLM)
  [[ "$data" =~ ^\"([^\"]+)\"\ ?(.*)$ ]] || { fail "the autostart value [$data] is not a quoted program"; return; }
  program=${BASH_REMATCH[1]} arguments=${BASH_REMATCH[2]}
  # shellcheck disable=SC2086
  bash "$runner" "$program" $arguments >/dev/null 2>&1 &
  local deadline=$((SECONDS + 30))
  until [ -n "$(installed_pids HoralinkAgent.exe)" ] || [ "$SECONDS" -ge "$deadline" ]; do sleep 0.5; done
  # Still running a moment later: a later "ended" is the package's doing.
  sleep 2
  [ -n "$(installed_pids HoralinkAgent.exe)" ] || fail "starting the autostart value [$data] started no Agent that stays"
}
# Waits up to 15 s for the prefix's Agents to end.
agents_ended() {
  local deadline=$((SECONDS + 15))
  until [ -z "$(installed_pids HoralinkAgent.exe)" ]; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.5
  done
}

# A machine whose Windows Time syncs by NTP. A silent install with a
# schedule (mode 4, "at logon": /onstart) and W32TIME=nosync: the Agent
# registered for all users, W32Time told not to sync, its Type recorded.
reg add "$w32time_key" /v Type /t REG_SZ /d NTP /f >/dev/null
msiexec /i "$(windows_path "$v1")" /qn SYNCMETHOD=4 W32TIME=nosync || fail "msiexec /i with SYNCMETHOD=4 W32TIME=nosync exited with $?"
[ "$(run_data HKLM)" = '"C:\Program Files\Horalink\HoralinkAgent.exe" /onstart' ] ||
  fail "after SYNCMETHOD=4 the machine's autostart value is [$(run_data HKLM)]"
[ "$(w32time_type)|$(w32time_record)" = 'NoSync|NTP' ] ||
  fail "after W32TIME=nosync W32Time's Type and the record are [$(w32time_type)|$(w32time_record)], expected [NoSync|NTP]"
passed "a silent install with SYNCMETHOD=4 registers the Agent with /onstart for all users; W32TIME=nosync sets NoSync and records NTP"

# An upgrade with a schedule by interval, the Agent running: the Agent is
# unloaded before its file is replaced, the value follows the new mode, and
# W32TIME=nosync again keeps the first record (NTP, not NoSync).
start_autostart
msiexec /i "$(windows_path "$v2")" /qn SYNCMETHOD=1 W32TIME=nosync || fail "the upgrade with SYNCMETHOD=1 exited with $?"
agents_ended || fail "the upgrade left the Agent running"
[ "$(run_data HKLM)" = '"C:\Program Files\Horalink\HoralinkAgent.exe"' ] ||
  fail "after an upgrade with SYNCMETHOD=1 the machine's autostart value is [$(run_data HKLM)]"
[ "$(w32time_type)|$(w32time_record)" = 'NoSync|NTP' ] ||
  fail "after the upgrade W32Time's Type and the record are [$(w32time_type)|$(w32time_record)], expected [NoSync|NTP]"
cmp -s "$install_dir/HoralinkAgent.exe" "$win64/bin/HoralinkAgent.exe" || fail "the upgrade did not replace HoralinkAgent.exe"
left=$(ls -A "$install_dir" | sort | tr '\n' ' ')
[ "$left" = "Horalink.exe HoralinkAgent.exe HoralinkService.exe " ] || fail "after the upgrade with the Agent running the install folder holds [$left]"
passed "an upgrade unloads the running Agent, follows SYNCMETHOD=1 in the autostart value, keeps the first record of W32Time's Type"

# The uninstall with the Agent started from its autostart value running:
# the Agent is unloaded, the folder goes; W32Time syncs by NTP again.
start_autostart
msiexec /x "$(windows_path "$v2")" /qn || fail "msiexec /x with the Agent running exited with $?"
agents_ended || fail "the uninstall left the Agent running"
[ -e "$install_dir" ] && fail "with an Agent running the uninstall left Program Files\\Horalink: $(ls -A "$install_dir" | tr '\n' ' ')"
[ "$(run_value HKLM)$(run_value HKCU)" = 00 ] || fail "an autostart value is left"
[ "$(w32time_type)" = NTP ] || fail "the uninstall left W32Time's Type [$(w32time_type)], expected NTP back"
policy_key_exists && fail "HKLM\\SOFTWARE\\Horalink is still there: $(reg query 'HKLM\SOFTWARE\Horalink')"
passed "the uninstall unloads the running Agent and removes the folder, the autostart value and the record; W32Time's Type is NTP again"

# W32Time's Type as it was, and as the uninstall leaves it: absent (the
# set one deleted), or changed by someone else since (theirs kept).
for case in "-||-" "NTP|NT5DS|NT5DS"; do
  IFS='|' read -r before changed after <<<"$case"
  if [ "$before" = - ]; then
    reg delete "$w32time_key" /v Type /f >/dev/null || true
  else
    reg add "$w32time_key" /v Type /t REG_SZ /d "$before" /f >/dev/null
  fi
  msiexec /i "$(windows_path "$v1")" /qn W32TIME=nosync || fail "msiexec /i W32TIME=nosync (Type $before) exited with $?"
  [ "$(w32time_type)" = NoSync ] || fail "W32TIME=nosync over Type $before left Type [$(w32time_type)]"
  [ -z "$changed" ] || reg add "$w32time_key" /v Type /t REG_SZ /d "$changed" /f >/dev/null
  msiexec /x "$(windows_path "$v1")" /qn || fail "msiexec /x exited with $?"
  [ "$(w32time_type)" = "$after" ] || fail "Type $before, changed to [$changed] after the install: the uninstall left [$(w32time_type)], expected [$after]"
  policy_key_exists && fail "HKLM\\SOFTWARE\\Horalink is still there after Type $before: $(reg query 'HKLM\SOFTWARE\Horalink')"
done
passed "W32Time's Type absent before comes back absent; one changed since the install is left as changed"

exit "$failures"
