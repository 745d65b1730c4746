#!/usr/bin/env bash
# Builds the packages the install.msi_* tests read or installs, once, into a
# folder they share, in two sets so that the tests that need the first
# alone start while the second is built:
#   current  scripts/package.sh from the win64 and win32 trees at the
#            project's version (X.Y, whose MSI is X.Y.0): zips and MSIs
#            (the fixture msi_packages);
#   higher   four higher x64 versions to upgrade to (X.Y.1 to X.Y.4), and the
#            previous package, which kept Settings.ini and Log.txt in the
#            install folder for users to write: its own make-msi.sh and the
#            headers it reads, from the last commit of that layout,
#            packaging this build's programs at the lowest version (the
#            fixture msi_packages_higher).
# Usage: msi_packages.sh SOURCE_DIR WIN64_BUILD_DIR WIN32_BUILD_DIR PACKAGES_DIR current|higher
set -euo pipefail
source_dir=$1 win64=$2 win32=$3 out=$4 set=$5
# shellcheck source=/dev/null
source "$win64/product.sh"
version=$product_version
mkdir -p "$out"
case $set in
  current)
    rm -rf "$out/v1"
    bash "$source_dir/scripts/package.sh" --no-build --build64 "$win64" --build32 "$win32" --out "$out/v1" >/dev/null
    ;;
  higher)
    for higher in "$version.1" "$version.2" "$version.3" "$version.4"; do
      rm -rf "${out:?}/$higher"
      bash "$source_dir/scripts/package.sh" --no-build --arch x64 --build64 "$win64" --version "$higher" --out "$out/$higher" >/dev/null
    done
    previous_commit=73ecc49853b74a13045f648d5ffe3c75d566604e
    rm -rf "$out/previous"
    for file in packaging/make-msi.sh src/sync/time_service_protocol.h src/product/event_catalogue.h; do
      mkdir -p "$(dirname "$out/previous/$file")"
      git -C "$source_dir" show "$previous_commit:$file" >"$out/previous/$file"
    done
    bash "$out/previous/packaging/make-msi.sh" x64 "$version.0" "$(sed -n 's/^HORALINK_MAKER_COMPANY:[A-Z]*=//p' "$win64/CMakeCache.txt")" \
      "$win64" "$out/previous/Horalink-$version.0-win64-previous.msi"
    ;;
  *) echo "msi_packages.sh: the set is current or higher, not $set" >&2; exit 2 ;;
esac
