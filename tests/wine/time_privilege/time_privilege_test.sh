#!/usr/bin/env bash
# Under Wine: a process can enable the system-time privilege, and one that
# without_time_privilege.exe starts cannot (what the clock service's probe
# sees in each), and gets its arguments unchanged.
# Usage: time_privilege_test.sh <win64 bin folder>
set -uo pipefail
bin=$1
run=${HORALINK_WINE_RUNNER:?the Wine runner}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

windows_path() { local p=$1; echo "Z:${p//\//\\}"; }
probe=$(windows_path "$bin/time_privilege_probe.exe")

# check NAME EXPECTED_RC COMMAND...
check() {
  local name=$1 want=$2
  shift 2
  "$@" >"$work/out" 2>&1
  local rc=$?
  if [ "$rc" -eq "$want" ]; then
    echo "ok: $name (exit $rc)"
  else
    echo "FAILED: $name: exit $rc, expected $want"; cat "$work/out"
    failures=$((failures + 1))
  fi
}

check "a process started as usual can enable it" 10 "$run" "$bin/time_privilege_probe.exe"
check "a process started without it cannot" 20 "$run" "$bin/without_time_privilege.exe" "$probe"

# Three arguments, with a blank, a quote and trailing backslashes: 20 + 3.
export HORALINK_PROBE_ARGS
HORALINK_PROBE_ARGS=$(windows_path "$work/args.txt")
check "arguments pass through" 23 "$run" "$bin/without_time_privilege.exe" "$probe" "a b" 'x"y' 'C:\dir\'
printf '[a b]\n[x"y]\n[C:\\dir\\]\n' >"$work/expected.txt"
if ! cmp -s <(tr -d '\r' <"$work/args.txt" | sed '1s/^\xEF\xBB\xBF//') "$work/expected.txt"; then
  echo "FAILED: the arguments arrived as:"; cat "$work/args.txt"
  failures=$((failures + 1))
fi
unset HORALINK_PROBE_ARGS

check "--no-wait returns at once" 0 "$run" "$bin/without_time_privilege.exe" --no-wait "$probe"
if ! grep -Eq '^[0-9]+[[:space:]]*$' "$work/out"; then
  echo "FAILED: --no-wait printed no process id:"; cat "$work/out"
  failures=$((failures + 1))
fi
check "a program that does not exist is the tool's failure" 125 \
  "$run" "$bin/without_time_privilege.exe" 'Z:\does\not\exist.exe'
check "no program is a usage error" 125 "$run" "$bin/without_time_privilege.exe"

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
