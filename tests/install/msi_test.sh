#!/usr/bin/env bash
# The release packages, built here by scripts/package.sh from the win64 and
# win32 trees, and the x64 MSI under Wine in a prefix of its own (installs
# and uninstalls must not disturb the other Wine tests' registry):
#  - the zips hold exactly the two programs, the guide and the group policy
#    template (no service: they have no installer to register it), and the
#    template is in the packages' folder too;
#  - read from both MSIs: the rights in the install folder (users add
#    nothing there, and no installed file lets them write) and in the
#    machine's settings folder in ProgramData (the administrators' own, users
#    read), the settings written there, the install folder recorded under the
#    machine's key, the settings folder made safe and older settings moved by
#    the service program as SYSTEM before the folder's rights and the
#    settings are written, the older package's files deleted by the
#    install's last action, an install folder outside Program Files refused
#    right after CostFinalize, the conditions that let only a real
#    administrator's first install or upgrade write the allowed servers
#    (MSIUSEREALADMINDETECTION), no product property a secure one, the time
#    service's entries (its restart after a failure, a start at install that
#    is not awaited), the Agent's event source "Horalink" and the service's
#    own event log with its CustomSD and source, the wildcard clean-up at
#    uninstall;
#  - a bad property value is refused and nothing is installed; so is an
#    INSTALLDIR outside Program Files, and a server name the Configurator
#    refuses, named in the install's log;
#  - an install with properties lays out the programs, the shortcuts, the
#    entry in Programs and Features, the described Settings.ini in
#    ProgramData and nothing in the install folder to write, records the
#    install folder, registers and starts the time service, registers the
#    event sources and writes the allowed servers; the installed Configurator
#    synchronises against a local chronyd;
#  - the installed Agent (local servers allowed by AllowLocalServers), started
#    normally or as a process that cannot enable the privilege to set the
#    clock, goes through the service: success against an allowed chronyd,
#    failure against one not on the list; the service stays up through bad
#    requests on its pipe;
#  - a higher version upgrades in place and keeps Settings.ini, the
#    autostart values, the allowed servers and the running service; one with
#    SERVER or ALLOWEDSERVERS replaces the allowed servers (each name of a
#    SERVER list with PORT, then ALLOWEDSERVERS), even while another program
#    holds the service's pipe name (no roll-back); a repair given
#    ALLOWEDSERVERS keeps the list and Settings.ini;
#  - the uninstall leaves no file (not even one dropped into the folder), no
#    folder, shortcut, Run value, entry, service, event source, event log,
#    install folder value or allowed-servers value; the machine's settings
#    in ProgramData stay;
#  - an upgrade from the previous package (its own make-msi.sh, from git),
#    which kept Settings.ini and Log.txt in the install folder, leaves both
#    as they were when it fails after the settings were copied, and moves a
#    changed setting to ProgramData (the upgrade's properties still win,
#    unknown keys stay behind) and leaves neither file in the install folder;
#    an old Settings.ini that is a hard link is not read;
#  - an install with SYNCMETHOD registers the Agent for all users under the
#    machine's Run key (with /onstart for mode 4) and what the value names
#    starts the Agent; an upgrade and the uninstall unload the Agent running
#    from it, and the uninstall then leaves no folder;
#  - W32TIME=nosync (a bad W32TIME refused; none given leaves Windows Time
#    alone) sets W32Time's Type to NoSync and records the old one, which an
#    upgrade keeps and the uninstall puts back (deleted when there was none,
#    left when changed since); in the tables, only a real administrator's
#    first install or upgrade changes it, as the installer.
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

# --- The packages: the project's version (X.Y, whose MSI is X.Y.0) and
# four higher ones to upgrade to, X.Y.1 to X.Y.4.
# shellcheck source=/dev/null
source "$win64/product.sh"
version=$product_version
bash "$source_dir/scripts/package.sh" --no-build --build64 "$win64" --build32 "$win32" --out "$work/v1" >/dev/null
for higher in "$version.1" "$version.2" "$version.3" "$version.4"; do
  bash "$source_dir/scripts/package.sh" --no-build --arch x64 --build64 "$win64" --version "$higher" --out "$work/$higher" >/dev/null
