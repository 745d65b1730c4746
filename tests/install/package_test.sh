#!/usr/bin/env bash
# The release packages signed and described for Windows' package manager,
# built here by scripts/package.sh from the win64 and win32 trees:
#  - given a throwaway self-signed certificate (made here with openssl, its
#    password in a file), every program in the zips and in the MSIs (and the
#    Configurator the MSI runs from its Binary table) and every MSI carries
#    an Authenticode signature that osslsigncode verifies: SHA-256, the
#    file's hash intact, chained to that certificate; a changed byte breaks
#    it; the password is on no command line package.sh runs; each signature
#    carries an RFC 3161 time-stamp from a time-stamp server on loopback
#    (openssl ts behind loopback_tsa.py), verified against its certificate;
#  - the signed programs still run under Wine: the Agent starts, syncs
#    (here: fails to, no server) and logs, the Configurator unloads it, the
#    service program answers a bad command line with its own exit code;
#  - the winget manifest matches the signed MSIs (check_winget.py);
#  - without a certificate the packages are unsigned and package.sh says so
#    in one line; half a certificate (no password file) stops it.
# Usage: package_test.sh SOURCE_DIR WIN64_BUILD_DIR WIN32_BUILD_DIR WORK_DIR
set -euo pipefail
source_dir=$1 win64=$2 win32=$3 work=$4
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work"

failures=0
section_failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
passed() {
  [ "$failures" = "$section_failures" ] && echo "ok: $*"
  section_failures=$failures
}

# --- A throwaway code-signing certificate, its key and password kept in a
# folder of this run's own.
keys=$work/keys
mkdir -m 700 "$keys"
head -c 24 /dev/urandom | base64 >"$keys/password"
password=$(cat "$keys/password")
openssl req -x509 -newkey rsa:2048 -sha256 -days 2 -nodes -subj "/CN=Horalink test signing" \
  -addext "extendedKeyUsage=codeSigning" -keyout "$keys/key.pem" -out "$keys/cert.pem" 2>/dev/null
openssl pkcs12 -export -inkey "$keys/key.pem" -in "$keys/cert.pem" -out "$keys/signer.pfx" \
  -passout "file:$keys/password"
rm "$keys/key.pem"

# The time-stamp server: its own certificate (for time-stamping only) and
# openssl's configuration, listening on a loopback port.
tsa=$work/tsa
mkdir -m 700 "$tsa"
cat >"$tsa/tsa.cnf" <<'CNF'
[ req ]
distinguished_name = dn
[ dn ]
[ tsa_ext ]
basicConstraints = critical,CA:FALSE
keyUsage = critical,digitalSignature
extendedKeyUsage = critical,timeStamping
[ tsa ]
default_tsa = tsa_config
[ tsa_config ]
serial = ./serial
signer_cert = ./tsa.pem
signer_key = ./tsa.key
signer_digest = sha256
default_policy = 1.2.3.4.1
digests = sha256, sha384, sha512
accuracy = secs:1
ess_cert_id_chain = no
ess_cert_id_alg = sha256
CNF
echo 01 >"$tsa/serial"
openssl req -x509 -newkey rsa:2048 -sha256 -days 2 -nodes -subj "/CN=Horalink test time-stamps" -config "$tsa/tsa.cnf" \
  -extensions tsa_ext -keyout "$tsa/tsa.key" -out "$tsa/tsa.pem" 2>/dev/null
python3 "$here/loopback_tsa.py" "$tsa" >"$tsa/port" 2>"$tsa/log" &
tsa_pid=$!
trap 'kill "$tsa_pid" 2>/dev/null || true' EXIT
for _ in $(seq 1 50); do [ -s "$tsa/port" ] && break; sleep 0.2; done
timestamp_url=http://127.0.0.1:$(head -n 1 "$tsa/port")

