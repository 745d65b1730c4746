#!/usr/bin/env bash
# Which of Wine's loaders run-wine.sh starts, with stand-in loaders that
# only say who they are (HORALINK_WINE_DIR), so it runs on any machine,
# whatever its kernel runs: a 64-bit program and Wine's own tools with the
# 64-bit loader, a 32-bit program with the 32-bit one, everything in a
# 32-bit prefix with the 32-bit one, and WINELOADER naming the loader
# started (Wine takes the other one from it for a child of the other kind).
# A 64-bit program is refused in a 32-bit prefix.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

loaders=$work/loaders
mkdir -p "$loaders"
for loader in wine wine64; do
  cat >"$loaders/$loader" <<EOF
#!/bin/sh
# Stands in for Wine's loader: says which one ran, with what, and makes the
# prefix's registry when asked to boot it.
line="$loader WINELOADER=\$WINELOADER WINEARCH=\${WINEARCH:-} \$*"
echo "\$line"
if [ "\$1" = wineboot ]; then echo "\$line" >"\$WINEPREFIX/system.reg"; fi
exit 0
EOF
done
printf '#!/bin/sh\nexit 0\n' >"$loaders/wineserver"
chmod +x "$loaders"/*

# The smallest files with a PE header of the given machine (hex, little
# endian): the DOS header's e_lfanew points at the PE signature.
pe_file() {
  python3 - "$1" "$2" <<'PY'
import struct, sys
header = bytearray(b"MZ" + bytes(62))
struct.pack_into("<I", header, 0x3C, 64)
open(sys.argv[1], "wb").write(bytes(header) + b"PE\0\0" + struct.pack("<H", int(sys.argv[2], 16)) + bytes(18))
PY
}
pe_file "$work/program64.exe" 8664
pe_file "$work/program32.exe" 014c
printf 'MZ but no PE header' >"$work/not-pe.exe"

failures=0
# case ARCH EXPECTED_PREFIX_OF_OUTPUT ARGS...: the runner's first line of
# output (the stand-in's) starts with EXPECTED.
case_of() {
  local arch=$1 expected=$2 output status=0
  shift 2
  output=$(HORALINK_WINE_DIR=$loaders HORALINK_WINEARCH=$arch HORALINK_WINEPREFIX=$work/prefix-$arch \
           bash "$here/run-wine.sh" "$@" 2>&1) || status=$?
  if [[ "$output" == "$expected"* ]]; then
    echo "ok: $arch prefix, $*: $expected"
  else
    echo "FAIL: $arch prefix, $*: got [$output] (exit $status), expected [$expected...]"
    failures=$((failures + 1))
  fi
}
mkdir -p "$work/prefix-win64" "$work/prefix-win32"
case_of win64 "wine64 WINELOADER=$loaders/wine64 WINEARCH= $work/program64.exe" "$work/program64.exe"
case_of win64 "wine WINELOADER=$loaders/wine WINEARCH= $work/program32.exe" "$work/program32.exe"
case_of win64 "wine64 WINELOADER=$loaders/wine64 WINEARCH= reg query" reg query
case_of win64 "wine64 WINELOADER=$loaders/wine64 WINEARCH= $work/not-pe.exe" "$work/not-pe.exe"
case_of win32 "wine WINELOADER=$loaders/wine WINEARCH= $work/program32.exe" "$work/program32.exe"
case_of win32 "wine WINELOADER=$loaders/wine WINEARCH= msiexec /i" msiexec /i
case_of win32 "run-wine.sh: $work/program64.exe is a 64-bit program, and this prefix is 32-bit" "$work/program64.exe"
# Making a prefix: its kind is given to wineboot, through the loader of that kind.
for arch in win64 win32; do
  rm -f "$work/prefix-$arch/system.reg"
  loader=wine64; [ "$arch" = win32 ] && loader=wine
  expected="$loader WINELOADER=$loaders/$loader WINEARCH=$arch wineboot -i"
  HORALINK_WINE_DIR=$loaders HORALINK_WINEARCH=$arch HORALINK_WINEPREFIX=$work/prefix-$arch \
    bash "$here/run-wine.sh" --init || true
  booted=$(cat "$work/prefix-$arch/system.reg" 2>/dev/null || echo "no prefix")
  if [ "$booted" = "$expected" ]; then
    echo "ok: --init of a $arch prefix: $expected"
  else
    echo "FAIL: --init of a $arch prefix ran [$booted], expected [$expected]"
    failures=$((failures + 1))
  fi
done
# Wine's loader missing: the runner says which, rather than starting another.
rm "$loaders/wine"
case_of win64 "run-wine.sh: Wine's loader $loaders/wine is missing, and $work/program32.exe needs it" "$work/program32.exe"

[ "$failures" = 0 ] && echo "loader choice: passed"
exit "$failures"