done
v1=$work/v1/Horalink-$version-win64.msi
v2=$work/$version.1/Horalink-$version.1-win64.msi
v3=$work/$version.2/Horalink-$version.2-win64.msi
v4=$work/$version.3/Horalink-$version.3-win64.msi
v5=$work/$version.4/Horalink-$version.4-win64.msi
# The previous package, which kept Settings.ini and Log.txt in the install
# folder for users to write: its own make-msi.sh and the headers it reads,
# from the last commit of that layout, packaging this build's programs at
# the lowest version.
previous_commit=73ecc49853b74a13045f648d5ffe3c75d566604e
previous=$work/previous/Horalink-$version.0-win64-previous.msi
for file in packaging/make-msi.sh src/sync/time_service_protocol.h src/product/event_catalogue.h; do
  mkdir -p "$(dirname "$work/previous/$file")"
  git -C "$source_dir" show "$previous_commit:$file" >"$work/previous/$file"
done
bash "$work/previous/packaging/make-msi.sh" x64 "$version.0" "$(sed -n 's/^HORALINK_MAKER_COMPANY:[A-Z]*=//p' "$win64/CMakeCache.txt")" \
  "$win64" "$previous"

for suffix in win64 win32; do
  zip=$work/v1/Horalink-$version-$suffix.zip
  tree=$win64; [ "$suffix" = win32 ] && tree=$win32
  listing=$(unzip -Z1 "$zip" | sort | tr '\n' ' ')
  expected="Horalink/ Horalink/Horalink.exe Horalink/HoralinkAgent.exe Horalink/PolicyDefinitions/ "
  expected+="Horalink/PolicyDefinitions/Horalink.admx Horalink/PolicyDefinitions/en-US/ "
  expected+="Horalink/PolicyDefinitions/en-US/Horalink.adml Horalink/PolicyDefinitions/ru-RU/ "
  expected+="Horalink/PolicyDefinitions/ru-RU/Horalink.adml Horalink/Readme.txt "
  [ "$listing" = "$expected" ] || fail "$suffix zip holds [$listing], expected [$expected]"
  for program in Horalink.exe HoralinkAgent.exe; do
    cmp -s <(unzip -p "$zip" "Horalink/$program") "$tree/bin/$program" || fail "$suffix zip: $program differs from the build"
  done
  for file in Horalink.admx en-US/Horalink.adml ru-RU/Horalink.adml; do
    cmp -s <(unzip -p "$zip" "Horalink/PolicyDefinitions/$file") "$source_dir/packaging/policy/$file" ||
      fail "$suffix zip: PolicyDefinitions/$file differs from packaging/policy/$file"
  done
  guide=$(unzip -p "$zip" Horalink/Readme.txt)
  if [ "$(grep -c $'\r$' <<<"$guide")" != "$(wc -l <<<"$guide")" ]; then
    fail "$suffix zip: the guide's lines do not all end in CR LF"
  elif ! grep -q 'Settings.ini' <<<"$(iconv -f CP1251 -t UTF-8 <<<"$guide")" ||
       ! grep -q 'Удаление' <<<"$(iconv -f CP1251 -t UTF-8 <<<"$guide")"; then
    fail "$suffix zip: the guide is not the Windows-1251 Russian guide"
  fi
done
for file in Horalink.admx en-US/Horalink.adml ru-RU/Horalink.adml; do
  cmp -s "$work/v1/PolicyDefinitions/$file" "$source_dir/packaging/policy/$file" ||
    fail "the packages' folder has no PolicyDefinitions/$file as in packaging/policy"
done
passed "zips hold exactly the programs, the guide and the group policy template, which is beside the packages too"

