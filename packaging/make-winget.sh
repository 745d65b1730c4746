#!/usr/bin/env bash
# Writes the manifest of Windows' package manager (winget, schema 1.6, the
# multi-file form) for one version of the product: the version file, the
# installer file with one installer per MSI given, the default locale en-US
# and a ru-RU locale. What identifies each installer is read from the built
# package itself: its SHA-256, and the ProductCode, UpgradeCode and
# ProductVersion in its Property table (msiinfo, from msitools).
#
# Usage: make-winget.sh DIR VERSION MAKER PRODUCT URL PROPERTIES ARCH|MSI...
#   DIR         where the manifest goes (DIR/PUBLISHER.PRODUCT/VERSION/)
#   VERSION     the package's version, the MSIs' ProductVersion
#   MAKER       the maker's name: the publisher, and the identifier's first part
#   PRODUCT     the product's name
#   URL         the address the MSIs are published under (each file's name
#               is added to it)
#   PROPERTIES  the MSI properties every install through the manifest passes
#               (NAME=value words; may be empty)
#   ARCH|MSI    x64 or x86, a bar, the built MSI
set -euo pipefail
[ $# -ge 7 ] || { echo "usage: make-winget.sh DIR VERSION MAKER PRODUCT URL PROPERTIES ARCH|MSI..." >&2; exit 2; }
dir=$1 version=$2 maker=$3 product=$4 url=$5 properties=$6
shift 6

# An identifier's parts hold no blank, dot or other character winget refuses.
part() { printf '%s' "$1" | tr -cd 'A-Za-z0-9_-' | cut -c1-32; }
identifier=$(part "$maker").$(part "$product")
[[ "$identifier" =~ ^[^.]+\.[^.]+$ ]] || { echo "make-winget.sh: no identifier from [$maker] and [$product]" >&2; exit 2; }
# A YAML scalar in single quotes.
quoted() { printf "'%s'" "${1//\'/\'\'}"; }
# A value of the MSI's Property table.
property() {
  local value
  value=$(msiinfo export "$1" Property | tr -d '\r' | sed -n "s/^$2\t//p")
  [ -n "$value" ] || { echo "make-winget.sh: $1 has no $2" >&2; exit 1; }
  printf '%s' "$value"
}

folder=$dir/$identifier/$version
rm -rf "$folder"
mkdir -p "$folder"
schema=1.6.0
header() { printf '# yaml-language-server: $schema=https://aka.ms/winget-manifest.%s.%s.schema.json\n\n' "$1" "$schema"; }

{
  header version
  printf 'PackageIdentifier: %s\nPackageVersion: %s\nDefaultLocale: en-US\n' "$identifier" "$version"
  printf 'ManifestType: version\nManifestVersion: %s\n' "$schema"
} >"$folder/$identifier.yaml"

{
  header installer
  printf 'PackageIdentifier: %s\nPackageVersion: %s\n' "$identifier" "$version"
  printf 'InstallerType: msi\nScope: machine\nInstallModes:\n- silent\n- silentWithProgress\n'
  printf 'InstallerSwitches:\n  Silent: /quiet /norestart\n  SilentWithProgress: /passive /norestart\n'
  [ -z "$properties" ] || printf '  Custom: %s\n' "$(quoted "$properties")"
  printf 'UpgradeBehavior: install\nInstallers:\n'
  for entry in "$@"; do
    arch=${entry%%|*} msi=${entry#*|}
    case "$arch" in x64|x86) ;; *) echo "make-winget.sh: architecture x64 or x86, not $arch" >&2; exit 2 ;; esac
    msi_version=$(property "$msi" ProductVersion)
    [ "$msi_version" = "$version" ] || { echo "make-winget.sh: $msi is version $msi_version, not $version" >&2; exit 1; }
    product_code=$(property "$msi" ProductCode)
    upgrade_code=$(property "$msi" UpgradeCode)
    sha256=$(sha256sum "$msi" | cut -d' ' -f1 | tr 'a-f' 'A-F')
    printf -- '- Architecture: %s\n' "$arch"
    printf '  InstallerUrl: %s\n' "$(quoted "${url%/}/$(basename "$msi")")"
    printf '  InstallerSha256: %s\n' "$sha256"
    printf '  ProductCode: %s\n' "$(quoted "$product_code")"
    printf '  AppsAndFeaturesEntries:\n'
    printf '  - DisplayName: %s\n    Publisher: %s\n    DisplayVersion: %s\n' \
      "$(quoted "$product")" "$(quoted "$maker")" "$(quoted "$version")"
    printf '    ProductCode: %s\n    UpgradeCode: %s\n' "$(quoted "$product_code")" "$(quoted "$upgrade_code")"
  done
  printf 'ManifestType: installer\nManifestVersion: %s\n' "$schema"
} >"$folder/$identifier.installer.yaml"

# The locales: what the product is, and how an administrator passes the
# package's properties (README's table lists them all).
{
  header defaultLocale
  printf 'PackageIdentifier: %s\nPackageVersion: %s\nPackageLocale: en-US\n' "$identifier" "$version"
  printf 'Publisher: %s\nPackageName: %s\nLicense: Proprietary\n' "$(quoted "$maker")" "$(quoted "$product")"
  printf 'ShortDescription: Keeps this PC'\''s clock in step with a time server (SNTP).\n'
  cat <<'YAML'
Description: |-
  A settings program, a tray Agent that syncs on a schedule, and a time
  service that sets the clock for standard users from the machine's list of
  allowed servers.
InstallationNotes: |-
  Pass the package's properties after the silent switch, for example
  winget install --id IDENTIFIER --custom "SERVER=ntp.example.org SYNCMETHOD=1 W32TIME=nosync":
  SERVER, ALLOWEDSERVERS, PORT, TIMEOUT, SYNCMETHOD (1 to 4 also start the Agent at every
  user's logon), INTERVAL, SYNCHOURS, SYNCMINUTES, SHOWTRAYICON, W32TIME (keep or nosync).
Tags:
- ntp
- sntp
- time
- clock
YAML
  printf 'ManifestType: defaultLocale\nManifestVersion: %s\n' "$schema"
} | sed "s/IDENTIFIER/$identifier/" >"$folder/$identifier.locale.en-US.yaml"

{
  header locale
  printf 'PackageIdentifier: %s\nPackageVersion: %s\nPackageLocale: ru-RU\n' "$identifier" "$version"
  printf 'Publisher: %s\nPackageName: %s\n' "$(quoted "$maker")" "$(quoted "$product")"
  cat <<'YAML'
ShortDescription: Сверяет часы компьютера с сервером времени (SNTP).
Description: |-
  Программа настройки, Agent в области уведомлений, который синхронизирует
  часы по расписанию, и служба времени, которая ставит часы для обычных
  пользователей по серверам из разрешённого списка компьютера.
InstallationNotes: |-
  Свойства пакета передаются после ключа тихой установки, например
  winget install --id IDENTIFIER --custom "SERVER=ntp.example.org SYNCMETHOD=1 W32TIME=nosync":
  SERVER, ALLOWEDSERVERS, PORT, TIMEOUT, SYNCMETHOD (1-4 также запускают Agent при входе
  каждого пользователя), INTERVAL, SYNCHOURS, SYNCMINUTES, SHOWTRAYICON, W32TIME (keep или nosync).
YAML
  printf 'ManifestType: locale\nManifestVersion: %s\n' "$schema"
} | sed "s/IDENTIFIER/$identifier/" >"$folder/$identifier.locale.ru-RU.yaml"
echo "$folder"
