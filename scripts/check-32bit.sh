#!/usr/bin/env bash
# Checks the shipped 32-bit files on a machine whose processor gives programs no 32-bit mode: the
# 32-bit Wine runs there under user-mode CPU emulation (qemu-user-static registered for 32-bit
# Linux programs through binfmt_misc). It is slow, often more than ten minutes, so it is not part
# of the tests; run it once per release:
#   scripts/check-32bit.sh
# It makes the packages, creates a 32-bit Wine prefix once (build/check-32bit/prefix), runs the
# 32-bit setup program silently, starts each installed program and keeps a picture of its window,
# builds a screensaver through ombrix.exe's command line and window and plays it for a moment,
# then removes the emulator's registration and prints what it saw. Pictures and logs stay in
# build/check-32bit.
#
# While the registration stands, every 32-bit Linux program on the machine runs emulated; the
# end-to-end journeys see that and keep driving the 64-bit build, as they do without it here.
# Needs root (or sudo) for the registration.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
source tests/e2e/wine_env.sh
source tests/e2e/player_checks.sh

check=$root/build/check-32bit
mkdir -p "$check"
log=$check/log.txt
: >"$log"
started=$(date +%s)
say() { echo "check-32bit [$(( $(date +%s) - started ))s] $*"; }

sudo_if_needed() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

if ! dpkg-query -W -f='${Status}' qemu-user-static 2>/dev/null | grep -q 'install ok installed'; then
  say "installing qemu-user-static"
  # Without its recommendations: they would register every emulator at boot.
  DEBIAN_FRONTEND=noninteractive sudo_if_needed apt-get install -y -qq --no-install-recommends \
    qemu-user-static >/dev/null
fi

bash scripts/package.sh >>"$log" 2>&1 || { say "cannot make the packages (see $log)"; exit 1; }
version=$(sed -n 's/^!define VERSION "\(.*\)"$/\1/p' build/win32/suite.nsh)
setup=$root/build/package/varnex-flash-$version-win32-setup.exe

# The registration: qemu's usual one for i386 programs, with F so that the emulator is opened
# now and found from inside any mount namespace later.
binfmt=/proc/sys/fs/binfmt_misc
mounted_here=0
registered_here=0
unregister() {
  if [ "$registered_here" = 1 ]; then
    echo -1 | sudo_if_needed tee "$binfmt/qemu-i386" >/dev/null || true
    registered_here=0
    say "removed the qemu-i386 registration"
  fi
  if [ "$mounted_here" = 1 ]; then
    sudo_if_needed umount "$binfmt" 2>/dev/null || true
    mounted_here=0
  fi
}
finish() {
  if [ -n "${WINEPREFIX:-}" ]; then "$wine_env_server" -k >/dev/null 2>&1 || true; fi
  wine_env_stop
  unregister
}
trap finish EXIT
# A stopped check still removes the registration: the signal becomes an ordinary exit.
trap 'exit 130' INT
trap 'exit 143' TERM

if [ ! -f "$binfmt/register" ]; then
  sudo_if_needed mount -t binfmt_misc binfmt_misc "$binfmt"
  mounted_here=1
fi
if [ ! -e "$binfmt/qemu-i386" ]; then
  magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
  mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
  printf ':qemu-i386:M::%s:%s:/usr/bin/qemu-i386-static:F\n' "$magic" "$mask" |
    sudo_if_needed tee "$binfmt/register" >/dev/null
  registered_here=1
fi
say "qemu-i386 registered: $(head -n 1 "$binfmt/qemu-i386")"

# Without this Wine cannot map the page it shares with the server at its fixed address.
export QEMU_RESERVED_VA=0xffff0000
wine_env_arch=win32
wine_env_loader=/usr/lib/wine/wine
wine_env_server=/usr/lib/wine/wineserver64
export WINESERVER=$wine_env_server WINEARCH=win32 WINEDEBUG=-all
export WINEPREFIX=$check/prefix HOME=$check/home WINEDLLOVERRIDES=winemenubuilder.exe=d
mkdir -p "$HOME"
wine_env_start_display

# One Wine server for the whole check: every new session starts the emulated services again, which
# takes minutes.
mkdir -p "$WINEPREFIX"
"$wine_env_server" -p

# The prefix, once: the first boot takes minutes and may end with an error yet leave a prefix
# that works (the first program then finishes the update).
if [ ! -f "$WINEPREFIX/.varnex-ready" ]; then
  if [ ! -d "$WINEPREFIX/drive_c/windows" ]; then
    say "creating the 32-bit prefix (about ten minutes)"
    timeout 1800 "$wine_env_loader" wineboot.exe -i >>"$log" 2>&1 || say "wineboot ended with $?"
  fi
  [ -d "$WINEPREFIX/drive_c/windows" ] || { say "no prefix was made (see $log)"; exit 1; }
  # As the journeys' prefixes: Wine draws the frames, Chinese texts get a font.
  "$wine_env_loader" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f \
    >>"$log" 2>&1 || say "cannot turn off the window manager's part"
  for face in SimSun 宋体 新宋体; do
    "$wine_env_loader" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" /t REG_SZ \
      /d 'WenQuanYi Micro Hei' /f >>"$log" 2>&1 || say "cannot give $face a font"
  done
  echo win32 >"$WINEPREFIX/.varnex-ready"
fi
say "prefix ready: $WINEPREFIX"

# The earlier run's installation goes first, so that this one starts from nothing.
if "$wine_env_loader" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Varnex Flash' \
  >/dev/null 2>&1; then
  timeout 1800 "$wine_env_loader" 'C:\ProgramData\Varnex Flash\uninstall.exe' /S >>"$log" 2>&1 || true