# The x86 package installs into the 32-bit Program Files and the x64 one
# into the 64-bit one, with 64-bit components. (Tables are read whole
# first: grep -q on a pipe would end msiinfo early.)
table() { msiinfo export "$1" "$2" | tr -d '\r'; }
grep -q $'^INSTALLDIR\tProgramFilesFolder\t' <<<"$(table "$work/v1/Horalink-$version-win32.msi" Directory)" ||
  fail "x86 MSI does not install into ProgramFilesFolder"
grep -q $'^INSTALLDIR\tProgramFiles64Folder\t' <<<"$(table "$v1" Directory)" ||
  fail "x64 MSI does not install into ProgramFiles64Folder"
grep -q $'^Configurator\t[^\t]*\tINSTALLDIR\t256\t' <<<"$(table "$v1" Component)" ||
  fail "x64 MSI's components are not 64-bit"
# The entry in Programs and Features takes its icon from the Configurator.
grep -q $'^ARPPRODUCTICON\tHoralink.exe$' <<<"$(table "$v1" Property)" &&
  grep -q 'Icon.Horalink.exe' <<<"$(msiinfo streams "$v1")" ||
  fail "x64 MSI has no icon for Programs and Features"
passed "MSIs: install folders, 64-bit components, icon"

# --- Read from both packages (Wine enforces no rights, skips
# MsiConfigureServices, cannot run as a user who is not an administrator and
# has no managed installs): the rights in the install folder and the settings
# folder, the allowed-servers actions' conditions, real administrators only,
# the secure properties, the settings' place and the command that prepares
# it, the install folder's value, the clean-up of every file at uninstall.
for msi in "$v1" "$work/v1/Horalink-$version-win32.msi"; do
  name=$(basename "$msi")
  # The platform in the summary's template is one Windows Installer knows
  # (any other is refused with 1633 on every machine), and the package's own.
  template=$(msiinfo suminfo "$msi" | sed -n 's/^Template: //p')
  case $name in *win32.msi) platform=Intel ;; *) platform=x64 ;; esac
  [ "$template" = "$platform;1049" ] ||
    fail "$name: the summary's template is [$template], expected [$platform;1049] (Windows Installer knows Intel, x64, Arm64, Intel64)"
  table "$msi" MsiLockPermissionsEx >"$work/locks.txt"
  table "$msi" File >"$work/files.txt"
  python3 "$here/check_sddl.py" "$work/locks.txt" "$work/files.txt" || fail "$name: the rights in the install folder"
  table "$msi" InstallExecuteSequence >"$work/sequence.txt"
  table "$msi" CustomAction >"$work/actions.txt"
  table "$msi" Property >"$work/properties.txt"
  python3 "$here/check_list_actions.py" "$work/sequence.txt" "$work/actions.txt" "$work/properties.txt" ||
    fail "$name: the allowed-servers actions"
  # AdminUser is a real administrator's (without MSIUSEREALADMINDETECTION it
  # is set for every install Windows Installer runs with its own rights), and
  # no property of the product is secure: a standard user's command line
  # reaches no install that runs with the installer's rights (a managed or
  # "always elevated" one) with SERVER, ALLOWEDSERVERS or a setting.
  grep -qx $'MSIUSEREALADMINDETECTION\t1' "$work/properties.txt" || fail "$name: MSIUSEREALADMINDETECTION is not 1"
  secure=$(sed -n 's/^SecureCustomProperties\t//p' "$work/properties.txt")
  [ "$secure" = "WIX_DOWNGRADE_DETECTED;WIX_UPGRADE_DETECTED" ] ||
    fail "$name: SecureCustomProperties is [$secure], expected the upgrade's detection properties alone"
  grep -qx $'CleanFiles\tConfigurator\t\\*\tHORALINK_CLEANUP_DIR\t2' <<<"$(table "$msi" RemoveFile)" ||
    fail "$name: no RemoveFile row for every file in the folder at uninstall: $(table "$msi" RemoveFile | tail -n +4 | tr '\n' ' ')"
  # The settings: the folder in ProgramData, every IniFile row writing there,
  # no Settings.ini or Log.txt installed anywhere.
  grep -qx $'DATADIR\tCommonAppDataFolder\tHoralink' <<<"$(table "$msi" Directory)" ||
    fail "$name: no settings folder Horalink under CommonAppDataFolder"
  ini_folders=$(table "$msi" IniFile | awk -F'\t' 'NR > 3 { print $2 "|" $3 }' | sort -u | tr '\n' ' ')
  [ "$ini_folders" = "Settings.ini|DATADIR " ] || fail "$name: the IniFile rows write [$ini_folders], expected Settings.ini in DATADIR alone"
  files=$(awk -F'\t' 'NR > 3 { print $3 }' "$work/files.txt" | sed 's/.*|//' | sort | tr '\n' ' ')
  [ "$files" = "Horalink.exe HoralinkAgent.exe HoralinkService.exe " ] || fail "$name: the package installs [$files], expected the programs alone"
  # The install folder recorded, with its trailing backslash, by a component of its own.
  [ "$(table "$msi" Registry | awk -F'\t' -v OFS='|' 'NR > 3 && $4 == "InstallFolder" { print $2, $3, $5, $6 }')" = \
    '2|SOFTWARE\Horalink|[INSTALLDIR]|InstallFolder' ] ||
    fail "$name: no InstallFolder value [INSTALLDIR] under HKLM\\SOFTWARE\\Horalink: $(grep InstallFolder <<<"$(table "$msi" Registry)")"
  # The settings folder made safe and older settings moved by the installed
  # service program, as SYSTEM, its failure failing the install; after the
  # files are installed, before the folder's rights are set and before the
  # properties are written into Settings.ini; not at uninstall.
  grep -qx $'PrepareSettings\t3090\tHoralinkService.exe\t--prepare-settings\t' "$work/actions.txt" ||
    fail "$name: PrepareSettings is [$(grep '^PrepareSettings' "$work/actions.txt")]"
  order=$(awk -F'\t' 'NR > 3 && $1 ~ /^(InstallFiles|PrepareSettings|CreateFolders|WriteIniValues)$/ { print $3, $1 }' \
          "$work/sequence.txt" | sort -n | awk '{ print $2 }' | tr '\n' ' ')
  [ "$order" = "InstallFiles PrepareSettings CreateFolders WriteIniValues " ] ||
    fail "$name: the settings' actions run in the order [$order]"
  # Windows Time is changed only by a real administrator's first install or
  # upgrade, as the installer (deferred, not impersonated: 1024 + 2048).
  for action in RecordW32TimeType RecordW32TimeAbsent SetW32TimeNoSync; do
    condition=$(awk -F'\t' -v a="$action" 'NR > 3 && $1 == a { print $2 }' "$work/sequence.txt")
    type=$(awk -F'\t' -v a="$action" 'NR > 3 && $1 == a { print $2 }' "$work/actions.txt")
    [[ "$condition" == 'NOT Installed AND AdminUser AND W32TIME~="nosync"'* ]] && [ $(( ${type:-0} & 3072 )) = 3072 ] ||
      fail "$name: $action runs under [$condition] with type [$type]"
  done
  grep -qx $'PrepareSettings\tNOT REMOVE~="ALL"\t[0-9]*' "$work/sequence.txt" ||
    fail "$name: PrepareSettings runs under [$(grep '^PrepareSettings' "$work/sequence.txt")]"
  # The older package's files in the install folder deleted by the same
  # program as SYSTEM, as the script's last action, so that an upgrade that
  # fails before leaves them; its own failure does not fail the install.
  grep -qx $'RemoveOldSettings\t3154\tHoralinkService.exe\t--remove-old-settings\t' "$work/actions.txt" ||
    fail "$name: RemoveOldSettings is [$(grep '^RemoveOldSettings' "$work/actions.txt")]"
  grep -qx $'RemoveOldSettings\tNOT REMOVE~="ALL"\t[0-9]*' "$work/sequence.txt" ||
    fail "$name: RemoveOldSettings runs under [$(grep '^RemoveOldSettings' "$work/sequence.txt")]"
  last=$(awk -F'\t' 'NR > 3 { print $3, $1 }' "$work/sequence.txt" | sort -n |
         awk '$2 == "InstallFinalize" { print previous } { previous = $2 }')
  [ "$last" = RemoveOldSettings ] || fail "$name: the action right before InstallFinalize is [$last], expected RemoveOldSettings"
  # An install folder anywhere but under the package's Program Files folder
  # is refused (an error action) once CostFinalize has resolved it and
  # before the script begins.
  case $name in *win32.msi) program_files=ProgramFilesFolder ;; *) program_files=ProgramFiles64Folder ;; esac
  refuse=$(awk -F'\t' 'NR > 3 && $1 == "RefuseInstallFolder" { print $2 "|" $3 "|" $4 }' "$work/actions.txt")
  [[ "$refuse" == "19||INSTALLDIR=[INSTALLDIR] is refused: "*"[$program_files]"* ]] ||
    fail "$name: RefuseInstallFolder is [$refuse], expected an error action naming [$program_files]"
  refuse_condition="NOT REMOVE~=\"ALL\" AND (NOT (INSTALLDIR ~<< $program_files) OR INSTALLDIR ~= $program_files OR INSTALLDIR >< \"..\")"
  grep -qxF "RefuseInstallFolder	$refuse_condition	$(awk -F'\t' '$1 == "CostFinalize" { print $3 + 1 }' "$work/sequence.txt")" "$work/sequence.txt" ||
    fail "$name: RefuseInstallFolder runs as [$(grep '^RefuseInstallFolder' "$work/sequence.txt")], expected [$refuse_condition] right after CostFinalize"
