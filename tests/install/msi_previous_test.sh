#!/usr/bin/env bash
# An upgrade of the x64 MSI from the previous package, under Wine in a
# prefix of the test's own (install.msi_previous). The previous package
# kept Settings.ini and Log.txt in the install folder, which users could
# write: an upgrade that fails after the settings were copied leaves both as
# they were; one that succeeds moves a changed setting to ProgramData (the
# upgrade's properties still win, unknown keys stay behind) and leaves
# neither file in the install folder; an old Settings.ini that is a hard or
# symbolic link is not read, and its target is left alone.
# Usage: msi_previous_test.sh SOURCE_DIR WIN64_BUILD_DIR WIN32_BUILD_DIR PACKAGES_DIR WORK_DIR
# shellcheck source-path=SCRIPTDIR source=msi_lib.sh
source "$(dirname "$0")/msi_lib.sh"
wine_prefix

# The previous package on a PC that never had this version: no settings
# folder in ProgramData.
msiexec /i "$(windows_path "$previous")" /qn PORT=1123 SYNCMETHOD=2 || fail "the previous package's install exited with $?"
[ -f "$install_dir/Settings.ini" ] && [ -f "$install_dir/Log.txt" ] && [ ! -e "$data_dir/Settings.ini" ] ||
  fail "the previous package did not keep Settings.ini and Log.txt in the install folder alone"
# A user changed a setting and added what the programs do not know.
printf '[Settings]\r\nLastPort=2222\r\nSyncMethod=2\r\nPayload=MZ\r\n[Other]\r\nLastServer=evil.example\r\n' >"$install_dir/Settings.ini"
printf 'a line of the old log\r\n' >"$install_dir/Log.txt"
cp "$install_dir/Settings.ini" "$work/old-settings"
cp "$install_dir/Log.txt" "$work/old-log"
# An upgrade that fails after the settings were moved (a server name the
# service program refuses, after --prepare-settings has run) leaves the old
# files as they were.
status=0
msiexec /i "$(windows_path "$v2")" /qn SERVER=localhost || status=$?
[ "$status" != 0 ] || fail "the upgrade from the previous package with SERVER=localhost succeeded"
cmp -s "$install_dir/Settings.ini" "$work/old-settings" && cmp -s "$install_dir/Log.txt" "$work/old-log" ||
  fail "the failed upgrade from the previous package did not leave its Settings.ini and Log.txt as they were: $(ls -A "$install_dir" | tr '\n' ' ')"
# What the failed upgrade wrote in ProgramData (the moved settings, and the
# line for SERVER, which Wine's rollback does not take back): gone, so that
# the next upgrade starts from the old files alone.
rm -rf "$data_dir"
msiexec /i "$(windows_path "$v2")" /qn SYNCMETHOD=3 || fail "the upgrade from the previous package exited with $?"
expected_settings=$(printf '[Settings]\r\nLastPort=2222\r\nSyncMethod=3\r\n' | od -c)
[ "$(od -c <"$data_dir/Settings.ini" 2>/dev/null)" = "$expected_settings" ] || {
  fail "after the upgrade from the previous package ProgramData\\Horalink\\Settings.ini is:"; od -c "$data_dir/Settings.ini" | sed 's/^/  /'; }
left=$(ls -A "$install_dir" | sort | tr '\n' ' ')
[ "$left" = "Horalink.exe HoralinkAgent.exe HoralinkService.exe " ] || fail "after the upgrade from the previous package the install folder holds [$left]"
grep -qxF "DisplayVersion REG_SZ $version.1" <<<"$(entries)" || fail "the upgrade from the previous package did not stay: [$(entries)]"
[ "$(install_folder)" = 'C:\Program Files\Horalink\' ] || fail "after the upgrade from the previous package InstallFolder is [$(install_folder)]"
msiexec /x "$(windows_path "$v2")" /qn || fail "msiexec /x after the upgrade from the previous package exited with $?"
[ -e "$install_dir" ] && fail "Program Files\\Horalink is still there: $(ls -A "$install_dir" | tr '\n' ' ')"
passed "an upgrade from the previous package that fails leaves its Settings.ini and Log.txt; one that succeeds moves its known settings to ProgramData (the upgrade's properties win) and leaves no Settings.ini or Log.txt in the install folder"

# The old Settings.ini as a link: a hard link to a file elsewhere (a second
# name: Wine shows the link count), and a symbolic link (Wine follows it in
# spite of FILE_FLAG_OPEN_REPARSE_POINT; the final path, elsewhere, gives it
# away). Neither is read, and neither target is deleted or changed.
for kind in hard symbolic; do
  rm -rf "$data_dir"
  msiexec /i "$(windows_path "$previous")" /qn || fail "the previous package's install exited with $?"
  outside=$work/outside-$kind.ini
  printf '[Settings]\r\nLastPort=3333\r\n' >"$outside"
  cp "$outside" "$work/outside.expected"
  if [ "$kind" = hard ]; then ln -f "$outside" "$install_dir/Settings.ini"; else ln -sf "$outside" "$install_dir/Settings.ini"; fi
  msiexec /i "$(windows_path "$v2")" /qn || fail "the upgrade over a $kind link exited with $?"
  [ -e "$data_dir/Settings.ini" ] && fail "the upgrade read an old Settings.ini that is a $kind link: $(cat "$data_dir/Settings.ini")"
  cmp -s "$outside" "$work/outside.expected" || fail "the upgrade deleted or changed the target of a $kind link"
  [ -e "$install_dir/Log.txt" ] && fail "the upgrade over a $kind link left Log.txt"
  msiexec /x "$(windows_path "$v2")" /qn || fail "msiexec /x exited with $?"
done
passed "an old Settings.ini that is a hard or symbolic link is not read and its target is left alone"

exit "$failures"