fi
say "running $(basename "$setup") /S"
status=0
timeout 1800 "$wine_env_loader" "$setup" /S >>"$log" 2>&1 || status=$?
say "the setup program ended with $status"
installed=$WINEPREFIX/drive_c/Program\ Files/Varnex\ Flash
say "installed: $(cd "$installed" 2>/dev/null && ls | tr '\n' ' ')"
say "Start menu: $(ls "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Varnex Flash" 2>/dev/null | tr '\n' ' ')"
settings='HKCU\Software\VB and VBA Program Settings\Varnex Flash'
scrstart=$("$wine_env_loader" reg query "$settings\\Startup" /v SCRStart 2>/dev/null |
  awk '/SCRStart/ {print $3}' | tr -d '\r') || scrstart="(none)"
output=$("$wine_env_loader" reg query "$settings\\Options" /v OutputDir 2>/dev/null |
  awk -F'REG_SZ' '/OutputDir/ {sub(/^ +/, "", $2); print $2}' | tr -d '\r') || output="(none)"
player=$(bash package/player_length.sh "$installed/ombrix.exe" 2>/dev/null || echo "?")
say "SCRStart $scrstart (the player inside the installed ombrix.exe: $player bytes); OutputDir $output"
same=() different=()
for program in builder/win32/ombrix.exe capture/win32/tovrin.exe splitter/win32/Splitter.exe; do
  if cmp -s "build/win32/$program" "$installed/$(basename "$program")"; then
    same+=("$(basename "$program")")
  else
    different+=("$(basename "$program")")
  fi
done
say "installed as built: ${same[*]:-none}; missing or different: ${different[*]:-none}"

# Waits up to twenty minutes for a window titled CAPTION while process PID runs; prints its id.
wait_for_window() {
  local caption=$1 pid=$2 window=''
  for _ in $(seq 1 1200); do
    window=$(xdotool search --name "^$caption\$" 2>/dev/null | head -n 1) || true
    [ -n "$window" ] || ! kill -0 "$pid" 2>/dev/null && break
    sleep 1
  done
  printf '%s' "$window"
}

# Each program: its window on the screen, kept as a picture, then the program ended.
show_program() {
  local program=$1 caption=$2 picture=$check/$3.png pid window since
  since=$(date +%s)
  "$wine_env_loader" "C:\\Program Files\\Varnex Flash\\$program" >>"$log" 2>&1 &
  pid=$!
  window=$(wait_for_window "$caption" "$pid")
  if [ -z "$window" ]; then
    say "$program: no window \"$caption\" appeared"
  else
    sleep 20  # let it finish painting under the emulator
    import -window root "$picture"
    say "$program: window \"$caption\" after $(( $(date +%s) - since ))s;" \
      "picture $picture ($(identify -format '%k' "$picture") colours)"
  fi
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}
show_program ombrix.exe 屏幕保护程序生成 ombrix
show_program tovrin.exe 'Flash 快照生成' tovrin
show_program Splitter.exe 'Vexo Splitter' splitter

# One screensaver: the movie on ombrix.exe's command line, built into the system folder through
# its window by the 32-bit driver, then played full screen for a moment.
python3 tests/e2e/player_movie.py "$check/waves.swf"
system_dir=$WINEPREFIX/drive_c/windows/system32
rm -f "$system_dir/waves.scr"
cat >"$check/build.txt" <<SCRIPT
timeout 1500
start "C:\\Program Files\\Varnex Flash\\ombrix.exe" $(wine_env_winpath "$check/waves.swf")
window 屏幕保护程序生成
click cmdStart
expectbox 屏幕保护程序生成 information 转换完成！现在您可以用选择相应的项预览生成的屏幕保护程序！
close
expectexit 0
SCRIPT
status=0
timeout 2400 "$wine_env_loader" build/win32/tests/e2e/driver/e2e_driver.exe \
  "$(wine_env_winpath "$check/build.txt")" >>"$log" 2>&1 || status=$?
if [ -f "$system_dir/waves.scr" ]; then
  say "ombrix.exe built waves.scr ($(stat -c %s "$system_dir/waves.scr") bytes; driver ended with $status)"
else
  say "ombrix.exe built no screensaver (driver ended with $status; see $log)"
fi

if [ -f "$system_dir/waves.scr" ]; then
  since=$(date +%s)
  "$wine_env_loader" 'C:\windows\system32\waves.scr' /s >>"$log" 2>&1 &
  pid=$!
  window=$(wait_for_window frmMain "$pid")
  if [ -n "$window" ]; then
    sleep 30  # a few frames, however slowly they come
    picture=$check/screensaver.png
    import -window root "$picture"
    square=$(count_colour "$picture" '#FF8A00')
    stage=$(count_colour "$picture" '#102060')
    say "waves.scr /s: full-screen window after $(( $(date +%s) - since ))s; picture $picture" \
      "($square square and $stage stage pixels)"
    xdotool key Escape
    for _ in $(seq 1 300); do kill -0 "$pid" 2>/dev/null || break; sleep 1; done
    kill -0 "$pid" 2>/dev/null && say "the screensaver did not end on Escape" ||
      say "the screensaver ended on Escape"
  else
    say "waves.scr /s: no window appeared"
  fi
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
fi

"$wine_env_server" -k >/dev/null 2>&1 || true
unregister
if wine_env_runs_32bit; then
  say "32-bit programs run natively here"
else
  say "after the check: $wine_env_why"
fi
say "done; pictures and log in $check"