done
passed "MSIs: platforms, rights in the install folder and the settings folder, the list's actions for real administrators, no secure product property, the settings in ProgramData, the install folder's value, clean-up, the old files removed last, an install folder outside Program Files refused"

# The rights checker itself refuses the faults that matter, each a row of
# the x86 package's table changed: users adding files to the install folder,
# writing a program, writing the settings or adding to their folder, a
# settings folder that inherits ProgramData's rights or that a user owns, an
# install folder whose owner is a user's or left to whoever made it.
for fault in "LockInstallFolder|0x1200a9;;;BU|0x1200ab;;;BU" "LockAgent|0x1200a9;;;BU|0x1201bf;;;BU" \
             "LockDataFolder|(A;OICIIO;FR;;;BU)|(A;OICIIO;0x1201bf;;;BU)" "LockDataFolder|(A;;0x1200a9;;;BU)|(A;;0x1200af;;;BU)" \
             "LockDataFolder|D:PAI|D:AI" "LockDataFolder|O:BA|O:BU" "LockInstallFolder|O:BA|O:BU" \
             "LockInstallFolder|O:BAG:SY|"; do
  IFS='|' read -r row from to <<<"$fault"
  awk -F'\t' -v OFS='\t' -v row="$row" -v from="$from" -v to="$to" \
    '$1 == row { i = index($4, from); $4 = substr($4, 1, i - 1) to substr($4, i + length(from)) } 1' \
    "$work/locks.txt" >"$work/locks-fault.txt"
  ! cmp -s "$work/locks.txt" "$work/locks-fault.txt" || fail "the fault $fault changed nothing"
  python3 "$here/check_sddl.py" "$work/locks-fault.txt" "$work/files.txt" >/dev/null && fail "check_sddl.py accepts $fault"
