#!/usr/bin/env bash
# Writes the release packages to dist/: for x64 and x86 a zip (both programs,
# a short user guide in Russian and the group policy template) and a Windows
# Installer package built with wixl (packaging/make-msi.sh), which also
# carries the time service; and the group policy template (PolicyDefinitions:
# Horalink.admx, en-US and ru-RU Horalink.adml) for administrators. The
# zip has no installer to register a service, so it carries none: unpacked,
# the programs set the clock themselves, as they always did. Builds the
# programs with the win64 and win32 presets first, unless told to take them
# as they are.
#
# Signing (Authenticode, SHA-256, by osslsigncode): every program before it
# goes into a zip or an MSI, then every MSI, when a certificate is given:
#   HORALINK_SIGN_PFX            the PKCS#12 file with the certificate and key
#   HORALINK_SIGN_PASSWORD_FILE  a file holding its password (read by
#                                osslsigncode itself: the password is on no
#                                command line)
#   HORALINK_SIGN_TIMESTAMP_URL  optional: an RFC 3161 time-stamp server
# Without HORALINK_SIGN_PFX the packages are built unsigned, said in one line.
#
# Windows' package manager: winget/ in the output folder gets one manifest
# (schema 1.6, multi-file: version, installer, en-US and ru-RU locales) for
# the MSIs of this run, each its own installer: its SHA-256, architecture,
# machine scope, ProductCode and UpgradeCode read from the built package,
# silent switches. HORALINK_RELEASE_URL (https) is where the MSIs will be
# published; without it the installer URLs are a placeholder under
# https://example.invalid/ to be replaced. HORALINK_WINGET_PROPERTIES
# (NAME=value words, the MSI's public properties) is put in the manifest as
# the switches every install through it passes.
#
# Usage: scripts/package.sh [--no-build] [--arch x64|x86] [--version X.Y.Z]
#                           [--out DIR] [--build64 DIR] [--build32 DIR]
#   --no-build     package the programs already built (the test command
#                  builds every preset itself)
#   --arch         one architecture only (default: both)
#   --version      the MSI's product version (default: the project's
#                  version with a third number 0); it also names the files
#   --out          where the packages go (default: dist)
#   --build64/32   the build trees to take the programs from (default:
#                  build/win64, build/win32)
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD

build=1
arches=(x64 x86)
version=
out=dist
declare -A build_dir=([x64]=build/win64 [x86]=build/win32)
declare -A preset=([x64]=win64 [x86]=win32)
declare -A suffix=([x64]=win64 [x86]=win32)
while [ $# -gt 0 ]; do
  case "$1" in
    --no-build) build=0; shift ;;
    --arch) arches=("$2"); shift 2 ;;
    --version) version=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --build64) build_dir[x64]=$2; shift 2 ;;
    --build32) build_dir[x86]=$2; shift 2 ;;
    *) echo "package.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
for arch in "${arches[@]}"; do
  case "$arch" in x64|x86) ;; *) echo "package.sh: --arch is x64 or x86" >&2; exit 2 ;; esac
done

# Signing is all or nothing: a certificate without its password file (or the
# reverse) is a mistake to stop at, not a reason to ship unsigned.
sign=0
if [ -n "${HORALINK_SIGN_PFX:-}" ] || [ -n "${HORALINK_SIGN_PASSWORD_FILE:-}" ]; then
  [ -f "${HORALINK_SIGN_PFX:-}" ] ||
    { echo "package.sh: HORALINK_SIGN_PFX must name the PKCS#12 file to sign with" >&2; exit 2; }
  [ -f "${HORALINK_SIGN_PASSWORD_FILE:-}" ] ||
    { echo "package.sh: HORALINK_SIGN_PASSWORD_FILE must name the file holding the certificate's password" >&2; exit 2; }
  command -v osslsigncode >/dev/null ||
    { echo "package.sh: signing needs osslsigncode (scripts/setup.sh test installs it)" >&2; exit 1; }
  sign=1
else
  echo "package.sh: HORALINK_SIGN_PFX is not set: programs and packages are not signed"
