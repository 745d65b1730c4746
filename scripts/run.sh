#!/usr/bin/env bash
# Sets up this machine for running, builds horalink-sync natively (the run
# preset: no tests, no Wine) and asks the default time server 127.0.0.1:123
# for the time. When nothing answers there, a local chronyd is started on
# that port for the run, in its mode that never touches this machine's
# clock, and stopped afterwards by its process id. Extra arguments go to
# horalink-sync.
# HORALINK_RUN_BUILD_DIR and HORALINK_RUN_PORT give a build tree and a
# loopback port other than build/run and 123, so a test can run this same
# path beside everything else.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${HORALINK_RUN_BUILD_DIR:-build/run}
port=${HORALINK_RUN_PORT:-}
server_args=()
if [ -n "$port" ]; then
  server_args=(--server 127.0.0.1 --port "$port")
fi

bash scripts/setup.sh run
cmake --preset run -B "$build" >/dev/null
cmake --build "$build" --target horalink-sync >/dev/null
tool=$build/bin/horalink-sync

if ! "$tool" "${server_args[@]}" --timeout 500 >/dev/null 2>&1; then
  if [ "$(id -u)" != 0 ]; then
    echo "No time server answers on 127.0.0.1:${port:-123}, and starting chronyd needs root." >&2
    exit 1
  fi
  dir=$(mktemp -d)
  trap 'bash tests/peer/chronyd-local.sh stop "$dir"; rm -rf "$dir"' EXIT
  trap 'exit 1' INT TERM HUP
  bash tests/peer/chronyd-local.sh start "$dir" "${port:-123}"
  # chronyd may take a moment before it serves its local reference.
  for _ in $(seq 1 20); do
    "$tool" "${server_args[@]}" --timeout 200 >/dev/null 2>&1 && break
    sleep 0.2
  done
fi
"$tool" "${server_args[@]}" "$@"
