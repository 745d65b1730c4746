#!/usr/bin/env bash
# Starts chronyd as a time server on a loopback port, in the mode that never
# touches this machine's clock (-x), serving its own clock as stratum 8, and
# stops it again by the process id it wrote. It opens no command socket, so a
# chronyd that already runs on this machine keeps its own and is never touched.
# Usage: chronyd-local.sh start DIR PORT [ADDRESS...]  (pid in DIR/chronyd.pid;
#                                                      each ADDRESS an IPv4 loopback
#                                                      address or ::1, at most one of
#                                                      each; 127.0.0.1 unless given)
#        chronyd-local.sh stop DIR                     (waits until that chronyd has ended)
set -euo pipefail
action=$1 dir=$2
case "$action" in
  start)
    port=$3
    addresses=("${@:4}")
    [ ${#addresses[@]} -gt 0 ] || addresses=(127.0.0.1)
    # chronyd binds one address of each family; it answers only the clients
    # allowed, here this machine's own loopback.
    binds="" ipv4=0 ipv6=0
    for address in "${addresses[@]}"; do
      if [[ "$address" =~ ^127\.[0-9]+\.[0-9]+\.[0-9]+$ ]]; then
        ipv4=$((ipv4 + 1)); binds+="bindaddress $address"$'\n'"allow 127.0.0.1"$'\n'
      elif [ "$address" = ::1 ]; then
        ipv6=$((ipv6 + 1)); binds+="bindaddress ::1"$'\n'"allow ::1"$'\n'
      else
        echo "chronyd-local.sh: $address is not a loopback address" >&2; exit 2
      fi
    done
    [ "$ipv4" -le 1 ] && [ "$ipv6" -le 1 ] || { echo "chronyd-local.sh: at most one IPv4 and one IPv6 address" >&2; exit 2; }
    mkdir -p "$dir"
    cat >"$dir/chrony.conf" <<CONF
port $port
${binds}local stratum 8
cmdport 0
bindcmdaddress /
pidfile $dir/chronyd.pid
CONF
    chronyd -x -f "$dir/chrony.conf" -l "$dir/chronyd.log"
    # Wait until it has written its process id.
    for _ in $(seq 1 50); do
      [ -s "$dir/chronyd.pid" ] && break
      sleep 0.1
    done
    [ -s "$dir/chronyd.pid" ] || { echo "chronyd did not start" >&2; cat "$dir/chronyd.log" >&2; exit 1; }
    ;;
  stop)
    [ -s "$dir/chronyd.pid" ] || exit 0
    pid=$(cat "$dir/chronyd.pid")
    kill "$pid" 2>/dev/null || exit 0
    for _ in $(seq 1 50); do
      kill -0 "$pid" 2>/dev/null || exit 0
      sleep 0.1
    done
    echo "chronyd (pid $pid) did not end within 5 s" >&2
    exit 1
    ;;
  *)
    echo "Usage: chronyd-local.sh start DIR PORT [ADDRESS...] | stop DIR" >&2
    exit 2
    ;;
esac
