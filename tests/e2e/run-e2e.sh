#!/usr/bin/env bash
# Runs a Windows end-to-end test program under Wine in its own X server
# (Xvfb), on a Wine virtual desktop of its own, and takes the screenshots
# the program asks for.
#
# Usage: run-e2e.sh [--artifacts DIR] [--screen WxH] [--chronyd] [--own-prefix] -- PROGRAM.exe [ARGS...]
#
#   --artifacts DIR  where the screenshots go (DIR/NAME.png); default ./e2e-artifacts
#   --screen WxH     size of the X screen and of the Wine desktop; default 1024x768
#   --chronyd        starts a chronyd time server on a free loopback port for
#                    the run and tells the program its port
#   --own-prefix     makes HORALINK_WINEPREFIX afresh for this run, a copy of
#                    HORALINK_WINE_TEMPLATE (run-wine.sh --init) whose screen
#                    has the DPI HORALINK_E2E_DPI (96 unless given), and
#                    removes it after the run: a Wine session of the run's
#                    own, beside which other runs may start the same programs
#
# The environment of run-wine.sh applies (HORALINK_WINEPREFIX: the build
# tree's prefix, used as it is unless --own-prefix; TZ). The program sees:
#
#   HORALINK_E2E_SHOTS        Windows path of the folder where it asks for screenshots
#   HORALINK_E2E_ARTIFACTS    Windows path of the folder where they are saved
#   HORALINK_E2E_EXIT_FILE    Windows path of the file where it writes its exit code
#   HORALINK_E2E_SNTP_PORT    port of the local chronyd (with --chronyd)
#
# Screenshot protocol: the program writes "NAME.req" into the shots folder,
# one line "NAME LEFT TOP WIDTH HEIGHT" (a rectangle of the desktop, in
# pixels), and waits for "NAME.done", whose first line is "ok" or the reason
# it failed. NAME is letters, digits, "-", "_" and ".". The picture is saved
# as ARTIFACTS/NAME.png.
#
# The exit code is the program's, read from the exit file (Wine's explorer,
# which runs the program on the virtual desktop, does not pass it on); no
# exit file is a failure.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
wine_runner=$here/../wine/run-wine.sh

artifacts=$PWD/e2e-artifacts
screen=1024x768
chronyd=0
own_prefix=0
while [ $# -gt 0 ]; do
  case "$1" in
    --artifacts) artifacts=$2; shift 2 ;;
    --screen) screen=$2; shift 2 ;;
    --chronyd) chronyd=1; shift ;;
    --own-prefix) own_prefix=1; shift ;;
    --) shift; break ;;
    *) echo "run-e2e.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
[ $# -ge 1 ] || { echo "usage: run-e2e.sh [options] -- PROGRAM.exe [ARGS...]" >&2; exit 2; }
: "${HORALINK_WINEPREFIX:?the prefix folder}"
program=$1; shift
[ -f "$program" ] || { echo "run-e2e.sh: no program $program" >&2; exit 2; }
case "$screen" in
  [0-9]*x[0-9]*) ;;
  *) echo "run-e2e.sh: bad screen size $screen" >&2; exit 2 ;;
esac

for tool in Xvfb xauth import; do
  command -v "$tool" >/dev/null || { echo "run-e2e.sh: $tool is missing (bash scripts/setup.sh test installs it)" >&2; exit 1; }
done

# A Windows path for a Unix one: Wine's drive Z: is the Unix root.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

