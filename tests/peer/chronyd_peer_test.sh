#!/usr/bin/env bash
# horalink-sync against a real peer nobody here wrote: a local chronyd.
# Usage: chronyd_peer_test.sh NATIVE_TOOL [WINE_RUNNER WINDOWS_TOOL]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
native_tool=$1 wine_runner=${2:-} windows_tool=${3:-}

dir=$(mktemp -d)
trap 'bash "$here/chronyd-local.sh" stop "$dir"; rm -rf "$dir"' EXIT
port=$(python3 -c 'import socket; s=socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
bash "$here/chronyd-local.sh" start "$dir" "$port"

failures=0
# Runs one client and checks for a usable reply with an offset of a few ms.
check() {
  local name=$1; shift
  local output status=0
  output=$("$@" --server 127.0.0.1 --port "$port" --timeout 2000 2>&1) || status=$?
  echo "$name:"; echo "$output" | sed 's/^/  /'
  if [ "$status" != 0 ]; then
    echo "FAIL $name: exit code $status"; failures=$((failures + 1)); return
  fi
  local offset
  offset=$(echo "$output" | sed -n 's/^Offset: *\([-+0-9.]*\) s.*/\1/p' | tr -d '\r')
  if ! awk -v o="$offset" 'BEGIN { exit !(o != "" && o >= -0.010 && o <= 0.010) }'; then
    echo "FAIL $name: offset '$offset' is not within 10 ms of zero"; failures=$((failures + 1))
  fi
}

# chronyd may take a moment before it serves its local reference.
for _ in $(seq 1 20); do
  "$native_tool" --port "$port" --timeout 200 >/dev/null 2>&1 && break
  sleep 0.2
done

check native "$native_tool"
if [ -n "$windows_tool" ]; then
  check wine "$wine_runner" "$windows_tool"
fi
[ "$failures" = 0 ] && echo "chronyd peer: all clients got a usable reply"
exit "$failures"