done
passed "the rights checker refuses added files, writable programs, writable settings, inherited rights, a user's folder, an install folder of no named owner"

# The list's checker refuses the faults that matter, each a row of the x86
# package's tables changed: the service program run for a user who is not
# an administrator, as the installing user, before the list's value is
# written, or without PORT.
for fault in "sequence|AllowInstallServers|NOT Installed AND AdminUser AND SERVER|NOT Installed AND SERVER" \
             "actions|AllowInstallServers|3090|1042" "sequence|AllowInstallServers|5110|4990" \
             "sequence|SetServerPort|PORT|NOT PORT"; do
  IFS='|' read -r file row from to <<<"$fault"
  cp "$work/sequence.txt" "$work/sequence-fault.txt"
  cp "$work/actions.txt" "$work/actions-fault.txt"
  awk -F'\t' -v OFS='\t' -v row="$row" -v from="$from" -v to="$to" \
    '$1 == row { for (i = 2; i <= NF; i++) if ($i == from) $i = to } 1' "$work/$file.txt" >"$work/$file-fault.txt"
  ! cmp -s "$work/$file.txt" "$work/$file-fault.txt" || fail "the fault $fault changed nothing"
  python3 "$here/check_list_actions.py" "$work/sequence-fault.txt" "$work/actions-fault.txt" "$work/properties.txt" \
    >/dev/null && fail "check_list_actions.py accepts $fault"