fi
winget_properties=${HORALINK_WINGET_PROPERTIES:-}
[[ "$winget_properties" =~ ^([A-Z][A-Z0-9_]*=[^\ \"\']+( +|$))*$ ]] ||
  { echo "package.sh: HORALINK_WINGET_PROPERTIES is NAME=value words without quotes or blanks in a value: $winget_properties" >&2; exit 2; }
release_url=${HORALINK_RELEASE_URL:-}
[ -z "$release_url" ] || [[ "$release_url" =~ ^https://[^\ ]+$ ]] ||
  { echo "package.sh: HORALINK_RELEASE_URL must be an https:// address" >&2; exit 2; }

if [ "$build" = 1 ]; then
  bash scripts/setup.sh package
  for arch in "${arches[@]}"; do
    cmake --preset "${preset[$arch]}" >/dev/null
    # shellcheck source=/dev/null
    source "${build_dir[$arch]}/product.sh"
    cmake --build "${build_dir[$arch]}" --target "$configurator_program" "$agent_program" "$service_program"
  done
fi

# A value of the build tree's CMake cache.
cache_value() {
  sed -n "s/^$2:[A-Z]*=//p" "$1/CMakeCache.txt" | head -n1
}

mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Signs one file in place: SHA-256, the product's name as the description,
# the time-stamp when a server is given. The password is read by
# osslsigncode from its file.
sign_file() {
  local timestamp=()
  [ -z "${HORALINK_SIGN_TIMESTAMP_URL:-}" ] || timestamp=(-ts "$HORALINK_SIGN_TIMESTAMP_URL")
  osslsigncode sign -pkcs12 "$HORALINK_SIGN_PFX" -readpass "$HORALINK_SIGN_PASSWORD_FILE" -h sha256 \
    -n "$product_name" "${timestamp[@]}" -in "$1" -out "$1.signed" >"$work/sign.log" 2>&1 ||
    { cat "$work/sign.log" >&2; echo "package.sh: signing $1 failed" >&2; exit 1; }
  mv -f "$1.signed" "$1"
}

# The group policy template, laid out as the PolicyDefinitions folder it is
# copied into (%SystemRoot%\PolicyDefinitions or the domain's central store).
copy_policy() {
  mkdir -p "$1/PolicyDefinitions/en-US" "$1/PolicyDefinitions/ru-RU"
  cp "$source_dir/packaging/policy/Horalink.admx" "$1/PolicyDefinitions/"
  cp "$source_dir/packaging/policy/en-US/Horalink.adml" "$1/PolicyDefinitions/en-US/"
  cp "$source_dir/packaging/policy/ru-RU/Horalink.adml" "$1/PolicyDefinitions/ru-RU/"
}
rm -rf "$out/PolicyDefinitions"
copy_policy "$out"
echo "$out/PolicyDefinitions"
msis=()

for arch in "${arches[@]}"; do
  tree=${build_dir[$arch]}
  [ -f "$tree/CMakeCache.txt" ] && [ -f "$tree/product.sh" ] ||
    { echo "package.sh: $tree is not a configured build tree" >&2; exit 1; }
  # The product's name, version and programs as the tree was configured.
  # shellcheck source=/dev/null
  source "$tree/product.sh"
  programs=("$configurator_program.exe" "$agent_program.exe" "$service_program.exe")
  for program in "${programs[@]}"; do
    [ -f "$tree/bin/$program" ] || { echo "package.sh: $tree/bin/$program is missing; build it first" >&2; exit 1; }
  done
  # The programs as they are packaged: copied from the tree (which stays as
  # built) with its product.sh, and signed there when signing.
  staged=$work/tree-$arch
  mkdir -p "$staged/bin"
  cp "$tree/product.sh" "$staged/"
  for program in "${programs[@]}"; do
    cp "$tree/bin/$program" "$staged/bin/"
    [ "$sign" = 0 ] || sign_file "$staged/bin/$program"
  done
  maker=$(cache_value "$tree" HORALINK_MAKER_COMPANY)
  msi_version=${version:-$product_version.0}
  name_version=${version:-$product_version}
  name=$product_name-$name_version-${suffix[$arch]}

  # The zip: one folder holding the two programs (not the service), the
  # guide, which is Windows-1251 text with CR LF line ends like the programs'
  # own files, and the group policy template for an administrator who
  # installs the MSI.
  stage=$work/$arch/$product_name
  mkdir -p "$stage"
  cp "$staged/bin/$configurator_program.exe" "$staged/bin/$agent_program.exe" "$stage/"
  iconv -f UTF-8 -t CP1251 "$source_dir/packaging/Readme.txt" | sed 's/$/\r/' >"$stage/Readme.txt"
  copy_policy "$stage"
  rm -f "$out/$name.zip"
  (cd "$work/$arch" && zip -q -X -r "$out/$name.zip" "$product_name")

  bash "$source_dir/packaging/make-msi.sh" "$arch" "$msi_version" "$maker" "$staged" "$out/$name.msi"
  [ "$sign" = 0 ] || sign_file "$out/$name.msi"
  echo "$out/$name.zip"
  echo "$out/$name.msi"
  msis+=("$arch|$out/$name.msi")
done

[ -n "$release_url" ] ||
  echo "package.sh: HORALINK_RELEASE_URL is not set: the winget manifest's installer URLs are placeholders"
bash "$source_dir/packaging/make-winget.sh" "$out/winget" "$msi_version" "$maker" "$product_name" \
  "${release_url:-https://example.invalid/$product_name/$msi_version}" "$winget_properties" "${msis[@]}"
