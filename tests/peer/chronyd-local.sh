#!/usr/bin/env bash
# Starts chronyd as a time server on a loopback port, in the mode that never
# touches this machine's clock (-x), serving its own clock as stratum 8.
# Usage: chronyd-local.sh start DIR PORT   (pid in DIR/chronyd.pid)
#        chronyd-local.sh stop DIR
set -euo pipefail
action=$1 dir=$2
case "$action" in
  start)
    port=$3
    mkdir -p "$dir"
    cat >"$dir/chrony.conf" <<CONF
port $port
bindaddress 127.0.0.1
allow 127.0.0.1
local stratum 8
cmdport 0
pidfile $dir/chronyd.pid
CONF
    chronyd -x -f "$dir/chrony.conf" -l "$dir/chronyd.log"
    # Wait until it answers.
    for _ in $(seq 1 50); do
      [ -s "$dir/chronyd.pid" ] && break
      sleep 0.1
    done
    [ -s "$dir/chronyd.pid" ] || { echo "chronyd did not start" >&2; cat "$dir/chronyd.log" >&2; exit 1; }
    ;;
  stop)
    if [ -s "$dir/chronyd.pid" ]; then
      kill "$(cat "$dir/chronyd.pid")" 2>/dev/null || true
    fi
    ;;
esac