done
passed "the list's checker refuses the service program run for a user, impersonated, too early, without PORT"

# --- The time service in both packages, read from their tables: installed
# as LocalService, automatic, started at install without waiting for it to
# run, stopped at install and uninstall and removed at uninstall waiting,
# declared to need the one privilege to set the clock, restarted after a
# failure (10 s, 30 s, 60 s, the count reset after a day), an exit code
# other than 0 counting as one (MsiConfigureServices, which Wine's installer
# skips, so this is read here and not seen under Wine).
for msi in "$v1" "$work/v1/Horalink-$version-win32.msi"; do
  name=$(basename "$msi")
  service=$(table "$msi" ServiceInstall | awk -F'\t' 'NR > 3 { print $2 "|" $3 "|" $4 "|" $5 "|" $6 "|" $9 "|" $12 }')
  [ "$service" = 'HoralinkTimeService|Horalink Time Service|16|2|1|NT AUTHORITY\LocalService|Service' ] ||
    fail "$name: ServiceInstall is [$service], expected an automatic own-process LocalService service"
  control=$(table "$msi" ServiceControl | awk -F'\t' 'NR > 3 { print $2 "|" $3 "|" $5 "|" $6 }' | sort | tr '\n' ' ')
  [ "$control" = 'HoralinkTimeService|162|1|Service HoralinkTimeService|1|0|Service ' ] ||
    fail "$name: ServiceControl is [$control], expected start at install not awaited; stop at both, remove at uninstall, awaited"
  config=$(table "$msi" MsiServiceConfig | awk -F'\t' 'NR > 3 { print $2 "|" $3 "|" $4 "|" $5 "|" $6 }' | sort | tr '\n' ' ')
  [ "$config" = 'HoralinkTimeService|5|4|1|Service HoralinkTimeService|5|6|SeSystemtimePrivilege|Service ' ] ||
    fail "$name: MsiServiceConfig is [$config], expected the failure-actions flag and the required privilege SeSystemtimePrivilege"
  failure=$(table "$msi" MsiServiceConfigFailureActions | awk -F'\t' 'NR > 3 { print $2 "|" $3 "|" $4 "|" $5 "|" $6 "|" $7 "|" $8 "|" $9 }')
  [ "$failure" = 'HoralinkTimeService|5|86400|||1[~]1[~]1|10000[~]30000[~]60000|Service' ] ||
    fail "$name: MsiServiceConfigFailureActions is [$failure], expected three restarts after 10, 30, 60 s, reset after a day"
  order=$(table "$msi" InstallExecuteSequence | awk -F'\t' 'NR > 3 && $1 ~ /Services$/ { print $3, $1 }' |
          sort -n | awk '{ print $2 }' | tr '\n' ' ')
  [ "$order" = "StopServices DeleteServices InstallServices MsiConfigureServices StartServices " ] ||
    fail "$name: the service actions run in the order [$order]"
  grep -q $'^Service\t' <<<"$(table "$msi" Component)" && [ "$(table "$msi" File | grep -c $'^HoralinkService.exe\t')" = 1 ] ||
    fail "$name: HoralinkService.exe is not installed by the Service component"
  # The event source, with the Service component: the program as its message
  # file (REG_EXPAND_SZ, "#%"), every type of event (REG_DWORD 7).
  source_rows=$(table "$msi" Registry | KEY=$event_source_key awk -F'\t' -v OFS='|' \
                'NR > 3 && $3 == ENVIRON["KEY"] { print $2, $4, $5, $6 }' | sort | tr '\n' ' ')
  [ "$source_rows" = '2|EventMessageFile|#%[#HoralinkService.exe]|Service 2|TypesSupported|#7|Service ' ] ||
    fail "$name: the event source's registry rows are [$source_rows]"
  # The service's own log: who may read, write and clear it (CustomSD), its
  # file, and its source with the service program's messages.
  log_rows=$(table "$msi" Registry | LOG=$service_log_key SOURCE=$service_source_key awk -F'\t' -v OFS='|' \
             'NR > 3 && ($3 == ENVIRON["LOG"] || $3 == ENVIRON["SOURCE"]) { print ($3 == ENVIRON["LOG"] ? "log" : "source"), $2, $4, $5, $6 }' |
             sort | tr '\n' ' ')
  expected_rows="log|2|CustomSD|$service_log_sddl|Service log|2|File|#%%SystemRoot%\\System32\\Winevt\\Logs\\Horalink Time Service.evtx|Service "
  expected_rows+="source|2|EventMessageFile|#%[#HoralinkService.exe]|Service source|2|TypesSupported|#7|Service "
  [ "$log_rows" = "$expected_rows" ] || fail "$name: the service's event log rows are [$log_rows], expected [$expected_rows]"
