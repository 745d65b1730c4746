#!/usr/bin/env bash
# Builds one Windows Installer package of the product with wixl: the two programs,
# the time service (installed, started, stopped and removed with the package),
# the install folder recorded under the machine's key (by which the programs
# know they are installed), the machine's settings folder in ProgramData, the
# Agent's event source "Horalink" in the Application log and the time
# service's own event log with its source, whose messages are in the service
# program, and the machine's list of allowed time servers. It then adds, with
# msibuild, what wixl cannot write: the machine's Settings.ini from public
# properties (IniFile, conditioned components), the rights in the install
# folder and the settings folder (MsiLockPermissionsEx: users add nothing to
# the first and only read the second), the settings folder made the
# administrators' and an older package's settings moved there (by the
# installed service program, as SYSTEM), the service's one privilege and its
# restart after a failure (MsiServiceConfig, MsiServiceConfigFailureActions),
# the list's value written only by a real administrator's install or upgrade
# (each name of SERVER put on it by the installed service program), and the
# clean-up at uninstall (every file in the install folder, the folder and the
# Agent's autostart value under both Run keys). The installing user's Agents
# are unloaded before an upgrade, a repair or the uninstall replaces or
# removes their program; a silent install that chooses a schedule
# (SYNCMETHOD 1 to 4) registers the Agent for every user's logon as the
# Configurator does; and an administrator may hand Windows Time's sync over
# to the product (W32TIME=nosync), undone at uninstall.
#
# Usage: make-msi.sh ARCH VERSION MAKER TREE OUTPUT.msi
#   ARCH     x64 or x86
#   VERSION  the product version, three numbers (1.0.0); a higher one
#            upgrades a lower one
#   MAKER    the maker's name (Programs and Features' "Publisher")
#   TREE     the build tree: its product.sh names the product, its programs,
#            the time service and the autostart value; its bin folder holds
#            the programs
set -euo pipefail
[ $# = 5 ] || { echo "usage: make-msi.sh ARCH VERSION MAKER TREE OUTPUT.msi" >&2; exit 2; }
arch=$1 version=$2 maker=$3 tree=$4 output=$5
bin=$tree/bin
[ -f "$tree/product.sh" ] || { echo "make-msi.sh: no $tree/product.sh: not a configured build tree" >&2; exit 1; }
# shellcheck source=/dev/null
source "$tree/product.sh"
configurator_exe=$configurator_program.exe
agent_exe=$agent_program.exe
service_exe=$service_program.exe

case "$arch" in
  x64) program_files=ProgramFiles64Folder system_folder=System64Folder win64=yes platform=x64
       upgrade_code=AD7B0281-5E7B-4FB2-B171-5919A4B78B47 ;;
  x86) program_files=ProgramFilesFolder system_folder=SystemFolder win64=no platform=Intel
       upgrade_code=EE370AEE-F0D4-470E-9E1F-59CA7CBEB51A ;;
  *) echo "make-msi.sh: ARCH is x64 or x86, not $arch" >&2; exit 2 ;;
