#!/usr/bin/env bash
# HoralinkService.exe under Wine, in a prefix of this test's own (a service
# installed there must not disturb the other Wine tests): installed and
# started through the service manager, asked over its pipe by a raw client
# (time_service_probe.exe), against a local chronyd that serves this
# machine's own time, so the clock it sets is the clock it already has, and
# a small responder of this test's own on loopback (a server a day ahead, and
# one that never answers):
#  - another program holding the pipe's name: the service stops at start
#    with exit code 5 (ERROR_ACCESS_DENIED), as `sc query` shows;
#  - a server on 127.0.0.1 or a name for it: "REFUSED local-server" until
#    AllowLocalServers is 1; then the clock set,
#    "OK <offset> <delay> <address> <samples>";
#  - a server three days ahead: "REFUSED too-far <offset>" under the default bound (the
#    clock is never set far off: the service refuses first, and Wine would
#    refuse too);
#  - a server an hour ahead: "REFUSED too-far <offset>" alone, and when the
#    other entry of the list that agrees is its own address on another port;
#    the step attempted when an entry on another address agrees;
#  - a server not on the list: "REFUSED not-allowed";
#  - garbage, an over-long request, a client that says nothing, a client that
#    writes half a request and goes: each dropped or refused;
#  - ten silent clients of one user: all but the few one user may hold
#    dropped at once, and an anonymous client beside them answered
#    "REFUSED unidentified";
#  - a client that keeps an instance silent, a client that floods and one
#    that asks for a server that never answers, all at once: a further
#    client is still answered within a few seconds (Wine has one user, so
#    it is the waiting client's user, and is answered "REFUSED busy");
#  - the list read from the registry for each request: missing or of
#    another type allows nothing;
#  - the pipe's security descriptor as the service set it;
#  - the events the service's code writes, read from Wine's debug output of
#    that code run as a plain process (time_service_plain.exe; a service
#    started by Wine's service manager writes its debug output where no test
#    reads it): its start refused while the service holds the pipe's name
#    (an error saying so), then, with the service stopped, a sync (information:
#    the caller's user SID and process id, server, port, address, offset,
#    round trip, the clock before and after) and a refusal (warning: the
#    caller, server, port, the reply's word), under the service's own
#    source with the caller's SID in the event's user field; then a flood
#    of bad requests from the same user (Wine has one): no warning within
#    the spacing between two warnings, and the first one after it says how
#    many were left out (the plain process is given a spacing of a few
#    seconds in place of the service's minute, which warning_limit_test
#    checks on a fake clock);
#  - stop and delete through the service manager.
# Usage: service_wine_test.sh SOURCE_DIR WIN64_BIN_DIR WORK_DIR
set -euo pipefail
source_dir=$1 bin=$2 work=$3
rm -rf "$work"
mkdir -p "$work"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

export HORALINK_WINEPREFIX=$work/wineprefix
runner=$source_dir/tests/wine/run-wine.sh
bash "$runner" --init
export WINEPREFIX=$HORALINK_WINEPREFIX
# This prefix's Wine is kept running for the whole test. Wine ends its
# session as soon as its last program has ended, and the next program starts
# a new one whose service manager starts every automatic service: the
# service would then come back by itself, racing the programs here that
# take its pipe's name (the squatter, the plain process). One session also
# spares each of the many short programs below a start of Wine's own.
wineserver -p