# Verifies one file's signature against the throwaway certificate; prints
# what osslsigncode says when it does not hold or is not SHA-256.
verify() {
  local report
  if ! report=$(osslsigncode verify -CAfile "$keys/cert.pem" -TSA-CAfile "$tsa/tsa.pem" -in "$1" 2>&1); then
    fail "$2: the signature does not verify: $(grep -iE 'fail|error|mismatch' <<<"$report" | head -3 | tr '\n' ' ')"
  elif ! grep -qiE 'digest algorithm *: *sha256' <<<"$report"; then
    fail "$2: the signature is not SHA-256: $(grep -i 'algorithm' <<<"$report" | tr '\n' ' ')"
  elif ! grep -q 'Timestamp Server Signature verification: ok' <<<"$report"; then
    fail "$2: no verified time-stamp: $(grep -i 'timestamp' <<<"$report" | tr '\n' ' ')"
  fi
}

# --- Signed, traced (every command package.sh runs, with its arguments).
dist=$work/signed
release_url=https://downloads.example.org/horalink/test
custom='SERVER=ntp.example.org SYNCMETHOD=1 W32TIME=nosync'
status=0
HORALINK_SIGN_PFX=$keys/signer.pfx HORALINK_SIGN_PASSWORD_FILE=$keys/password HORALINK_SIGN_TIMESTAMP_URL=$timestamp_url \
  HORALINK_RELEASE_URL=$release_url HORALINK_WINGET_PROPERTIES=$custom \
  bash -x "$source_dir/scripts/package.sh" --no-build --build64 "$win64" --build32 "$win32" --out "$dist" \
  >"$work/signed.out" 2>"$work/signed.trace" || status=$?
[ "$status" = 0 ] || { fail "package.sh with a certificate exited with $status:"; grep -v '^+' "$work/signed.trace" | tail -5; }
grep -q 'not signed' "$work/signed.out" && fail "package.sh with a certificate says the packages are not signed"
grep -q 'osslsigncode sign' "$work/signed.trace" || fail "the trace shows no osslsigncode run"
grep -qF -- "$password" "$work/signed.trace" && fail "the password appears on a command line package.sh ran"

for suffix in win64 win32; do
  zip=$(ls "$dist"/Horalink-*-"$suffix".zip)
  msi=$(ls "$dist"/Horalink-*-"$suffix".msi)
  unzip -q -o "$zip" -d "$work/zip-$suffix"
  for program in Horalink.exe HoralinkAgent.exe; do
    verify "$work/zip-$suffix/Horalink/$program" "$suffix zip: $program"
  done
  verify "$msi" "$(basename "$msi")"
  mkdir -p "$work/msi-$suffix"
  (cd "$work/msi-$suffix" && msiextract "$msi" >/dev/null)
  for program in Horalink.exe HoralinkAgent.exe HoralinkService.exe; do
    found=$(find "$work/msi-$suffix" -name "$program" | head -n 1)
    if [ -z "$found" ]; then fail "$suffix MSI: no $program extracted"; continue; fi
    verify "$found" "$suffix MSI: $program"
  done
  mkdir -p "$work/streams-$suffix"
  msidump -s -d "$work/streams-$suffix" "$msi" >/dev/null 2>&1 || true
  if [ -f "$work/streams-$suffix/_Streams/Binary.UnloadAgents" ]; then
    verify "$work/streams-$suffix/_Streams/Binary.UnloadAgents" "$suffix MSI: the Configurator in the Binary table"
  else
    fail "$suffix MSI: no Binary/UnloadAgents dumped"
  fi
done
passed "signed: every program in the zips and MSIs, the MSIs themselves, SHA-256, time-stamped, verified against the certificate; no password on a command line"

# The check can fail: one byte of a signed program changed.
tampered=$work/tampered.exe
cp "$work/zip-win64/Horalink/HoralinkAgent.exe" "$tampered"
printf '\x90' | dd of="$tampered" bs=1 seek=4096 conv=notrunc status=none
osslsigncode verify -CAfile "$keys/cert.pem" -TSA-CAfile "$tsa/tsa.pem" -in "$tampered" >/dev/null 2>&1 && fail "a changed byte still verifies"
passed "a changed byte breaks the signature"

