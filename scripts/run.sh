#!/usr/bin/env bash
# Sets up this machine for running, builds the release programs (preset
# win64), lays them out as an install folder (build/run/Horalink/), makes
# sure an SNTP server answers on 127.0.0.1:123 and opens the Configurator
# under Wine with the Russian locale.
#
# When no time server answers there, a local chronyd is started on that port
# for the run, in its mode that never touches this machine's clock, and
# stopped afterwards by its process id (horalink-sync, built natively with
# the run preset, asks). With a display (DISPLAY set) the Configurator opens
# on it for the user, and the command returns when it is closed. Without
# one, it runs on a virtual display: "&Синхронизировать сейчас" is pressed,
# a screenshot of the window is saved, the status bar's text and the
# screenshot's path are printed, the window is closed, and the command
# exits 0 only when the clock was synchronised.
#
# HORALINK_RUN_BUILD_DIR, HORALINK_RUN_WIN64_BUILD_DIR and HORALINK_RUN_PORT
# give build trees and a loopback port other than build/run, build/win64 and
# 123, so a test can run this same path beside everything else;
# HORALINK_RUN_TOOL names a horalink-sync already built (the test's native
# tree), so that the test does not build it a second time.
set -euo pipefail
cd "$(dirname "$0")/.."

build=$(realpath -m "${HORALINK_RUN_BUILD_DIR:-build/run}")
win64=$(realpath -m "${HORALINK_RUN_WIN64_BUILD_DIR:-build/win64}")
port=${HORALINK_RUN_PORT:-}
server_args=()
if [ -n "$port" ]; then
  server_args=(--server 127.0.0.1 --port "$port")
fi

bash scripts/setup.sh run
# shellcheck source=tests/wine/wine-loaders.sh
source tests/wine/wine-loaders.sh
[ -x "$wine64_loader" ] || {
  echo "Wine is missing (no 64-bit loader $wine64_loader), and the Configurator runs under Wine: bash scripts/setup.sh run installs it." >&2
  exit 1
}

echo "Building the programs..."
if [ -n "${HORALINK_RUN_TOOL:-}" ]; then
  tool=$HORALINK_RUN_TOOL
else
  cmake --preset run -B "$build" >/dev/null
  cmake --build "$build" --target horalink-sync >/dev/null
  tool=$build/bin/horalink-sync
fi
cmake --preset win64 -B "$win64" >/dev/null
# The product's name and programs as the tree was configured.
# shellcheck source=/dev/null
source "$win64/product.sh"
configurator=$configurator_program.exe
cmake --build "$win64" --target "$configurator_program" "$agent_program" configurator_sync_now >/dev/null

# The install folder: both programs side by side, as an installer lays them out.
folder=$build/$product_name
mkdir -p "$folder"
cp "$win64/bin/$configurator" "$win64/bin/$agent_program.exe" "$folder/"
if [ -n "$port" ]; then
  # The Configurator asks the server of its Settings.ini; the standard port
  # box must be clear for another port to count.
  printf '[Settings]\r\nLastServer=127.0.0.1\r\nLastPort=%s\r\nLockPort=0\r\n' "$port" >"$folder/Settings.ini"
fi

cleanup=()
finish() { for step in "${cleanup[@]}"; do eval "$step" || true; done; }
trap finish EXIT
trap 'exit 1' INT TERM HUP

if ! "$tool" "${server_args[@]}" --timeout 500 >/dev/null 2>&1; then
  if [ "$(id -u)" != 0 ]; then
    echo "No time server answers on 127.0.0.1:${port:-123}, and starting chronyd needs root." >&2
    exit 1
  fi
  chronyd_dir=$(mktemp -d)
  cleanup+=("bash tests/peer/chronyd-local.sh stop '$chronyd_dir'; rm -rf '$chronyd_dir'")
  bash tests/peer/chronyd-local.sh start "$chronyd_dir" "${port:-123}"
  # chronyd may take a moment before it serves its local reference.
  for _ in $(seq 1 20); do
    "$tool" "${server_args[@]}" --timeout 200 >/dev/null 2>&1 && break
    sleep 0.2
  done
fi

# Wine in a prefix of the run's own, with the Russian locale.
export HORALINK_WINEPREFIX=$build/wineprefix
[ -f "$HORALINK_WINEPREFIX/system.reg" ] || bash tests/wine/run-wine.sh --init
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

if [ -n "${DISPLAY:-}" ]; then
  echo "Opening the Configurator on $DISPLAY; the command ends when it is closed."
  runner=$PWD/tests/wine/run-wine.sh
  (cd "$folder" && bash "$runner" "$folder/$configurator")
  exit 0
fi

# No display: a virtual one, and the driver presses the sync button.
shots=$build/screenshots
result=$(mktemp)
cleanup+=("rm -f '$result'")
status=0
bash tests/e2e/run-e2e.sh --artifacts "$shots" -- "$win64/bin/configurator_sync_now.exe" \
  "$(windows_path "$folder/$configurator")" "$(windows_path "$result")" >/dev/null || status=$?
echo "Status bar: $(cat "$result")"
if [ -f "$shots/configurator.png" ]; then
  echo "Screenshot: $shots/configurator.png"
fi
if [ "$status" != 0 ]; then
  echo "The clock was not synchronised." >&2
fi
exit "$status"