done
passed "MSIs: the time service, its control, its one privilege, its restart after a failure, the event source and the service's own event log"

# --- Under Wine, in a prefix of this test's own.
export HORALINK_WINEPREFIX=$work/wineprefix
runner=$source_dir/tests/wine/run-wine.sh
bash "$runner" --init
export WINEPREFIX=$HORALINK_WINEPREFIX
drive_c=$WINEPREFIX/drive_c
install_dir=$drive_c/Program\ Files/Horalink
data_dir=$drive_c/ProgramData/Horalink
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

# Local time servers: 127.0.0.1, the server the install allows, and
# 127.0.0.2, a server as good that is not on the list.
free_port() {
  python3 -c 'import socket, sys; s=socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind((sys.argv[1], 0)); print(s.getsockname()[1])' "$1"
}
chronyd_dir=$work/chronyd
other_chronyd_dir=$work/chronyd-not-allowed
port=$(free_port 127.0.0.1)
other_port=$(free_port 127.0.0.2)
cleanup() {
  bash "$source_dir/tests/peer/chronyd-local.sh" stop "$chronyd_dir" || true
  bash "$source_dir/tests/peer/chronyd-local.sh" stop "$other_chronyd_dir" || true
  # This prefix's own wineserver, kept running for the service (see below).
  WINEPREFIX=$work/wineprefix wineserver -k 2>/dev/null || true
}
trap cleanup EXIT
bash "$source_dir/tests/peer/chronyd-local.sh" start "$chronyd_dir" "$port"
bash "$source_dir/tests/peer/chronyd-local.sh" start "$other_chronyd_dir" "$other_port" 127.0.0.2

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

