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
  cp "$tree/bin/$configurator_program.exe" "$tree/bin/$agent_program.exe" "$stage/"
  iconv -f UTF-8 -t CP1251 "$source_dir/packaging/Readme.txt" | sed 's/$/\r/' >"$stage/Readme.txt"
  copy_policy "$stage"
  rm -f "$out/$name.zip"
  (cd "$work/$arch" && zip -q -X -r "$out/$name.zip" "$product_name")

  bash "$source_dir/packaging/make-msi.sh" "$arch" "$msi_version" "$maker" "$tree" "$out/$name.msi"
  echo "$out/$name.zip"
  echo "$out/$name.msi"
done