mkdir -p "$artifacts"
artifacts=$(cd "$artifacts" && pwd)
rm -f "$artifacts"/*.png  # the pictures of an earlier run
work=$(mktemp -d)
shots=$work/shots
mkdir -p "$shots"

xvfb_pid=""
wine_pid=""
# The run's own prefix, gone with its Wine: that Wine ended first, for Wine
# finds a prefix's running server by the folder's inode, which a new folder
# may be given again.
remove_own_prefix() {
  if [ -d "$HORALINK_WINEPREFIX" ]; then
    WINEPREFIX=$HORALINK_WINEPREFIX wineserver -k 2>/dev/null || true
    WINEPREFIX=$HORALINK_WINEPREFIX wineserver -w 2>/dev/null || true
    rm -rf "$HORALINK_WINEPREFIX"
  fi
}
cleanup() {
  # Ending the X server ends the Wine processes that draw on it.
  if [ -n "$wine_pid" ]; then kill "$wine_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  if [ "$chronyd" = 1 ]; then bash "$here/../peer/chronyd-local.sh" stop "$work/chronyd" || true; fi
  if [ "$own_prefix" = 1 ]; then remove_own_prefix; fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM INT

if [ "$own_prefix" = 1 ]; then
  # One left by a run that was killed outright.
  remove_own_prefix
  if [ "${HORALINK_E2E_DPI:-96}" = 96 ]; then
    bash "$wine_runner" --init
  else
    bash "$here/make-dpi-prefix.sh" "$HORALINK_E2E_DPI"
  fi
fi

# The X server: a free display number of its own choosing, a cookie so
# that only this run's clients reach it, and no mouse pointer in the pictures.
cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
export XAUTHORITY=$work/Xauthority
: >"$XAUTHORITY"
xauth -q -f "$XAUTHORITY" add :0 MIT-MAGIC-COOKIE-1 "$cookie"
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 "${screen}x24" -nocursor -nolisten tcp -auth "$XAUTHORITY" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 1 100); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.1
done
[ -s "$work/display" ] || { echo "Xvfb did not start:" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=:$(head -n1 "$work/display")
xauth -q -f "$XAUTHORITY" add "$DISPLAY" MIT-MAGIC-COOKIE-1 "$cookie"

# Wine's own fonts (Tahoma, Marlett for the title-bar boxes, MS Sans Serif)
# are not in a prefix made before the fonts-wine package was installed;
# links in the prefix's Fonts folder make them visible to every process.
fonts=$HORALINK_WINEPREFIX/drive_c/windows/Fonts
if [ -d /usr/share/wine/fonts ] && [ -d "$fonts" ]; then
  for font in /usr/share/wine/fonts/*.ttf; do
    [ -e "$fonts/$(basename "$font")" ] || ln -s "$font" "$fonts/" 2>/dev/null || true
  done
fi

if [ "$chronyd" = 1 ]; then
  port=$(python3 -c 'import socket; s=socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  bash "$here/../peer/chronyd-local.sh" start "$work/chronyd" "$port"
  export HORALINK_E2E_SNTP_PORT=$port
fi

export HORALINK_E2E_SHOTS
HORALINK_E2E_SHOTS=$(windows_path "$shots")
export HORALINK_E2E_ARTIFACTS
HORALINK_E2E_ARTIFACTS=$(windows_path "$artifacts")
export HORALINK_E2E_EXIT_FILE
HORALINK_E2E_EXIT_FILE=$(windows_path "$work/exit-code")

# Serves one screenshot request; the answer file is written last, by rename.
serve_request() {
  local request=$1 name left top width height extra answer
  read -r name left top width height extra <"$request" || true
  rm -f "$request"
  if ! [[ "$name" =~ ^[A-Za-z0-9._-]+$ && "$left" =~ ^-?[0-9]+$ && "$top" =~ ^-?[0-9]+$ &&
          "$width" =~ ^[0-9]+$ && "$height" =~ ^[0-9]+$ ]] || [ "$width" = 0 ] || [ "$height" = 0 ]; then
    answer="malformed request"
    name=${name//[^A-Za-z0-9._-]/_}
  elif import -display "$DISPLAY" -window root -crop "${width}x${height}+${left}+${top}" +repage \
         "$artifacts/$name.png" 2>"$work/import.log"; then
    answer=ok
  else
    answer="import failed: $(tr '\n' ' ' <"$work/import.log")"
  fi
  [ -n "$name" ] || name=unnamed
  printf '%s\r\n' "$answer" >"$shots/$name.done.tmp"
  mv "$shots/$name.done.tmp" "$shots/$name.done"
  echo "run-e2e.sh: screenshot $name: $answer"
}

serve_requests() {
  local request
  for request in "$shots"/*.req; do
    [ -e "$request" ] && serve_request "$request"
  done
  return 0
}

# Each run has a desktop of its own name, so its tray and windows live on
# this X server only, whatever other Wine programs share the prefix.
desktop=horalink-e2e-$$
bash "$wine_runner" explorer "/desktop=$desktop,$screen" "$program" "$@" &
wine_pid=$!
while kill -0 "$wine_pid" 2>/dev/null; do
  serve_requests
  sleep 0.1
done
wait "$wine_pid" || true
wine_pid=""
serve_requests

if [ ! -s "$work/exit-code" ]; then
  echo "run-e2e.sh: $(basename "$program") ended without writing its exit code" >&2
  exit 1
fi
status=$(tr -dc '0-9' <"$work/exit-code")
exit "${status:-1}"
