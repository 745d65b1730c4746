#!/usr/bin/env bash
# horalink-sync against a real peer nobody here wrote: a local chronyd, over IPv4 and IPv6.
# Usage: chronyd_peer_test.sh NATIVE_TOOL [WINE_RUNNER WINDOWS_TOOL]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
native_tool=$1 wine_runner=${2:-} windows_tool=${3:-}

# A port free on both families, and whether this machine has ::1 at all.
read -r port has_ipv6 < <(python3 - <<'PY'
import socket
try:
    with socket.socket(socket.AF_INET6, socket.SOCK_DGRAM) as s:
        s.bind(("::1", 0))
    with socket.socket(socket.AF_INET6, socket.SOCK_DGRAM) as s:
        s.setsockopt(socket.IPPROTO_IPV6, socket.IPV6_V6ONLY, 0)
        s.bind(("::", 0))
        print(s.getsockname()[1], 1)
except OSError:
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        s.bind(("127.0.0.1", 0))
        print(s.getsockname()[1], 0)
PY
)

dir=$(mktemp -d)
trap 'bash "$here/chronyd-local.sh" stop "$dir"; rm -rf "$dir"' EXIT
if [ "$has_ipv6" = 1 ]; then
  bash "$here/chronyd-local.sh" start "$dir" "$port" 127.0.0.1 ::1
else
  bash "$here/chronyd-local.sh" start "$dir" "$port"
fi

failures=0
# Runs one client against SERVER and checks for a usable reply with an offset
# of a few ms. MODE "probe" differs only when the client fails: that is not
# counted, and check returns the client's exit code.
check() {
  local name=$1 server=$2 mode=$3; shift 3
  local output status=0
  output=$("$@" --server "$server" --port "$port" --timeout 2000 2>&1) || status=$?
  echo "$name, $server:"; echo "$output" | sed 's/^/  /'
  if [ "$mode" = probe ] && [ "$status" != 0 ]; then return "$status"; fi
  if [ "$status" != 0 ]; then
    echo "FAIL $name, $server: exit code $status"; failures=$((failures + 1)); return 0
  fi
  local offset
  offset=$(echo "$output" | sed -n 's/^Offset: *\([-+0-9.]*\) s.*/\1/p' | tr -d '\r')
  if ! awk -v o="$offset" 'BEGIN { exit !(o != "" && o >= -0.010 && o <= 0.010) }'; then
    echo "FAIL $name, $server: offset '$offset' is not within 10 ms of zero"; failures=$((failures + 1))
  fi
  return 0
}

# Both ways of writing the IPv6 loopback address. A tool whose usage names no
# IPv6 and that cannot reach ::1 does not speak IPv6 yet: that case is
# skipped, and said so. Once its usage names IPv6, or it reaches ::1, every
# IPv6 case must pass.
check_ipv6() {
  local name=$1; shift
  if [ "$has_ipv6" != 1 ]; then
    echo "SKIP $name over IPv6: this machine has no ::1"; return
  fi
  local mode=check
  "$native_tool" --help 2>&1 | grep -q 'IPv6' || mode=probe
  if ! check "$name" ::1 "$mode" "$@"; then
    echo "SKIP $name over IPv6: horalink-sync does not speak IPv6 yet (its usage names no IPv6, and ::1 failed)"
    return
  fi
  check "$name" '[::1]' check "$@"
}

# chronyd may take a moment before it serves its local reference.
for _ in $(seq 1 20); do
  "$native_tool" --server 127.0.0.1 --port "$port" --timeout 200 >/dev/null 2>&1 && break
  sleep 0.2
done

check native 127.0.0.1 check "$native_tool"
check_ipv6 native "$native_tool"
if [ -n "$windows_tool" ]; then
  check wine 127.0.0.1 check "$wine_runner" "$windows_tool"
  check_ipv6 wine "$wine_runner" "$windows_tool"
fi
[ "$failures" = 0 ] && echo "chronyd peer: all clients got a usable reply"
exit "$failures"