chronyd_dir=$work/chronyd
responder_pid=
cleanup() {
  bash "$source_dir/tests/peer/chronyd-local.sh" stop "$chronyd_dir" || true
  if [ -n "$responder_pid" ]; then kill "$responder_pid" 2>/dev/null || true; fi
  # This prefix's own Wine, started by this test, kept running to here:
  # the test has stopped the service (or failed); whatever still runs ends.
  wineserver -k 2>/dev/null || true
}
trap cleanup EXIT
port=$(python3 -c 'import socket; s=socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
bash "$source_dir/tests/peer/chronyd-local.sh" start "$chronyd_dir" "$port"

# The responder: on one port an SNTP server whose clock is three days ahead
# of this machine's (beyond the default bound of 48 h), on another a server
# that reads requests and never answers, and on three more servers an hour
# ahead (within the bound, beyond what one server may step alone), the
# third on 127.0.0.2, so that its replies come from another address. One
# more port, never answering, is the local server the service refuses
# before any exchange: a refusal stands for its address and port 15 s, so
# the chronyd's port, asked once local servers are allowed, is not that one.
cat >"$work/responder.py" <<'PY'
import select, socket, struct, sys, time
def bound(address="127.0.0.1"):
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind((address, 0)); return s
far, dead, hour_a, hour_b, hour_c, local = bound(), bound(), bound(), bound(), bound("127.0.0.2"), bound()
ahead_by = {far: 3 * 86400, hour_a: 3600, hour_b: 3600, hour_c: 3600}
with open(sys.argv[1], "w") as ports:
    ports.write(" ".join(str(s.getsockname()[1]) for s in (far, dead, hour_a, hour_b, hour_c, local)) + "\n")
def ntp(seconds):
    whole = int(seconds)
    return struct.pack("!II", whole + 2208988800, int((seconds - whole) * 2**32))
while True:
    ready, _, _ = select.select([far, dead, hour_a, hour_b, hour_c, local], [], [])
    for s in ready:
        data, sender = s.recvfrom(512)
        if s in ahead_by and len(data) >= 48:
            ahead = ntp(time.time() + ahead_by[s])
            s.sendto(bytes([0x24, 2, 4, 0xEC]) + bytes(8) + b"LOCL" + ahead + data[40:48] + ahead + ahead, sender)
PY
python3 "$work/responder.py" "$work/responder-ports" &
responder_pid=$!
for _ in $(seq 1 50); do [ -s "$work/responder-ports" ] && break; sleep 0.1; done
read -r far_port dead_port hour_a_port hour_b_port hour_c_port local_port <"$work/responder-ports"

# Wine's tools print through the console's OEM code page when piped.
wine_tool() { bash "$runner" "$@" 2>/dev/null | tr -d '\r' | iconv -f CP866 -t UTF-8 || true; }
state() { wine_tool sc query HoralinkTimeService | sed -n 's/^ *STATE *: *\([0-9]\).*/\1/p'; }
exit_code() { wine_tool sc query HoralinkTimeService | sed -n 's/^ *WIN32_EXIT_CODE *: *\([0-9]*\).*/\1/p'; }
# Waits up to $2 seconds for the service's state number $1 (4 running, 1 stopped).
wait_state() {
  local deadline=$((SECONDS + $2))
  while [ "$SECONDS" -le "$deadline" ]; do
    [ "$(state)" = "$1" ] && return 0
    sleep 0.5
  done
  return 1
}
probe() { bash "$runner" "$bin/time_service_probe.exe" "$@" 2>/dev/null | tr -d '\r'; }
# The reply a probe printed, its line end shown as \n.
reply_of() { sed -n 's/^REPLY \[\(.*\)\] .*/\1/p' <<<"$1"; }

install_dir=$WINEPREFIX/drive_c/Horalink
mkdir -p "$install_dir"
cp "$bin/HoralinkService.exe" "$install_dir/"

# --- Install and start through the service manager.
policy_key='HKLM\SOFTWARE\Horalink'
list="127.0.0.1:$port;localhost:$port;127.0.0.1:$far_port;127.0.0.2:$far_port;127.0.0.1:$dead_port"
list+=";127.0.0.1:$local_port;localhost:$local_port"
wine_tool reg add "$policy_key" /v AllowedServers /t REG_SZ /d "$list" /f >/dev/null
wine_tool sc create HoralinkTimeService binPath= 'C:\Horalink\HoralinkService.exe' \
  obj= 'NT AUTHORITY\LocalService' start= auto DisplayName= 'Horalink Time Service' >/dev/null
# Another program holding the pipe's name first: the service does not start
# to share it with that program.
bash "$runner" "$bin/time_service_probe.exe" squat 6000 >"$work/squat.txt" 2>/dev/null &
squat_pid=$!
for _ in $(seq 1 50); do grep -q SQUAT "$work/squat.txt" && break; sleep 0.1; done
if grep -q SQUATTING "$work/squat.txt"; then
  wine_tool sc start HoralinkTimeService >/dev/null
  # It stops with a code the service manager shows and can act on. Read it
  # while the squatter still runs: once this prefix's Wine has ended, its
  # service manager starts afresh and says 1077 (never started) instead.
  seen=
  for _ in $(seq 1 10); do
    seen="$(state) $(exit_code)"
    [ "$seen" = '1 5' ] && break
    sleep 0.3
  done
  echo "squatted start: state and WIN32_EXIT_CODE [$seen]"
  [ "$seen" = '1 5' ] || fail "the squatted start did not stop with WIN32_EXIT_CODE 5 (state and code: [$seen])"
else
  fail "the squatting probe could not make the pipe: $(cat "$work/squat.txt")"
fi
wait "$squat_pid" || true

wine_tool sc start HoralinkTimeService >/dev/null
if wait_state 4 20; then
  echo "ok: the service runs after sc start"
else
  fail "the service did not reach RUNNING (state '$(state)')"
  wine_tool sc query HoralinkTimeService
  exit 1
fi

# The service's token keeps only the privileges it needs.
out=$(probe privileges)
echo "$out"
privileges=$(sed -n 's/^PRIVILEGES //p' <<<"$out" | tr ' ' '\n' | sort | tr '\n' ' ')
[ "$privileges" = 'SeChangeNotifyPrivilege SeSystemtimePrivilege ' ] ||
  fail "the service's token holds [$privileges], expected SeChangeNotifyPrivilege and SeSystemtimePrivilege only"

# chronyd may take a moment before it serves its local reference; the first
# exchange is the one that counts (the next 15 s get its reply again).
for _ in $(seq 1 20); do
  python3 - "$port" <<'PY' && break
import socket, sys
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.settimeout(0.3)
s.sendto(b'\x1b' + 47 * b'\0', ('127.0.0.1', int(sys.argv[1])))
try: sys.exit(0 if len(s.recv(512)) >= 48 else 1)
except OSError: sys.exit(1)
PY
  sleep 0.2
done

# --- A server on this PC: refused, by address or by a name for it, until
# an administrator allows local servers.
# Each refusal here is that server's exchange, and stands for it 15 s: the
# port is the responder's spare one, asked for nothing else.
reply=$(reply_of "$(probe send "SYNC 127.0.0.1 $local_port 2000\n")")
echo "127.0.0.1 without AllowLocalServers: [$reply]"
[ "$reply" = 'REFUSED local-server\n' ] || fail "a server on 127.0.0.1 got [$reply], expected REFUSED local-server"
reply=$(reply_of "$(probe send "SYNC localhost $local_port 2000\n")")
[ "$reply" = 'REFUSED local-server\n' ] || fail "localhost got [$reply], expected REFUSED local-server"
wine_tool reg add "$policy_key" /v AllowLocalServers /t REG_SZ /d 1 /f >/dev/null
reply=$(reply_of "$(probe send "SYNC 127.0.0.2 $far_port 2000\n")")
[ "$reply" = 'REFUSED local-server\n' ] || fail "with AllowLocalServers as text, 127.0.0.2 got [$reply]"
wine_tool reg add "$policy_key" /v AllowLocalServers /t REG_DWORD /d 1 /f >/dev/null

# --- A server three days ahead: refused under the default bound, before
# the clock is touched.
reply=$(reply_of "$(probe send "SYNC 127.0.0.1 $far_port 2000\n")")
echo "a server three days ahead: [$reply]"
[[ "$reply" =~ ^REFUSED\ too-far\ 259[12][0-9][0-9]\.[0-9]{6}\\n$ ]] ||
  fail "a server three days ahead got [$reply], expected REFUSED too-far with its offset of about 259200 s"

# --- A server an hour ahead, alone on the list: refused with its offset
# before the clock is touched (one server may not step it that far alone);
# and so it is when the list's other entry is the same address on another
# port, agreeing: one source. With another entry agreeing whose replies
# come from another address, the step is made: Wine refuses any real change
# of its clock beyond half a second, so the attempt shows as the clock's
# refusal, never as a change of this machine's clock.
wine_tool reg add "$policy_key" /v AllowedServers /t REG_SZ /d "127.0.0.1:$hour_a_port" /f >/dev/null
reply=$(reply_of "$(probe send "SYNC 127.0.0.1 $hour_a_port 2000\n")")
echo "a server an hour ahead, alone: [$reply]"
[[ "$reply" =~ ^REFUSED\ too-far\ 3[56][0-9][0-9]\.[0-9]{6}\\n$ ]] ||
  fail "a server an hour ahead, alone, got [$reply], expected REFUSED too-far with its offset of about 3600 s"
wine_tool reg add "$policy_key" /v AllowedServers /t REG_SZ /d "127.0.0.1:$hour_b_port;127.0.0.1:$hour_a_port" /f >/dev/null
reply=$(reply_of "$(probe send "SYNC 127.0.0.1 $hour_b_port 2000\n")")
echo "a server an hour ahead, the same address on another port agreeing: [$reply]"
[[ "$reply" =~ ^REFUSED\ too-far\ 3[56][0-9][0-9]\.[0-9]{6}\\n$ ]] ||
  fail "a server an hour ahead confirmed by its own address on another port got [$reply], expected REFUSED too-far"
wine_tool reg add "$policy_key" /v AllowedServers /t REG_SZ /d "127.0.0.2:$hour_c_port;127.0.0.1:$hour_a_port" /f >/dev/null
reply=$(reply_of "$(probe send "SYNC 127.0.0.2 $hour_c_port 2000\n")")
echo "a server an hour ahead, another agreeing: [$reply]"
[ "$reply" = 'REFUSED clock-not-set\n' ] ||
  fail "two servers an hour ahead got [$reply], expected the attempt to set the clock (REFUSED clock-not-set under Wine)"
wine_tool reg add "$policy_key" /v AllowedServers /t REG_SZ /d "$list" /f >/dev/null

# --- A server not on the list: refused, before any exchange.
reply=$(reply_of "$(probe send "SYNC 127.0.0.2 $port 2000\n")")
[ "$reply" = 'REFUSED not-allowed\n' ] || fail "a server not on the list got [$reply]"

# --- Bad requests: each refused with its word.
# Longer than the pipe's buffer too: the client's write waits until the service has read it all.
long=$(printf 'SYNC %01000d 123 1000' 0)
for case in "unknown-verb|\x01\x02garbage\xff\n" "malformed|SYNC 127.0.0.1 65536 1000\n" \
            "too-long|$long\n" "unknown-verb|sync 127.0.0.1 $port 1000\n"; do
  word=${case%%|*} text=${case#*|}
  reply=$(reply_of "$(probe send "$text")")
  [ "$reply" = "REFUSED $word\\n" ] || fail "request [${text:0:40}...] got [$reply], expected REFUSED $word"
done

# --- Clients that go or stay silent: dropped without a reply.
probe send-and-close 'SYNC 127.0.0.1' >/dev/null
out=$(probe silent)
echo "silent client: $out"
elapsed=$(sed -n 's/.* after \([0-9]*\) ms$/\1/p' <<<"$out")
if [ -n "$(reply_of "$out")" ] || [ -z "$elapsed" ] || [ "$elapsed" -lt 1500 ] || [ "$elapsed" -gt 6000 ]; then
  fail "a silent client was not dropped after about 2 s without a reply: $out"
fi

# --- Ten silent clients of one user at once: the service keeps as many as a
# user may hold (6) and drops the rest at once, so an instance is still
# free: a client that lets the service learn nothing of it gets one at once.
# Wine names a client at connect, so this is where the cap shows; Windows
# names it only once it has written, and keeps a silent one unnamed until
# the request's deadline. Windows would leave its user unread and refuse it
# with "unidentified"; Wine reads its user all the same (the same user,
# whose places are full), so there it is dropped without a reply.
echo "early impersonation: $(probe early | tr -d '\r')"
out=$(probe crowd 10 "SYNC 127.0.0.1 $port 2000\n")
kept=$(sed -n 's/^KEPT \([0-9]*\) of 10.*/\1/p' <<<"$out")
reply=$(reply_of "$out")
connected=$(sed -n 's/^CONNECTED after \([0-9]*\) ms.*/\1/p' <<<"$out")
echo "ten silent clients: kept ${kept:-?}; beside them an anonymous client connected after ${connected:-?} ms: [$reply]"
[ "$kept" = 6 ] || fail "ten silent clients of one user: ${kept:-?} kept, expected 6: $out"
{ [ -n "$connected" ] && [ "$connected" -lt 1000 ]; } ||
  fail "beside one user's silent clients, another client found no free instance at once: $out"
{ [ "$reply" = 'REFUSED unidentified\n' ] || [ -z "$reply" ]; } ||
  fail "an anonymous client beside them got [$reply], expected REFUSED unidentified (or, under Wine, no reply): $out"

# --- A server on the list and allowed local servers: the clock set, the
# answer carrying what the service measured: an offset of a few ms at most
# (plus half the round trip, the most a loaded machine's asymmetry can add),
# a round trip never below zero (the exchange is timed finer than the
# millisecond), the address used and the samples taken (two asked; a
# loopback round trip within 2 ms needs only one).
out=$(probe send "SYNC 127.0.0.1 $port 2000 2\n")
reply=$(reply_of "$out")
echo "allowed server: [$reply]"
if [[ "$reply" =~ ^OK\ (-?[0-9]+\.[0-9]{9})\ ([0-9]+\.[0-9]{9})\ 127\.0\.0\.1\ ([12])\\n$ ]]; then
  offset=${BASH_REMATCH[1]} delay=${BASH_REMATCH[2]}
  awk -v o="$offset" -v d="$delay" 'BEGIN { exit !(o >= -0.05 - d / 2 && o <= 0.05 + d / 2 && d >= 0 && d <= 1) }' ||
    fail "offset $offset s or delay $delay s is not that of a server with this machine's own time"
else
  fail "a request for an allowed server got [$reply]: $out"
fi


# --- Three clients at once that would each keep a one-instance service from
# others: one keeping an instance silent (again each time it is dropped),
# one flooding, one asking for a server that never answers (5 s). A fourth
# client, asking once they are all in place, is answered within a few
# seconds, before the waiting one. Under Wine every client is the same user,
# whose request for the silent server is still being answered, so the answer
# is "REFUSED busy", at once: one user holds one instance, not more. Every
# program is started first and told when to go by a file, so that Wine's
# slow start on a loaded machine is not what is measured.
in_windows() { printf 'Z:%s' "${1//\//\\}"; }
stop_file=$work/stop go_dead=$work/go-dead go_client=$work/go-client
rm -f "$stop_file" "$go_dead" "$go_client"
bash "$runner" "$bin/time_service_probe.exe" hold "$(in_windows "$stop_file")" >"$work/hold.txt" 2>/dev/null &
hold_pid=$!
bash "$runner" "$bin/time_service_probe.exe" flood "$(in_windows "$stop_file")" >"$work/flood.txt" 2>/dev/null &
flood_pid=$!
bash "$runner" "$bin/time_service_probe.exe" send-after "$(in_windows "$go_dead")" "SYNC 127.0.0.1 $dead_port 5000\n" \
  >"$work/dead.txt" 2>/dev/null &
dead_pid=$!
bash "$runner" "$bin/time_service_probe.exe" send-after "$(in_windows "$go_client")" "SYNC localhost $port 2000\n" \
  >"$work/client.txt" 2>/dev/null &
client_pid=$!
# Waits up to $3 seconds for file $1 to hold the word $2.
wait_for_word() {
  local deadline=$((SECONDS + $3))
  while [ "$SECONDS" -le "$deadline" ]; do
    grep -q "$2" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}
if wait_for_word "$work/hold.txt" HOLDING 60 && wait_for_word "$work/flood.txt" FLOODING 60 &&
   wait_for_word "$work/dead.txt" READY 60 && wait_for_word "$work/client.txt" READY 60; then
  touch "$go_dead"
  wait_for_word "$work/dead.txt" SENT 10 || fail "the client of the silent server did not send: $(cat "$work/dead.txt")"
  touch "$go_client"
  wait_for_word "$work/client.txt" REPLY 30 || true
  dead_when_answered=$(tr -d '\r' <"$work/dead.txt")
  touch "$stop_file"
  wait "$hold_pid" "$flood_pid" "$dead_pid" "$client_pid" || true
  out=$(tr -d '\r' <"$work/client.txt")
  reply=$(reply_of "$out")
  connected=$(sed -n 's/^CONNECTED after \([0-9]*\) ms$/\1/p' <<<"$out")
  answered=$(sed -n 's/^REPLY .* after \([0-9]*\) ms$/\1/p' <<<"$out")
  echo "beside a silent, a flooding and a waiting client: [$reply] connected after ${connected:-?} ms, answered ${answered:-?} ms later"
  echo "  $(grep HELD "$work/hold.txt" | tr -d '\r') / $(grep FLOODED "$work/flood.txt" | tr -d '\r')"
  [ "$reply" = 'REFUSED busy\n' ] ||
    fail "beside the bad clients, the waiting client's user's second request got [$reply], expected REFUSED busy: $out"
  if [ -z "$connected" ] || [ -z "$answered" ] || [ $((connected + answered)) -gt 3000 ]; then
    fail "beside the bad clients, a client waited more than 3 s: $out"
  fi
  ! grep -q REPLY <<<"$dead_when_answered" || fail "the client of the silent server had its reply first: $dead_when_answered"
  dead=$(tr -d '\r' <"$work/dead.txt")
  dead_reply=$(reply_of "$dead")
  dead_ms=$(sed -n 's/^REPLY .* after \([0-9]*\) ms$/\1/p' <<<"$dead")
  echo "  the server that never answers: [$dead_reply] after ${dead_ms:-?} ms"
  [ "$dead_reply" = 'REFUSED no-reply\n' ] && [ "${dead_ms:-0}" -ge 4500 ] ||
    fail "the server that never answers did not hold its client about 5 s: $dead"
else
  fail "the bad clients did not get in place: $(cat "$work/hold.txt" "$work/flood.txt" "$work/dead.txt" "$work/client.txt")"
  touch "$stop_file" "$go_dead" "$go_client"
  wait "$hold_pid" "$flood_pid" "$dead_pid" "$client_pid" || true
fi
[ "$(state)" = 4 ] || fail "the service is not RUNNING after the bad clients (state '$(state)')"

# --- The list as the service reads it from the registry, afresh for each
# request: missing, or not a REG_SZ, allows nothing; entries are trimmed.
wine_tool reg delete "$policy_key" /v AllowedServers /f >/dev/null
reply=$(reply_of "$(probe send "SYNC 127.0.0.1 $port 2000\n")")
[ "$reply" = 'REFUSED not-allowed\n' ] || fail "with no list, 127.0.0.1 got [$reply]"
wine_tool reg add "$policy_key" /v AllowedServers /t REG_EXPAND_SZ /d "127.0.0.1:$port" /f >/dev/null
reply=$(reply_of "$(probe send "SYNC 127.0.0.1 $port 2000\n")")
[ "$reply" = 'REFUSED not-allowed\n' ] || fail "with a REG_EXPAND_SZ list, 127.0.0.1 got [$reply]"
wine_tool reg add "$policy_key" /v AllowedServers /t REG_SZ /d "ntp.example.invalid ; 127.0.0.1:$port " /f >/dev/null
reply=$(reply_of "$(probe send "SYNC 127.0.0.1 $port 2000\n")")
[[ "$reply" =~ ^OK\  ]] || fail "with 127.0.0.1 second on the list, it got [$reply]"

# --- The pipe's rights, read back (Wine does not enforce them).
out=$(probe security)
echo "$out"
sddl=$(sed -n 's/^SDDL //p' <<<"$out")
expected='D:P(A;;FA;;;SY)(A;;FA;;;BA)(A;;0x12019b;;;IU)'
[ "$sddl" = "$expected" ] || [ "$sddl" = 'D:P(A;;GA;;;SY)(A;;GA;;;BA)(A;;0x12019b;;;IU)' ] ||
  fail "the pipe's DACL reads [$sddl], expected $expected"

# --- The events, from the service's code run as a plain process with
# Wine's eventlog channel on. Under Wine, ImpersonateNamedPipeClient
# impersonates the server itself (this prefix has one user anyway), so the
# SID is checked as the probe's user; the process id is the probe's own.
events() { python3 "$source_dir/tests/time_service/wine_events.py" "$1"; }
# The plain process holds a caller's warnings apart by warning_spacing_ms
# in place of the service's minute.
warning_spacing_ms=10000
plain=(env WINEDEBUG=+eventlog,fixme+advapi bash "$runner" "$bin/time_service_plain.exe")
plain_stop=$work/plain-stop
rm -f "$plain_stop"
# The service holds the pipe's name: the plain process's start fails at once, with an error event.
status=0
timeout 60 "${plain[@]}" "$(in_windows "$plain_stop")" >"$work/plain-taken.out" 2>"$work/plain-taken.err" || status=$?
taken=$(events "$work/plain-taken.err")
echo "the service's code started beside the service: exit $status, events [$taken]"
[ "$status" = 5 ] || fail "the plain process beside the service exited with $status, expected 5 (access denied)"
taken_expected='error 102 another program holds the name of its pipe \\.\pipe\HoralinkTimeService (error 5'
[[ "$taken" == "$taken_expected"* ]] &&
  [ "$(wc -l <<<"$taken")" = 1 ] || fail "the failed start's events are [$taken], expected one error 102 naming the taken pipe"

wine_tool sc stop HoralinkTimeService >/dev/null
wait_state 1 10 || fail "the service did not stop for the plain process (state '$(state)')"
# The service manager may show the service stopped a moment before its
# process, and the pipe's name with it, is gone: a start that finds the
# name still taken (EXIT 5 at once) is tried again, for at most 20 s.
plain_deadline=$((SECONDS + 20))
while true; do
  "${plain[@]}" "$(in_windows "$plain_stop")" "$warning_spacing_ms" >"$work/plain.out" 2>"$work/plain.err" &
  plain_pid=$!
  # Either it opens the pipe, or it ends.
  until grep -q 'RUNNING\|EXIT' "$work/plain.out" 2>/dev/null || ! kill -0 "$plain_pid" 2>/dev/null; do sleep 0.1; done
  grep -q RUNNING "$work/plain.out" && break
  wait "$plain_pid" || true
  if ! grep -q '^EXIT 5' "$work/plain.out" || [ "$SECONDS" -gt "$plain_deadline" ]; then break; fi
  echo "the pipe's name was still taken after the service stopped; starting the plain process again"
  sleep 1
done
grep -q RUNNING "$work/plain.out" || fail "the plain process did not open the pipe: $(cat "$work/plain.out")"
# The flooding client is started first and waits for its go, so that the
# flood comes at once after the refusal, well within the spacing.
flood_go=$work/flood-go flood_stop=$work/flood-stop
rm -f "$flood_go" "$flood_stop"
bash "$runner" "$bin/time_service_probe.exe" flood-after "$(in_windows "$flood_go")" "$(in_windows "$flood_stop")" \
  >"$work/plain-flood.txt" 2>/dev/null &
flood_pid=$!
wait_for_word "$work/plain-flood.txt" READY 60 || fail "the flooding client did not start: $(cat "$work/plain-flood.txt")"
synced=$(probe send "SYNC 127.0.0.1 $port 2000\n")
# Milliseconds since this machine booted (steady, as the service's tick count), for the spacing's bounds.
now_ms() { local up; read -r up _ </proc/uptime; echo $((10#${up/./} * 10)); }
refusing_ms=$(now_ms)
refused=$(probe send "SYNC 127.0.0.2 $port 2000\n")
refused_ms=$(now_ms)
# The refusal's warning was written between refusing_ms and refused_ms. A
# flood of bad requests for a second, then, once the spacing has passed
# since that warning, one more bad request.
touch "$flood_go"
wait_for_word "$work/plain-flood.txt" FLOODING 30 || fail "the flood did not start: $(cat "$work/plain-flood.txt")"
sleep 1
touch "$flood_stop"
wait "$flood_pid" || true
flood_over_ms=$(now_ms)
# Every request of the flood came within the spacing of the warning, or
# this run cannot tell a warning held back from one not due yet.
[ $((flood_over_ms - refusing_ms)) -lt "$warning_spacing_ms" ] ||
  fail "the flood ended $((flood_over_ms - refusing_ms)) ms after the refusal, not within the spacing of $warning_spacing_ms ms"
while [ "$(now_ms)" -le $((refused_ms + warning_spacing_ms + 200)) ]; do sleep 0.2; done
late=$(probe send "GARBAGE\n")
[ "$(reply_of "$late")" = 'REFUSED unknown-verb\n' ] || fail "the request after the flood got: $late"
touch "$plain_stop"
wait "$plain_pid" || true
echo "$synced" | sed 's/^/  sync: /'
echo "$refused" | sed 's/^/  refusal: /'
read -r _ synced_pid synced_sid <<<"$(grep '^CLIENT ' <<<"$synced")"
read -r _ refused_pid refused_sid <<<"$(grep '^CLIENT ' <<<"$refused")"
reported=$(events "$work/plain.err")
echo "events of the plain process:"
sed 's/^/  /' <<<"$reported"
[[ "$(reply_of "$synced")" =~ ^OK\  ]] || fail "the plain process did not set the clock: $synced"
datetime='[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{3}'
clock_set="^information 100\+user ${synced_sid}\|${synced_pid}\|127\.0\.0\.1\|${port}\|127\.0\.0\.1\|[-+][0-9]+\.[0-9]{6}\|[0-9]+\.[0-9]{6}\|${datetime}\|${datetime}\$"
refusal="^warning 101\+user ${refused_sid}\|${refused_pid}\|127\.0\.0\.2\|${port}\|not-allowed\|-\|0\$"
[ "$(wc -l <<<"$reported")" = 3 ] && [[ "$(sed -n 1p <<<"$reported")" =~ $clock_set ]] &&
  [[ "$(sed -n 2p <<<"$reported")" =~ $refusal ]] ||
  fail "the events are not the clock set and the refusal naming their callers (pids $synced_pid, $refused_pid)"
[ -n "$synced_pid" ] && [ "$synced_pid" != "$refused_pid" ] || fail "the two probes' process ids [$synced_pid] [$refused_pid]"
grep -q '^EXIT 0' "$work/plain.out" || fail "the plain process did not stop cleanly: $(cat "$work/plain.out")"
flood_events=$(events "$work/plain.err")
flooded=$(tr -d '\r' <"$work/plain-flood.txt" | sed -n 's/^FLOODED \([0-9]*\) replies$/\1/p')
echo "a flood of $flooded bad requests, then one more $warning_spacing_ms ms after the refusal:"
sed -n '3,$p' <<<"$flood_events" | sed 's/^/  /'
# No warning during the flood (the refusal above was this user's warning of
# the spacing); the one after it counts the flood's requests as left out.
late_warning="^warning 101\+user [^|]+\|[0-9]+\|-\|-\|unknown-verb\|-\|${flooded}\$"
[ "$(wc -l <<<"$flood_events")" = 3 ] && [ -n "$flooded" ] && [ "$flooded" -gt 0 ] &&
  [[ "$(sed -n 3p <<<"$flood_events")" =~ $late_warning ]] ||
  fail "a flood of $flooded bad requests did not give one warning after the spacing counting them: $flood_events"
# The service's own source, not the Agent's.
grep -q 'RegisterEventSourceW ((null),L"HoralinkTimeService")' "$work/plain.err" ||
  fail "the service's code did not open its own event source: $(grep RegisterEventSource "$work/plain.err" | head -3)"
wine_tool sc start HoralinkTimeService >/dev/null
wait_state 4 20 || fail "the service did not run again after the plain process (state '$(state)')"

# --- Stop and delete.
wine_tool sc stop HoralinkTimeService >/dev/null
if wait_state 1 5; then echo "ok: STOPPED within 5 s of sc stop"; else fail "not STOPPED 5 s after sc stop (state '$(state)')"; fi
wine_tool sc delete HoralinkTimeService >/dev/null
sleep 0.5
[ -z "$(state)" ] || fail "the service is still known after sc delete"

[ "$failures" = 0 ] && echo "time service under Wine: all checks passed"
exit "$failures"
