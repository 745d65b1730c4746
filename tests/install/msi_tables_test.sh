#!/usr/bin/env bash
# The release packages as files, with no Wine (install.msi_tables):
#  - the zips hold exactly the two programs, the guide and the group policy
#    template (no service: they have no installer to register it), and the
#    template is in the packages' folder too;
#  - read from both MSIs: the install folders, 64-bit components and the
#    icon of the entry in Programs and Features; the rights in the install
#    folder (users add nothing there, and no installed file lets them write)
#    and in the machine's settings folder in ProgramData (the
#    administrators' own, users read), the settings written there, the
#    install folder recorded under the machine's key, the settings folder
#    made safe and older settings moved by the service program as SYSTEM
#    before the folder's rights and the settings are written, the older
#    package's files deleted by the install's last action, an install folder
#    outside Program Files refused right after CostFinalize, the conditions
#    that let only a real administrator's first install or upgrade write the
#    allowed servers (MSIUSEREALADMINDETECTION) or change Windows Time, no
#    product property a secure one, the time service's entries (its restart
#    after a failure, a start at install that is not awaited), the Agent's
#    event source "Horalink" and the service's own event log with its
#    CustomSD and source, the wildcard clean-up at uninstall;
#  - the checkers of the rights and of the list's actions refuse the faults
#    that matter, each a row of the x86 package's tables changed.
# Usage: msi_tables_test.sh SOURCE_DIR WIN64_BUILD_DIR WIN32_BUILD_DIR PACKAGES_DIR WORK_DIR
# shellcheck source-path=SCRIPTDIR source=msi_lib.sh
source "$(dirname "$0")/msi_lib.sh"


for suffix in win64 win32; do
  zip=$packages/v1/Horalink-$version-$suffix.zip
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
  cmp -s "$packages/v1/PolicyDefinitions/$file" "$source_dir/packaging/policy/$file" ||
    fail "the packages' folder has no PolicyDefinitions/$file as in packaging/policy"
done
passed "zips hold exactly the programs, the guide and the group policy template, which is beside the packages too"

grep -q $'^INSTALLDIR\tProgramFilesFolder\t' <<<"$(table "$v1_x86" Directory)" ||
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
for msi in "$v1" "$v1_x86"; do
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
for msi in "$v1" "$v1_x86"; do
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

exit "$failures"
