#!/usr/bin/env bash
# Installs of the x64 MSI that are refused, under Wine in a prefix of the
# test's own (install.msi_refused): a bad property value, an INSTALLDIR
# outside Program Files, and a server name the Configurator refuses (named
# in the install's log) are refused, and nothing is installed.
# Usage: msi_refused_test.sh SOURCE_DIR WIN64_BUILD_DIR WIN32_BUILD_DIR PACKAGES_DIR WORK_DIR
# shellcheck source-path=SCRIPTDIR source=msi_lib.sh
source "$(dirname "$0")/msi_lib.sh"
wine_prefix
# Nothing is installed: the wineserver need not end between the installs.
keep_wineserver

# A bad value: refused before anything is installed.
for bad in PORT=0 PORT=65536 INTERVAL=abc TIMEOUT=12x SYNCMETHOD=5 SYNCHOURS=24 SYNCMINUTES=60 SHOWTRAYICON=2 W32TIME=off; do
  status=0
  msiexec /i "$(windows_path "$v1")" /qn "$bad" || status=$?
  if [ "$status" = 0 ]; then
    fail "msiexec accepted $bad"
  elif [ -e "$install_dir" ] || [ -n "$(entries)" ]; then
    fail "msiexec refused $bad but installed something"
  fi
done
passed "bad property values are refused, nothing installed"

# An install folder outside Program Files (a drive's root lets users make
# folders), Program Files itself, or one that leads out of it: refused
# before anything is installed.
for bad in 'C:\Horalink\' 'C:\Program Files\' 'C:\Program Files\..\Horalink\' 'C:\Program Files (x86)\Horalink\'; do
  status=0
  msiexec /i "$(windows_path "$v1")" /qn INSTALLDIR="$bad" || status=$?
  if [ "$status" = 0 ]; then
    fail "msiexec accepted INSTALLDIR=$bad"
  elif [ -e "$install_dir" ] || [ -e "$drive_c/Horalink" ] || [ -e "$drive_c/Program Files (x86)/Horalink" ] ||
       [ -e "$drive_c/Program Files/HoralinkService.exe" ] || [ -n "$(entries)" ]; then
    fail "msiexec refused INSTALLDIR=$bad but installed something"
  fi
done
passed "an install folder outside Program Files, Program Files itself or one with .. is refused, nothing installed"

# A server name the Configurator refuses is refused by the install too, all
# of it rolled back. Windows Installer's verbose log shows the action's
# command line with the names and its exit code (13, ERROR_INVALID_DATA);
# Wine's shows the action and SERVER's value, which is what is checked here.
for refused in 127.0.0.1 '*' localhost; do
  status=0
  msiexec /i "$(windows_path "$v1")" /qn /l*v "$(windows_path "$work/refused.log")" SERVER="ntp.example $refused" || status=$?
  if [ "$status" = 0 ]; then
    fail "msiexec accepted SERVER=\"ntp.example $refused\""
  elif [ -e "$install_dir/Horalink.exe" ] || [ -n "$(entries)" ]; then
    fail "msiexec refused SERVER=\"ntp.example $refused\" but installed something"
  fi
  log_text=$(iconv -f CP1251 -t UTF-8 "$work/refused.log")
  grep -qF "SERVER = ntp.example $refused" <<<"$log_text" && grep -q 'AllowInstallServers' <<<"$log_text" ||
    fail "the install's log does not name the action and SERVER=\"ntp.example $refused\": $(grep -a -i 'allowinstallservers\|SERVER =' <<<"$log_text" | head -5)"
done
passed "server names the Configurator refuses are refused by the install, named in its log, nothing installed"

exit "$failures"
