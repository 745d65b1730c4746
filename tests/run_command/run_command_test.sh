#!/usr/bin/env bash
# The README's run command. On a machine without a display, scripts/run.sh
# builds the programs, lays out the install folder, starts a local chronyd
# on a free loopback port, presses the Configurator's sync button under Wine
# on a virtual display, prints the status bar's text and the screenshot's
# path, exits 0, and leaves no process it started running. Wine is what
# shows the programs: on a machine without it the run command stops at once and
# names it, and configuring the native preset (the test command's) stops and
# names it too, rather than dropping the Wine tests quietly.
# The native tree's horalink-sync stands in for the one run.sh would build
# with the run preset: the same sources and compiler, built once.
# Usage: run_command_test.sh SOURCE_DIR WIN64_BUILD_DIR WORK_DIR SYNC_TOOL
set -euo pipefail
source_dir=$1 win64=$2 work=$3 sync_tool=$4
rm -rf "$work"
mkdir -p "$work/tmp"

# Whatever still runs from this test's temporary folder: run.sh's chronyd or
# the virtual display, if run.sh failed to stop them.
leftovers() { pgrep -f -- "$work/tmp/" || true; }
trap 'for pid in $(leftovers); do kill "$pid" 2>/dev/null || true; done' EXIT

# A machine without Wine: its loaders' folder (HORALINK_WINE_DIR, which every
# script and the configure step take them from) is empty.
no_wine=$work/no-wine
mkdir -p "$no_wine"

port=$(python3 -c 'import socket; s=socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
failures=0

status=0
output=$(env -u DISPLAY TMPDIR="$work/tmp" HORALINK_RUN_BUILD_DIR="$work/build" HORALINK_RUN_WIN64_BUILD_DIR="$win64" \
         HORALINK_RUN_PORT="$port" HORALINK_RUN_TOOL="$sync_tool" bash "$source_dir/scripts/run.sh" 2>&1) || status=$?
echo "run.sh without a display:"; echo "$output" | sed 's/^/  /'
screenshot=$(sed -n 's/^Screenshot: //p' <<<"$output")
if [ "$status" != 0 ]; then
  echo "FAIL: run.sh exited with $status"; failures=$((failures + 1))
elif ! grep -q '^Status bar: Время успешно синхронизировано ' <<<"$output"; then
  echo "FAIL: run.sh did not print the status bar of a synchronised clock"; failures=$((failures + 1))
elif [[ "$screenshot" != "$work/build/"* ]] || [ "$(head -c 8 "$screenshot" | od -An -tx1 | tr -d ' \n')" != 89504e470d0a1a0a ]; then
  echo "FAIL: run.sh did not print the path of a PNG screenshot in its build tree: [$screenshot]"; failures=$((failures + 1))
fi
left=$(leftovers)
if [ -n "$left" ]; then
  echo "FAIL: processes left running after run.sh: $left"; failures=$((failures + 1))
fi

# Runs a command on a machine without Wine; it must stop and name Wine.
expect_stop_naming_wine() {
  local what=$1 status=0 output
  shift
  output=$("$@" 2>&1) || status=$?
  if [ "$status" = 0 ] || ! grep -q 'Wine is missing (no 64-bit loader' <<<"$output"; then
    echo "FAIL: $what without Wine did not stop naming Wine (exit $status):"
    echo "$output" | tail -20 | sed 's/^/  /'
    failures=$((failures + 1))
  else
    echo "$what without Wine: stopped and named Wine, as it must"
  fi
}
expect_stop_naming_wine run.sh env -u DISPLAY HORALINK_WINE_DIR="$no_wine" TMPDIR="$work/tmp" HORALINK_RUN_BUILD_DIR="$work/build" \
  HORALINK_RUN_WIN64_BUILD_DIR="$win64" HORALINK_RUN_PORT="$port" bash "$source_dir/scripts/run.sh"
expect_stop_naming_wine "the native preset" \
  env -C "$source_dir" HORALINK_WINE_DIR="$no_wine" cmake --preset native -B "$work/native"

[ "$failures" = 0 ] && echo "run command: passed"
exit "$failures"