# --- The winget manifest, against the signed MSIs.
manifest=$(ls -d "$dist"/winget/*/*/ 2>/dev/null | head -n 1)
if [ -z "$manifest" ]; then
  fail "no winget manifest in $dist/winget"
else
  python3 "$here/check_winget.py" "${manifest%/}" "$dist" "$release_url" "$custom" || fail "the winget manifest"
fi
passed "the winget manifest names each signed MSI by its hash, codes, version and architecture"

# --- The signed programs under Wine, in a prefix of this test's own: the
# Agent (portable, beside its Settings.ini, a server that does not answer)
# starts, logs its failed sync and is unloaded; the Configurator's unload
# command, with no Agent left, ends with 0; the service program refuses a
# command line without its port with ERROR_INVALID_PARAMETER (87).
export HORALINK_WINEPREFIX=$work/wineprefix
runner=$source_dir/tests/wine/run-wine.sh
bash "$runner" --init
trap 'kill "$tsa_pid" 2>/dev/null || true; WINEPREFIX=$HORALINK_WINEPREFIX wineserver -k 2>/dev/null || true' EXIT
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
portable=$work/zip-win64/Horalink
printf '[Settings]\r\nLastServer=127.0.0.1\r\nLastPort=9\r\nLastTimeOut=300\r\nSyncMethod=4\r\nLockPort=0\r\n' >"$portable/Settings.ini"
result=$work/agent-result.txt
bash "$source_dir/tests/e2e/run-e2e.sh" --artifacts "$work/screenshots" -- "$win64/bin/agent_sync_once.exe" \
  "$(windows_path "$result")" "$(windows_path "$portable/HoralinkAgent.exe")" >"$work/agent.log" 2>&1 ||
  fail "the signed Agent did not start, log and end: $(tail -3 "$work/agent.log" | tr '\n' ' ')"
echo "signed Agent logged: $(cat "$result" 2>/dev/null)"
grep -q 'Время не синхронизировано' "$result" 2>/dev/null || fail "the signed Agent's line is not its failure line"
status=0
bash "$runner" "$portable/Horalink.exe" /unloadagents >/dev/null 2>&1 || status=$?
[ "$status" = 0 ] || fail "the signed Configurator's /unloadagents exited with $status"
status=0
bash "$runner" "$(find "$work/msi-win64" -name HoralinkService.exe | head -n 1)" --allow-servers >/dev/null 2>&1 || status=$?
[ "$status" = 87 ] || fail "the signed service program exited with $status for a command line without its port, expected 87"
passed "the signed programs run under Wine"

# --- Unsigned: one line says so, and nothing carries a signature. Half a
# certificate stops package.sh before it builds anything.
status=0
bash "$source_dir/scripts/package.sh" --no-build --arch x64 --build64 "$win64" --out "$work/unsigned" >"$work/unsigned.out" 2>&1 ||
  status=$?
[ "$status" = 0 ] || fail "package.sh without a certificate exited with $status"
[ "$(grep -c 'not signed' "$work/unsigned.out")" = 1 ] || fail "package.sh without a certificate does not say so in one line: $(cat "$work/unsigned.out")"
osslsigncode verify -in "$(ls "$work"/unsigned/*.msi)" >/dev/null 2>&1 && fail "an MSI built without a certificate has a signature"
status=0
HORALINK_SIGN_PFX=$keys/signer.pfx bash "$source_dir/scripts/package.sh" --no-build --arch x64 --build64 "$win64" \
  --out "$work/half" >"$work/half.out" 2>&1 || status=$?
[ "$status" != 0 ] && [ ! -e "$work/half/winget" ] && ! ls "$work"/half/*.msi >/dev/null 2>&1 ||
  fail "package.sh with a certificate and no password file went on: $(cat "$work/half.out")"
passed "without a certificate the packages are unsigned and package.sh says so once; half a certificate stops it"

exit "$failures"