# Install with every property. SERVER goes on the list with chronyd's port,
# as PORT is not 123 (an entry without a port allows port 123 only), before
# ALLOWEDSERVERS, which names the local chronyd the later checks use.
msiexec /i "$(windows_path "$v1")" /qn SERVER=ntp.example ALLOWEDSERVERS="127.0.0.1:$port;time.example" PORT="$port" TIMEOUT=2000 \
  SYNCMETHOD=1 INTERVAL=3600 SYNCHOURS=5 SYNCMINUTES=30 SHOWTRAYICON=0 || fail "msiexec /i with properties exited with $?"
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
# Wine ends the service with the prefix's wineserver and
# starts it again with the next one, so the wineserver is kept running for
# this part: "the service stayed up" means the same service process.
# The Linux process id of this prefix's service process.
service_pid() {
  local pid
  for pid in $(pgrep -f 'HoralinkService[.]exe' || true); do
    tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" &&
      [[ "$(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)" == 'C:\'* ]] && echo "$pid"
  done
  return 0
}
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
wineserver -w  # the Configurator's wineserver, ended
wineserver -p
service_runs || fail "the time service does not run (state '$(service_state)')"
pid_before=$(service_pid)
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
[ "$(service_state)" = 4 ] && [ "$(service_pid)" = "$pid_before" ] ||
  fail "the service did not stay up through bad requests (state '$(service_state)', process '$(service_pid)' was '$pid_before')"
# The next request comes after the 15 s within which the service answers
# with its last result, so the service makes a new exchange for it.
wait_seconds=$((first_exchange + 16 - SECONDS))
[ "$wait_seconds" -le 0 ] || sleep "$wait_seconds"
line=$(agent_line 127.0.0.1 "$port" "$launcher")
echo "Agent without the privilege after the bad requests: $line"
[[ "$line" =~ $success ]] || fail "after the bad requests the Agent without the privilege did not log success"
[ "$(service_pid)" = "$pid_before" ] || fail "the service process changed while it served"
passed "the service stays up through bad requests and serves the next one"
wineserver -k
wineserver -w

# The state left: settings an administrator's Configurator wrote, and the
# autostart values under both Run keys. A higher version keeps all of it.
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
bash "$runner" msiexec /i "$(windows_path "$v3")" /qn 'ALLOWEDSERVERS=*' >/dev/null 2>&1 || status=$?
[ "$(service_state)" != 4 ] || fail "the new service runs although another program held its pipe name"
kill "$squatter" 2>/dev/null || true
wait "$squatter" 2>/dev/null || true
wineserver -k
wineserver -w
[ "$status" = 0 ] || fail "the upgrade to $version.2 with the pipe name held exited with $status"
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
# folder (as older versions let users do; one read-only and hidden). The
# test's own AllowLocalServers goes first.
reg delete 'HKLM\SOFTWARE\Horalink' /v AllowLocalServers /f >/dev/null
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

# --- An upgrade from the previous package, whose Settings.ini and Log.txt in
# the install folder users could write. The settings folder is gone first,
# as on a PC that never had this version.
rm -rf "$data_dir"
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

# --- Running Agents and Windows Time. An X server of this section's own, on
# which the Agents draw their tray windows (a cookie so that only this test's
# clients reach it).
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
trap 'cleanup; kill "$xvfb_pid" 2>/dev/null || true' EXIT

# The Linux process ids of this prefix's installed Agents.
agent_pids() {
  local pid
  for pid in $(pgrep -f 'HoralinkAgent[.]exe' || true); do
    tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" &&
      [[ "$(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)" == 'C:\'* ]] && echo "$pid"
  done
  return 0
}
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
  until [ -n "$(agent_pids)" ] || [ "$SECONDS" -ge "$deadline" ]; do sleep 0.5; done
  # Still running a moment later: a later "ended" is the package's doing.
  sleep 2
  [ -n "$(agent_pids)" ] || fail "starting the autostart value [$data] started no Agent that stays"
}
# Waits up to 15 s for the prefix's Agents to end.
agents_ended() {
  local deadline=$((SECONDS + 15))
  until [ -z "$(agent_pids)" ]; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.5
  done
}

# A machine whose Windows Time syncs by NTP. A silent install with a
# schedule (mode 4, "at logon": /onstart) and W32TIME=nosync: the Agent
# registered for all users, W32Time told not to sync, its Type recorded.
# The symbolic link the section above planted as an old Settings.ini is
# still in the install folder (Wine's del does not remove a Unix link):
# this section starts from a machine without the folder.
wineserver -k 2>/dev/null || true
wineserver -w
rm -rf "$install_dir"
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
