#!/usr/bin/env bash
# The README's run command on a machine without Wine. With no wine on PATH,
# scripts/run.sh configures and builds horalink-sync in a tree of its own,
# starts a local chronyd on a free loopback port and gets a usable reply, and
# no process it started outlives it. On the same PATH, configuring the native
# preset (the test command's) must stop and name Wine, not drop the Wine
# tests quietly.
# Usage: run_without_wine_test.sh SOURCE_DIR WORK_DIR
set -euo pipefail
source_dir=$1 work=$2
rm -rf "$work"
mkdir -p "$work/tmp"

# Whatever still runs from this test's temporary folder: run.sh's chronyd,
# if run.sh failed to stop it.
leftovers() { pgrep -f -- "$work/tmp/" || true; }
trap 'for pid in $(leftovers); do kill "$pid" 2>/dev/null || true; done' EXIT

# A PATH without Wine: each folder on PATH that holds a wine* program is
# replaced by a folder of links to everything else in it.
no_wine_path=
index=0
IFS=: read -ra folders <<<"$PATH"
for folder in "${folders[@]}"; do
  [ -d "$folder" ] || continue
  if compgen -G "$folder/wine*" >/dev/null; then
    index=$((index + 1))
    copy=$work/path/$index
    mkdir -p "$copy"
    programs=()
    for program in "$folder"/*; do
      case ${program##*/} in wine*) ;; *) programs+=("$program") ;; esac
    done
    ln -s -t "$copy" "${programs[@]}"
    folder=$copy
  fi
  no_wine_path=${no_wine_path:+$no_wine_path:}$folder
done
if env PATH="$no_wine_path" sh -c 'command -v wine' >/dev/null; then
  echo "FAIL: wine is still found on the PATH meant to lack it" >&2
  exit 1
fi

port=$(python3 -c 'import socket; s=socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
failures=0

status=0
output=$(env PATH="$no_wine_path" TMPDIR="$work/tmp" HORALINK_RUN_BUILD_DIR="$work/build" HORALINK_RUN_PORT="$port" \
         bash "$source_dir/scripts/run.sh" --timeout 2000 2>&1) || status=$?
echo "run.sh without Wine:"; echo "$output" | sed 's/^/  /'
if [ "$status" != 0 ]; then
  echo "FAIL: run.sh exited with $status"; failures=$((failures + 1))
elif ! grep -q "^Server: *127.0.0.1:$port\$" <<<"$output" || ! grep -q '^Offset: ' <<<"$output"; then
  echo "FAIL: run.sh did not report a usable reply from 127.0.0.1:$port"; failures=$((failures + 1))
fi
left=$(leftovers)
if [ -n "$left" ]; then
  echo "FAIL: processes left running after run.sh: $left"; failures=$((failures + 1))
fi

status=0
output=$(cd "$source_dir" && env PATH="$no_wine_path" cmake --preset native -B "$work/native" 2>&1) || status=$?
if [ "$status" = 0 ] || ! grep -q 'wine is not on PATH' <<<"$output"; then
  echo "FAIL: configuring the native preset without Wine did not stop naming Wine (exit $status):"
  echo "$output" | tail -20 | sed 's/^/  /'
  failures=$((failures + 1))
else
  echo "native preset without Wine: configure stopped and named Wine, as it must"
fi

[ "$failures" = 0 ] && echo "run command without Wine: passed"
exit "$failures"