esac
# wixl and msibuild 0.101 garble or crash on text outside ASCII in the
# package's tables, so every text in the package is ASCII.
LC_ALL=C
[[ "$maker" =~ ^[\ -~]+$ ]] || { echo "make-msi.sh: the maker's name must be ASCII for the MSI (wixl 0.101 garbles other text): $maker" >&2; exit 2; }
[[ "$version" =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || { echo "make-msi.sh: VERSION is three numbers, not $version" >&2; exit 2; }
for program in "$configurator_exe" "$agent_exe" "$service_exe"; do
  [ -f "$bin/$program" ] || { echo "make-msi.sh: no $bin/$program" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Component codes are fixed for each architecture and component, so that a
# newer package's components are the same components as an older one's.
# A name-based (version 5) UUID of "ARCH/NAME" in the product's namespace
# 01B9ED20-16AB-4BEC-B797-A2A1990161E8, made with sha1sum: the SHA-1 of the
# namespace's bytes and the name, cut to 16 bytes, with the version and the
# variant bits set (RFC 4122, 4.3), in capitals.
component_guid() {
  local namespace=01B9ED2016AB4BECB797A2A1990161E8 hash version variant
  # shellcheck disable=SC2059  # the format is the namespace's bytes as \x escapes
  hash=$({ printf "$(sed 's/../\\x&/g' <<<"$namespace")"; printf '%s' "$arch/$1"; } | sha1sum | cut -c1-32)
  version=$(printf '%02x' $(((16#${hash:12:2} & 0x0f) | 0x50)))
  variant=$(printf '%02x' $(((16#${hash:16:2} & 0x3f) | 0x80)))
  hash=${hash:0:12}$version${hash:14:2}$variant${hash:18:14}
  hash=${hash^^}
  printf '%s-%s-%s-%s-%s\n' "${hash:0:8}" "${hash:8:4}" "${hash:12:4}" "${hash:16:4}" "${hash:20:12}"
}
xml_escape() {
  printf '%s' "$1" | sed -e 's/&/\&amp;/g; s/</\&lt;/g; s/>/\&gt;/g; s/"/\&quot;/g'
}

# The public properties that write the initial Settings.ini: the property,
# its key in [Settings], the smallest and largest value it accepts (none for
# text) and what the refusal says, one "PROPERTY|Key|min|max|text" each, made
# from the programs' table of keys (src/settings/settings_keys.h, kSettings)
# by packaging/settings_properties.cpp, built here for this machine (HOST_CXX,
# else c++). An
# absent property writes nothing, so the programs' defaults (or, on an
# upgrade, the settings already there) stay.
source_root=$(cd "$(dirname "$0")/.." && pwd)
"${HOST_CXX:-c++}" -std=c++20 -I"$source_root/src" -o "$work/settings_properties" "$source_root/packaging/settings_properties.cpp" \
  || { echo "make-msi.sh: cannot build packaging/settings_properties.cpp" >&2; exit 1; }
mapfile -t properties < <("$work/settings_properties" msi)
[ ${#properties[@]} -gt 0 ] || { echo "make-msi.sh: no properties from the settings' table" >&2; exit 1; }

# The time service's names and key from the product's identity, and the
# value of the machine's list of allowed servers as the programs know it.
service_name=$time_service_name
service_display_name=$time_service_display_name
policy_key=$machine_key
protocol_header=$(dirname "$0")/../src/time_service_link/time_service_protocol.h
policy_value=$(sed -n 's/^inline constexpr char kAllowedServersValue\[\] = "\([^"]*\)";$/\1/p' "$protocol_header")
[ -n "$policy_value" ] || { echo "make-msi.sh: no kAllowedServersValue in $protocol_header" >&2; exit 1; }
# The Agent's event source in the Application log, and its key, from the events' catalogue.
catalogue_header=$(dirname "$0")/../src/product/event_catalogue.h
event_source_key=$(sed -n 's/^inline constexpr char kEventSourceKey\[\] = R"(\(.*\))";$/\1/p' "$catalogue_header")
[ -n "$event_source_key" ] || { echo "make-msi.sh: no kEventSourceKey in $catalogue_header" >&2; exit 1; }
# The time service's own event log and its source (product.sh), and who may
# read, write and clear the log (CustomSD; 0x1 read, 0x2 write, 0x4 clear):
# SYSTEM and the administrators all three, the service's own account
# (LocalService) read and write, interactive users read. No other account
# may write it, so no user can put an event of the service's source there
# (a user's ReportEvent under that source is refused by the log).
service_log_key='SYSTEM\CurrentControlSet\Services\EventLog\'$service_event_log
service_source_key=$service_log_key'\'$service_event_source
service_log_file='%SystemRoot%\System32\Winevt\Logs\'$service_event_log.evtx
service_log_sddl='O:BAG:SYD:(A;;0x7;;;SY)(A;;0x7;;;BA)(A;;0x3;;;LS)(A;;0x1;;;IU)'
# The settings folder's rights, as the service program makes the folder.
settings_move_header=$(dirname "$0")/../src/time_service/settings_move.h
data_folder_sddl=$(sed -n 's/^inline constexpr char kDataFolderSddl\[\] = "\([^"]*\)";$/\1/p' "$settings_move_header")
[ -n "$data_folder_sddl" ] || { echo "make-msi.sh: no kDataFolderSddl in $settings_move_header" >&2; exit 1; }

# Windows Time's settings, which W32TIME=nosync changes and the uninstall
# puts back: the value W32Time reads its kind of sync from, and the value
# under the product's key that records what it held before (the word below
# when it held nothing).
w32time_key='SYSTEM\CurrentControlSet\Services\W32Time\Parameters'
w32time_record_value=W32TimePreviousType
w32time_absent='(none)'

# --- The package as far as wixl writes it.
maker_xml=$(xml_escape "$maker")
{
  cat <<WXS
<?xml version="1.0" encoding="utf-8"?>
<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">
  <Product Id="*" Name="$product_name" Language="1049" Codepage="1251" Version="$version"
           Manufacturer="$maker_xml" UpgradeCode="$upgrade_code">
    <Package InstallerVersion="500" Compressed="yes" InstallScope="perMachine"
             Description="$product_name $version" Manufacturer="$maker_xml"/>
    <Media Id="1" Cabinet="horalink.cab" EmbedCab="yes"/>
    <MajorUpgrade DowngradeErrorMessage="A newer version of $product_name is already installed."/>
    <Icon Id="$configurator_exe" SourceFile="$configurator_exe"/>
    <Property Id="ARPPRODUCTICON" Value="$configurator_exe"/>
    <Property Id="ARPNOMODIFY" Value="1"/>
    <Property Id="HoralinkServerPort" Value="123"/>
    <Property Id="MSIUSEREALADMINDETECTION" Value="1"/>
    <Binary Id="UnloadAgents" SourceFile="$configurator_exe"/>
    <Property Id="W32TimeType">
      <RegistrySearch Id="W32TimeType" Root="HKLM" Key="$w32time_key" Name="Type" Type="raw" Win64="$win64"/>
    </Property>
    <Property Id="W32TimeRecorded">
      <RegistrySearch Id="W32TimeRecorded" Root="HKLM" Key="$policy_key" Name="$w32time_record_value" Type="raw"
                      Win64="$win64"/>
    </Property>
    <Condition Message="$(xml_escape 'Bad value W32TIME="[W32TIME]": expected keep (leave Windows Time as it is) or nosync (Windows Time stops syncing the clock). Nothing was installed.')">$(xml_escape 'NOT W32TIME OR W32TIME ~= "keep" OR W32TIME ~= "nosync"')</Condition>
    <Property Id="PreviousAllowedServers">
      <RegistrySearch Id="PreviousAllowedServers" Root="HKLM" Key="$policy_key" Name="$policy_value"
                      Type="raw" Win64="$win64"/>
    </Property>
WXS
  for entry in "${properties[@]}"; do
    IFS='|' read -r property key min max meaning <<<"$entry"
    [ -n "$min" ] || continue
    printf '    <Condition Message="%s">%s</Condition>\n' \
      "$(xml_escape "Bad value $property=\"[$property]\": expected $meaning. Nothing was installed.")" \
      "$(xml_escape "NOT $property OR ($property >= $min AND $property <= $max)")"
  done
  cat <<WXS
    <Directory Id="TARGETDIR" Name="SourceDir">
      <Directory Id="$program_files">
        <Directory Id="INSTALLDIR" Name="$product_name">
          <Component Id="Configurator" Guid="$(component_guid Configurator)" Win64="$win64">
            <File Id="$configurator_exe" Source="$configurator_exe" KeyPath="yes"/>
            <CreateFolder/>
            <Shortcut Id="ConfiguratorShortcut" Directory="ProgramMenuFolder" Name="$product_name"
                      Target="[#$configurator_exe]" WorkingDirectory="INSTALLDIR"/>
          </Component>
          <Component Id="Agent" Guid="$(component_guid Agent)" Win64="$win64">
            <File Id="$agent_exe" Source="$agent_exe" KeyPath="yes"/>
            <Shortcut Id="AgentShortcut" Directory="ProgramMenuFolder" Name="$agent_name"
                      Target="[#$agent_exe]" WorkingDirectory="INSTALLDIR"/>
          </Component>
          <Component Id="Service" Guid="$(component_guid Service)" Win64="$win64">
            <File Id="$service_exe" Source="$service_exe" KeyPath="yes"/>
            <ServiceInstall Id="TimeService" Name="$service_name" DisplayName="$service_display_name"
                            Description="Sets this computer's clock for the $product_name programs, from a time server on the machine's list of allowed servers."
                            Type="ownProcess" Start="auto" ErrorControl="normal"
                            Account="NT AUTHORITY\LocalService"/>
            <ServiceControl Id="TimeServiceStart" Name="$service_name" Start="install" Wait="no"/>
            <ServiceControl Id="TimeServiceStop" Name="$service_name" Stop="both" Remove="uninstall"
                            Wait="yes"/>
            <RegistryValue Root="HKLM" Key="$event_source_key" Name="EventMessageFile" Type="string"
                           Value="[#HoralinkService.exe]"/>
            <RegistryValue Root="HKLM" Key="$event_source_key" Name="TypesSupported" Type="integer" Value="7"/>
            <RegistryValue Root="HKLM" Key="$service_log_key" Name="CustomSD" Type="string" Value="$service_log_sddl"/>
            <RegistryValue Root="HKLM" Key="$service_log_key" Name="File" Type="string"
                           Value="$service_log_file"/>
            <RegistryValue Root="HKLM" Key="$service_source_key" Name="EventMessageFile" Type="string"
                           Value="[#HoralinkService.exe]"/>
            <RegistryValue Root="HKLM" Key="$service_source_key" Name="TypesSupported" Type="integer" Value="7"/>
          </Component>
          <Component Id="InstallFolder" Guid="$(component_guid InstallFolder)" Win64="$win64">
            <RegistryValue Root="HKLM" Key="$policy_key" Name="$install_folder_value" Type="string"
                           Value="[INSTALLDIR]" KeyPath="yes"/>
          </Component>
          <Component Id="Policy" Guid="$(component_guid Policy)" Win64="$win64">
            <RegistryValue Root="HKLM" Key="$policy_key" Name="$policy_value" Type="string"
                           Value="[HoralinkAllowedServers]" KeyPath="yes"/>
          </Component>
WXS
  cat <<WXS
        </Directory>
      </Directory>
      <Directory Id="CommonAppDataFolder">
        <Directory Id="DATADIR" Name="$data_folder_name">
          <Component Id="DataFolder" Guid="$(component_guid DataFolder)" Win64="$win64">
            <CreateFolder/>
          </Component>
WXS
  # The settings' components live in the settings folder now, so their codes
  # are new: those of the older layout's, in the install folder, stay theirs.
  for key in "${properties[@]#*|}" LockPort; do
    key=${key%%|*}
    printf '          <Component Id="Ini%s" Guid="%s" Win64="%s"><CreateFolder/></Component>\n' \
      "$key" "$(component_guid "DataIni$key")" "$win64"
  done
  cat <<WXS
        </Directory>
      </Directory>
      <Directory Id="ProgramMenuFolder"/>
      <Directory Id="$system_folder"/>
    </Directory>
    <Feature Id="Complete" Level="1">
      <ComponentRef Id="Configurator"/>
      <ComponentRef Id="Agent"/>
      <ComponentRef Id="Service"/>
      <ComponentRef Id="InstallFolder"/>
      <ComponentRef Id="DataFolder"/>
      <ComponentRef Id="Policy"/>
WXS
  for key in "${properties[@]#*|}" LockPort; do
    printf '      <ComponentRef Id="Ini%s"/>\n' "${key%%|*}"
  done
  cat <<WXS
    </Feature>
  </Product>
</Wix>
WXS
} >"$work/horalink.wxs"
# wixl takes the files by names relative to its working folder.
cp "$bin/$configurator_exe" "$bin/$agent_exe" "$bin/$service_exe" "$work/"
output=$(realpath -m "$output")
rm -f "$output"
(cd "$work" && wixl -a "$arch" -o "$output" horalink.wxs) 2>"$work/wixl.log" || { cat "$work/wixl.log" >&2; exit 1; }

# --- What wixl cannot write, added with msibuild.
query() { msibuild "$output" -q "$1"; }
# An .idt table: column names, column types, table name and keys, then rows.
write_idt() {
  local file=$work/$1.idt
  shift
  printf '%s\r\n' "$@" >"$file"
  msibuild "$output" -i "$file"
}
tab=$'\t'

# The event source (the Service component's, so it comes and goes with the
# program that holds its messages): the message file as REG_EXPAND_SZ, as the
# event log expects it ("#%"; wixl 0.101 writes every string as REG_SZ), and
# TypesSupported 7 (error, warning, information).
query "UPDATE Registry SET Value = '#%[#HoralinkService.exe]' WHERE Name = 'EventMessageFile'"
# The log's file, as the event log expects it (REG_EXPAND_SZ).
query "UPDATE Registry SET Value = '#%$service_log_file' WHERE Name = 'File'"

# The machine's Settings.ini in %ProgramData%\Horalink: one component per
# property, installed only when the property is given; each writes its key
# (Action 0: add or replace the line) into the file, made if need be with
# the folder's rights (inherited: users read it). RemoveIniValues is not
# scheduled: these lines are the machine's settings from then on, kept by an
# upgrade and by the uninstall.
ini_rows=()
for entry in "${properties[@]}"; do
  IFS='|' read -r property key min max meaning <<<"$entry"
  query "UPDATE Component SET Condition = '$property' WHERE Component = 'Ini$key'"
  ini_rows+=("Ini$key${tab}Settings.ini${tab}DATADIR${tab}Settings${tab}$key${tab}[$property]${tab}0${tab}Ini$key")
done
# A port other than 123 also clears the Configurator's "Стандартный" box
# (LockPort), which would otherwise show 123, use it and write it back over
# the given port when the Configurator is next closed.
query "UPDATE Component SET Condition = 'PORT AND PORT <> 123' WHERE Component = 'IniLockPort'"
ini_rows+=("IniLockPort${tab}Settings.ini${tab}DATADIR${tab}Settings${tab}LockPort${tab}0${tab}0${tab}IniLockPort")
write_idt IniFile \
  "IniFile${tab}FileName${tab}DirProperty${tab}Section${tab}Key${tab}Value${tab}Action${tab}Component_" \
  "s72${tab}l255${tab}S72${tab}l96${tab}l128${tab}l255${tab}i2${tab}s72" \
  "IniFile${tab}IniFile" \
  "${ini_rows[@]}"

# Rights (SDDL, Windows Installer 5). The install folder is the
# administrators', their owner too (an owner may always change the rights,
# whatever the DACL says): users may list it and read and run what is in it
# (inherited by anything an administrator adds later), nothing more: no new
# file or subfolder, no stream, no write to any file (a planted program
# would run where application control allows Program Files, and a file left
# behind would keep the folder alive after the uninstall), no "delete
# subfolders and files", no change of rights. The programs keep explicit
# rights: users read and execute. The settings folder in ProgramData
# (kDataFolderSddl, the same rights the service program gives it when it
# makes it): owner Administrators, SYSTEM and the administrators full
# control inherited by all in it, users list the folder and read its files,
# nothing more; Settings.ini inherits them. SYSTEM and the administrators
# have full control everywhere. Every DACL is protected, so nothing is
# inherited from Program Files or ProgramData (whose rights let users make
# files and folders).
folder_sddl='O:BAG:SYD:PAI(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)'
program_sddl='D:PAI(A;;FA;;;SY)(A;;FA;;;BA)(A;;0x1200a9;;;BU)'
write_idt MsiLockPermissionsEx \
  "MsiLockPermissionsEx${tab}LockObject${tab}Table${tab}SDDLText${tab}Condition" \
  "s72${tab}s72${tab}s32${tab}s0${tab}S255" \
  "MsiLockPermissionsEx${tab}MsiLockPermissionsEx" \
  "LockInstallFolder${tab}INSTALLDIR${tab}CreateFolder${tab}$folder_sddl${tab}" \
  "LockConfigurator${tab}$configurator_exe${tab}File${tab}$program_sddl${tab}" \
  "LockAgent${tab}$agent_exe${tab}File${tab}$program_sddl${tab}" \
  "LockService${tab}$service_exe${tab}File${tab}$program_sddl${tab}" \
  "LockDataFolder${tab}DATADIR${tab}CreateFolder${tab}$data_folder_sddl${tab}"

# The service's configuration beyond wixl's (Windows Installer 5), set at
# install and reinstall (Event 1 + 4) by MsiConfigureServices, which runs
# between InstallServices and StartServices:
# - it holds the privilege to set the clock and needs no other (ConfigType
#   6, SERVICE_CONFIG_REQUIRED_PRIVILEGES_INFO);
# - a failure restarts it after 10 s, 30 s and 60 s, the count reset after a
#   day without failure (SC_ACTION_RESTART, delays in ms, reset in s); a
#   stop with a non-zero exit code counts as a failure too (ConfigType 4,
#   SERVICE_CONFIG_FAILURE_ACTIONS_FLAG), which is how the service ends when
#   another program holds its pipe's name.
# The start at install does not wait for RUNNING (ServiceControl Wait 0: the
# installer goes on once the service is start-pending), so a program that
# squats the pipe's name cannot make an install or upgrade roll back; the
# failure actions bring the service up later. Stop and removal still wait.
write_idt MsiServiceConfig \
  "MsiServiceConfig${tab}Name${tab}Event${tab}ConfigType${tab}Argument${tab}Component_" \
  "s72${tab}l255${tab}i2${tab}i4${tab}S0${tab}s72" \
  "MsiServiceConfig${tab}MsiServiceConfig" \
  "TimeServicePrivileges${tab}$service_name${tab}5${tab}6${tab}SeSystemtimePrivilege${tab}Service" \
  "TimeServiceFailureFlag${tab}$service_name${tab}5${tab}4${tab}1${tab}Service"
write_idt MsiServiceConfigFailureActions \
  "MsiServiceConfigFailureActions${tab}Name${tab}Event${tab}ResetPeriod${tab}RebootMessage${tab}Command${tab}Actions${tab}DelayActions${tab}Component_" \
  "s72${tab}l255${tab}i2${tab}I4${tab}L255${tab}L255${tab}S0${tab}S0${tab}s72" \
  "MsiServiceConfigFailureActions${tab}MsiServiceConfigFailureActions" \
  "TimeServiceRestart${tab}$service_name${tab}5${tab}86400${tab}${tab}${tab}1[~]1[~]1${tab}10000[~]30000[~]60000${tab}Service"

# Uninstall: every file left in the folder (whatever older versions let users
# add there) and the folder itself, so
# nothing keeps it alive for a program planted under the machine's Run value.
# Windows Installer removes them by the wildcard row; Wine's installer takes
# the wildcard as a file's name, so a deferred "del" after RemoveFiles
# (RemoveInstallFolderFiles, below) does the same there: files only, in the
# folder itself, never below it.
# All of it names the folder by HORALINK_CLEANUP_DIR, a property set only
# for a real removal, not for the removal of an older version during an
# upgrade, so an upgrade keeps the autostart value.
# An upgrade removes the older version by naming its one feature
# (REMOVE="Complete"), while a real uninstall removes ALL: Wine's installer
# does not set UPGRADINGPRODUCTCODE for the older version's removal, so that
# alone would not tell them apart.
query "UPDATE Upgrade SET Remove = 'Complete' WHERE ActionProperty = 'WIX_UPGRADE_DETECTED'"
cleanup_condition='REMOVE="ALL" AND NOT UPGRADINGPRODUCTCODE'
write_idt RemoveFile \
  "FileKey${tab}Component_${tab}FileName${tab}DirProperty${tab}InstallMode" \
  "s72${tab}s72${tab}L255${tab}s72${tab}i2" \
  "RemoveFile${tab}FileKey" \
  "CleanFiles${tab}Configurator${tab}*${tab}HORALINK_CLEANUP_DIR${tab}2" \
  "CleanFolder${tab}Configurator${tab}${tab}HORALINK_CLEANUP_DIR${tab}2"

# The machine's settings folder, before anything is written into it: any user
# may make %ProgramData%\Horalink before the install (ProgramData lets users
# make folders, and makes them their owners), as a folder of their own with a
# Settings.ini of their choosing or as a junction to another folder, whose
# rights the installer's CreateFolders would then set. So the installed
# service program runs first, as SYSTEM ("--prepare-settings", deferred, not
# impersonated, type 18 + 1024 + 2048, its failure fails the install): a
# folder that is not the administrators' alone (owner, rights) or is a link
# is renamed aside untouched and a new one made with the folder's rights;
# then, when the folder holds no Settings.ini, an older package's
# Settings.ini in the install folder (which users could write) gives the
# known keys of a regular file with one name there, never a link. It needs
# the installed program, so it runs after InstallFiles, and CreateFolders
# (which applies the folders' rights) is moved after it; WriteIniValues comes
# later still, so the properties given to an upgrade win over the moved
# settings.
# The older package's Settings.ini and Log.txt in the install folder are
# deleted only when everything else has been done (RemoveOldSettings, the
# same program with "--remove-old-settings", deferred, as SYSTEM, the last
# action of the install's script before InstallFinalize): an upgrade that
# fails before that leaves them as they were (the package removes the older
# version before it installs, and a rollback does not bring that back: the
# next run of the upgrade finds the files and moves them). Not a commit
# action: Windows Installer runs none while rollback is disabled (the
# DisableRollback policy), which would leave the files, which users could
# write, in the install folder for good. Its own failure does not fail the
# install (type 3090 + 64: continue): the upgrade is done by then, and a
# file it could not delete is removed with the folder at the uninstall.
#
# The install folder. Its rights are set by CreateFolders, after the files
# are in it and after the service program has run from it as SYSTEM; under
# Program Files, which only administrators may change, no user can touch the
# folder in between. Elsewhere the parent may let users make folders (the
# root of a drive does, and makes them the owners) or, inherited, change
# what is in them, and a user could put a program of their own in the place
# of the one the installer then runs as SYSTEM. So an INSTALLDIR that is not
# a folder under the package's Program Files folder (ProgramFiles64Folder or
# ProgramFilesFolder), is that folder itself (whose rights the folder's
# would replace), or holds ".." (which could lead out of it) is refused
# before anything is installed (RefuseInstallFolder, an error action, type
# 19, right after CostFinalize has resolved the folders). Checking the
# rights of an arbitrary parent would need a program to run before the
# install and would still race the user; Windows Installer's own
# conditions can say this.
#
# The machine's list of allowed time servers. A first install or an upgrade
# (this product not yet installed) run by an administrator that gives SERVER
# or ALLOWEDSERVERS sets the list to exactly those, SERVER's first. Every
# other run keeps the list already on the machine (read by AppSearch before
# an upgrade removes the older version) or writes an empty list, which allows
# no server: a repair or a change of the installed product, and any run by a
# user who is not an administrator, even one the installer runs with its own
# rights (a repair, an advertised or "always elevated" install), so no such
# user can name a server the service trusts. AdminUser means a real
# administrator because MSIUSEREALADMINDETECTION is 1 (without it, Windows
# Installer sets AdminUser for every install it runs with its own rights).
# A name the Configurator would not put on the list ("*", "localhost", a
# local address) makes the program fail, and with it the install: the
# install's verbose log shows the action's command line with the names and
# the exit code 13.
# It takes two steps:
# - the Policy component writes HoralinkAllowedServers, made after AppSearch
#   by one of three exclusive actions: ALLOWEDSERVERS as given, empty (SERVER
#   alone), or the list kept;
# - then, when SERVER is given to such a run, the installed
#   service program puts an entry for each of its names (several,
#   separated by ';' or blanks, as the programs read LastServer) before
#   that: "name", or "name:port" when PORT is given and is not 123 (an
#   entry without a port allows port 123 only), through the same code that
#   reads the list. It runs deferred, after WriteRegistryValues, with the
#   installer's own rights (type 18 + 1024 deferred + 2048 no impersonation),
#   and its failure fails the install: the installer's rollback of
#   WriteRegistryValues then puts back the list that was there before. The
#   names go unquoted at the end of its command line: the system's split at
#   blanks is one more separator of the list, and whatever SERVER holds
#   cannot change the option or the port before it. The program runs in the
#   registry view of its own bitness, the one the Policy component writes
#   and the service reads.
#
# The files left in the install folder at a real uninstall (see RemoveFile
# above), by the system's cmd.exe, as the installer's own account; and the
# autostart value the Configurator may have made, under the machine's
# Run key (deferred, as the installer's own account) and under the Run key of
# the user who uninstalls (deferred, as that user), with the system's
# reg.exe of the package's architecture; a missing value is no error
# (type 34 + 64 continue on error + 1024 deferred [+ 2048 no impersonation]).
#
# The running Agents. An upgrade, a repair or an uninstall replaces or
# removes HoralinkAgent.exe, which a running Agent holds: Windows would
# replace or delete it only at the next restart, and the folder would stay
# until then (Wine's installer never). So before InstallValidate (where
# Windows Installer looks for files in use) this package's own Configurator,
# run from the package (Binary table, type 2 + 64: the installed one may be
# an older version that does not know the command), unloads the Agents of
# the user who runs the install ("/unloadagents": WM_CLOSE to each Agent's
# window, then up to 10 s for those programs to end), immediate and so as
# that user, in that user's session. Its exit code is not awaited as an
# error: an Agent that does not end leaves its file to the installer's own
# handling of files in use (Restart Manager's close request, which the Agent
# also answers, or removal at the next restart). Agents of other users'
# sessions are out of its reach and are left to that handling too.
#
# The autostart of a silent install: given SYNCMETHOD, the install does what
# the Configurator does when a mode is chosen "for all users": the value
# under the user's Run key (as that user) and the machine's (as the
# installer) deleted, then, for modes 1 to 4, the machine's written with
# the installed Agent's quoted path, followed by /onstart for mode 4 ("at
# logon"); the uninstall deletes it (above). Type 34 + 1024 deferred [+ 64
# continue on error for a deletion] [+ 2048 no impersonation]. A run
# without SYNCMETHOD (a repair, an upgrade that gives none) leaves the
# values as they are, as the Configurator may have changed them since.
#
# Windows Time. W32TIME=nosync, given to a real administrator's first
# install or upgrade, records W32Time's Type (or that it had none) under
# the product's key, unless a record is already there from an earlier
# version, and then sets Type to NoSync: W32Time keeps running for
# whatever else uses it but no longer sets the clock. A real uninstall puts
# the recorded Type back (or deletes the one it set), but only while Type
# is still NoSync: a value changed since by someone else is theirs to keep;
# either way the record goes. An upgrade's removal of the older version
# (not a real uninstall) changes nothing, so the record survives upgrades.
# W32TIME=keep, the default, changes nothing. All as the installer
# (deferred, not impersonated), with reg.exe of the package's architecture;
# the change comes after every action that can fail the install. The
# record is deleted before RemoveRegistryValues, so the product's key is
# empty when the uninstall's own values go and is removed with them.
run_key=$autostart_run_key
reg="\"[$system_folder]reg.exe\" delete"
reg_add="\"[$system_folder]reg.exe\" add"
agent_command="\\\"[INSTALLDIR]$agent_exe\\\""
write_idt CustomAction \
  "Action${tab}Type${tab}Source${tab}Target${tab}ExtendedType" \
  "s72${tab}i2${tab}S72${tab}S255${tab}I4" \
  "CustomAction${tab}Action" \
  "SetInstallLocation${tab}51${tab}ARPINSTALLLOCATION${tab}[INSTALLDIR]${tab}" \
  "SetCleanupFolder${tab}51${tab}HORALINK_CLEANUP_DIR${tab}[INSTALLDIR]${tab}" \
  "SetServerPort${tab}51${tab}HoralinkServerPort${tab}[PORT]${tab}" \
  "SetAllowedServersList${tab}51${tab}HoralinkAllowedServers${tab}[ALLOWEDSERVERS]${tab}" \
  "SetAllowedServersEmpty${tab}51${tab}HoralinkAllowedServers${tab}${tab}" \
  "SetAllowedServersKept${tab}51${tab}HoralinkAllowedServers${tab}[PreviousAllowedServers]${tab}" \
  "AllowInstallServers${tab}3090${tab}$service_exe${tab}--allow-servers [HoralinkServerPort] [SERVER]${tab}" \
  "PrepareSettings${tab}3090${tab}$service_exe${tab}--prepare-settings${tab}" \
  "RemoveOldSettings${tab}3154${tab}$service_exe${tab}--remove-old-settings${tab}" \
  "RefuseInstallFolder${tab}19${tab}${tab}INSTALLDIR=[INSTALLDIR] is refused: the programs install only into a folder under [$program_files], whose rights only administrators may change. Nothing was installed.${tab}" \
  "RemoveMachineAutostart${tab}3170${tab}$system_folder${tab}$reg \"HKLM\\$run_key\" /v \"$autostart_value\" /f${tab}" \
  "RemoveUserAutostart${tab}1122${tab}$system_folder${tab}$reg \"HKCU\\$run_key\" /v \"$autostart_value\" /f${tab}" \
  "RemoveInstallFolderFiles${tab}3170${tab}$system_folder${tab}\"[$system_folder]cmd.exe\" /c del /f /q /a \"[HORALINK_CLEANUP_DIR]*\"${tab}" \
  "UnloadAgents${tab}66${tab}UnloadAgents${tab}/unloadagents${tab}" \
  "ClearUserAutostart${tab}1122${tab}$system_folder${tab}$reg \"HKCU\\$run_key\" /v \"$autostart_value\" /f${tab}" \
  "ClearMachineAutostart${tab}3170${tab}$system_folder${tab}$reg \"HKLM\\$run_key\" /v \"$autostart_value\" /f${tab}" \
  "WriteMachineAutostart${tab}3106${tab}$system_folder${tab}$reg_add \"HKLM\\$run_key\" /v \"$autostart_value\" /t REG_SZ /d \"$agent_command\" /f${tab}" \
  "WriteMachineAutostartAtLogon${tab}3106${tab}$system_folder${tab}$reg_add \"HKLM\\$run_key\" /v \"$autostart_value\" /t REG_SZ /d \"$agent_command /onstart\" /f${tab}" \
  "RecordW32TimeType${tab}3106${tab}$system_folder${tab}$reg_add \"HKLM\\$policy_key\" /v $w32time_record_value /t REG_SZ /d \"[W32TimeType]\" /f${tab}" \
  "RecordW32TimeAbsent${tab}3106${tab}$system_folder${tab}$reg_add \"HKLM\\$policy_key\" /v $w32time_record_value /t REG_SZ /d \"$w32time_absent\" /f${tab}" \
  "SetW32TimeNoSync${tab}3106${tab}$system_folder${tab}$reg_add \"HKLM\\$w32time_key\" /v Type /t REG_SZ /d NoSync /f${tab}" \
  "RestoreW32TimeType${tab}3170${tab}$system_folder${tab}$reg_add \"HKLM\\$w32time_key\" /v Type /t REG_SZ /d \"[W32TimeRecorded]\" /f${tab}" \
  "RestoreW32TimeAbsent${tab}3170${tab}$system_folder${tab}$reg \"HKLM\\$w32time_key\" /v Type /f${tab}" \
  "ForgetW32TimeType${tab}3170${tab}$system_folder${tab}$reg \"HKLM\\$policy_key\" /v $w32time_record_value /f${tab}"

msiinfo export "$output" InstallExecuteSequence | tr -d '\r' >"$work/sequence.txt"
# CreateFolders moves after the settings folder is made safe (above).
grep -q $'^CreateFolders\t\t3700$' "$work/sequence.txt" ||
  { echo "make-msi.sh: CreateFolders is not where wixl put it: $(grep CreateFolders "$work/sequence.txt")" >&2; exit 1; }
sed -i $'s/^CreateFolders\t\t3700$/CreateFolders\t\t4002/' "$work/sequence.txt"
mapfile -t sequence <"$work/sequence.txt"
# The old files' removal: the script's last action, right before InstallFinalize.
finalize_at=$(awk -F'\t' '$1 == "InstallFinalize" { print $3 }' "$work/sequence.txt")
[ -n "$finalize_at" ] || { echo "make-msi.sh: no InstallFinalize in the sequence" >&2; exit 1; }
remove_old_at=$((finalize_at - 1))
by_administrator='NOT Installed AND AdminUser'
write_idt InstallExecuteSequence "${sequence[@]}" \
  "SetServerPort${tab}PORT${tab}59" \
  "SetAllowedServersList${tab}$by_administrator AND ALLOWEDSERVERS${tab}60" \
  "SetAllowedServersEmpty${tab}$by_administrator AND SERVER AND NOT ALLOWEDSERVERS${tab}61" \
  "SetAllowedServersKept${tab}NOT ($by_administrator) OR (NOT SERVER AND NOT ALLOWEDSERVERS)${tab}62" \
  "SetInstallLocation${tab}${tab}1005" \
  "SetCleanupFolder${tab}$cleanup_condition${tab}1010" \
  "RemoveMachineAutostart${tab}$cleanup_condition${tab}3450" \
  "RemoveUserAutostart${tab}$cleanup_condition${tab}3451" \
  "PrepareSettings${tab}NOT REMOVE~=\"ALL\"${tab}4001" \
  "RemoveOldSettings${tab}NOT REMOVE~=\"ALL\"${tab}$remove_old_at" \
  "RefuseInstallFolder${tab}NOT REMOVE~=\"ALL\" AND (NOT (INSTALLDIR ~<< $program_files) OR INSTALLDIR ~= $program_files OR INSTALLDIR >< \"..\")${tab}1001" \
  "RemoveInstallFolderFiles${tab}$cleanup_condition AND HORALINK_CLEANUP_DIR ~>> \"\\$product_name\\\"${tab}3501" \
  "WriteIniValues${tab}${tab}5100" \
  "AllowInstallServers${tab}$by_administrator AND SERVER${tab}5110" \
  "MsiConfigureServices${tab}VersionNT${tab}5850" \
  "UnloadAgents${tab}Installed OR WIX_UPGRADE_DETECTED${tab}1390" \
  "ClearUserAutostart${tab}SYNCMETHOD AND NOT REMOVE~=\"ALL\"${tab}5120" \
  "ClearMachineAutostart${tab}SYNCMETHOD AND NOT REMOVE~=\"ALL\"${tab}5121" \
  "WriteMachineAutostart${tab}SYNCMETHOD >= 1 AND SYNCMETHOD <= 3 AND NOT REMOVE~=\"ALL\"${tab}5122" \
  "WriteMachineAutostartAtLogon${tab}SYNCMETHOD = 4 AND NOT REMOVE~=\"ALL\"${tab}5123" \
  "RecordW32TimeType${tab}$by_administrator AND W32TIME~=\"nosync\" AND NOT W32TimeRecorded AND W32TimeType${tab}5130" \
  "RecordW32TimeAbsent${tab}$by_administrator AND W32TIME~=\"nosync\" AND NOT W32TimeRecorded AND NOT W32TimeType${tab}5131" \
  "SetW32TimeNoSync${tab}$by_administrator AND W32TIME~=\"nosync\"${tab}5132" \
  "RestoreW32TimeType${tab}$cleanup_condition AND W32TimeType = \"NoSync\" AND W32TimeRecorded AND W32TimeRecorded <> \"$w32time_absent\"${tab}2590" \
  "RestoreW32TimeAbsent${tab}$cleanup_condition AND W32TimeType = \"NoSync\" AND W32TimeRecorded = \"$w32time_absent\"${tab}2591" \
  "ForgetW32TimeType${tab}$cleanup_condition AND W32TimeRecorded${tab}2592"

# The summary information: the maker as author, the platform by the name
# Windows Installer knows it (x64, or Intel for 32-bit x86: it refuses any
# other with error 1633 on every machine), the Russian language.
msibuild "$output" -s "$product_name $version" "$maker" "$platform;1049"

# No public property of the product is a secure one: in an install that
# Windows Installer runs with its own rights for a user who is not an
# administrator (an assigned or advertised package, AlwaysInstallElevated),
# that user's command line cannot pass SERVER, ALLOWEDSERVERS or any
# property of Settings.ini, which is now the machine's, the administrators'
# alone. Only the upgrade's own detection properties are secure.
secure="WIX_DOWNGRADE_DETECTED;WIX_UPGRADE_DETECTED"
query "UPDATE Property SET Value = '$secure' WHERE Property = 'SecureCustomProperties'"
