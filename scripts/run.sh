#!/usr/bin/env bash
# Sets up this machine, builds horalink-sync and asks the default time server
# 127.0.0.1:123 for the time. When nothing answers there, a local chronyd is
# started on that port for the run, in its mode that never touches this
# machine's clock, and stopped afterwards. Extra arguments go to horalink-sync.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh run
cmake --preset native >/dev/null
cmake --build --preset native --target horalink-sync >/dev/null
tool=build/native/bin/horalink-sync

if ! "$tool" --timeout 500 >/dev/null 2>&1; then
  if [ "$(id -u)" != 0 ]; then
    echo "No time server answers on 127.0.0.1:123, and starting one on that port needs root." >&2
    exit 1
  fi
  dir=$(mktemp -d)
  trap 'kill "$(cat "$dir/chronyd.pid" 2>/dev/null)" 2>/dev/null || true; rm -rf "$dir"' EXIT
  bash tests/peer/chronyd-local.sh start "$dir" 123
fi
"$tool" "$@"
