# Wine's two loaders and the choice between them, for the scripts that start
# Windows programs (sourced, not run). A 64-bit program starts with the
# 64-bit loader and a 32-bit one with the 32-bit loader, each named
# explicitly: Debian's /usr/bin/wine takes the 32-bit loader whenever it is
# installed, for 64-bit programs too, and on a kernel that refuses 32-bit
# programs every start through it then fails.
#
# HORALINK_WINE_DIR names the folder of the loaders (default /usr/lib/wine,
# Debian's; WineHQ's packages have them in /opt/wine-stable/bin).

wine_dir=${HORALINK_WINE_DIR:-/usr/lib/wine}
wine64_loader=$wine_dir/wine64
wine32_loader=$wine_dir/wine
# The wineserver serves 32-bit and 64-bit processes alike.
if [ -x "$wine_dir/wineserver" ]; then
  wineserver_program=$wine_dir/wineserver
else
  wineserver_program=wineserver
fi

# pe_machine FILE: "i386" or "x86_64" for a Windows executable of that
# machine, "other" for another one, nothing for a file that is not one.
pe_machine() {
  local file=$1 header offset machine
  [ -f "$file" ] || return 0
  header=$(od -An -tx1 -N2 "$file" 2>/dev/null | tr -d ' \n')
  [ "$header" = 4d5a ] || return 0
  offset=$(od -An -tu4 -j60 -N4 "$file" 2>/dev/null | tr -d ' \n')
  [ -n "$offset" ] || return 0
  [ "$(od -An -tx1 -j"$offset" -N4 "$file" 2>/dev/null | tr -d ' \n')" = 50450000 ] || return 0
  machine=$(od -An -tx1 -j$((offset + 4)) -N2 "$file" 2>/dev/null | tr -d ' \n')
  case "$machine" in
    4c01) echo i386 ;;
    6486) echo x86_64 ;;
    *) echo other ;;
  esac
}

# wine32_unusable: says in one line why this machine cannot run 32-bit
# Windows programs and returns 0; returns 1 silently when it can. The
# kernel is asked through the 32-bit C library's loader (libc6:i386): a
# kernel without IA-32 emulation refuses it with "Exec format error".
wine32_unusable() {
  local loader32=/lib/ld-linux.so.2 output
  if [ -e "$loader32" ] && ! output=$("$loader32" --version 2>&1 </dev/null); then
    echo "this kernel refuses 32-bit programs ($loader32 --version: $(head -n1 <<<"$output" | sed 's/^.*: //'))"
    return 0
  fi
  if [ ! -x "$wine32_loader" ]; then
    if [ -e "$loader32" ]; then
      echo "Wine's 32-bit loader $wine32_loader is not installed (bash scripts/setup.sh test installs wine32:i386)"
    else
      echo "Wine's 32-bit loader $wine32_loader and the 32-bit C library (libc6:i386) are not installed (bash scripts/setup.sh test checks the kernel and installs them)"
    fi
    return 0
  fi
  return 1
}
