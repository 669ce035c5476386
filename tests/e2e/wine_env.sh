#!/usr/bin/env bash
# Shell functions for running Windows programs under Wine on a virtual X display: sourced by the
# end-to-end journeys and by scripts/run.sh.
#
#   wine_env_can_run      true when this machine can run Windows programs under Wine; sets
#                         wine_env_arch: win32, or win64 where the kernel cannot run 32-bit
#                         programs (wine32 needs that) but 64-bit Wine works
#   wine_env_build_dir D  the Windows build to drive: D itself for win32; for win64
#                         $VARNEX_WIN64_DIR when set, else D's sibling folder win64
#   wine_env_start DIR    start Xvfb on a free display and use (once: create) the prefix DIR
#   wine_env_use_dpi D N  switch to a prefix in folder D that shares the started one's files but
#                         shows the display at N dots per inch
#   wine_env_run ARGS     run a Windows program with the chosen Wine
#   wine_env_stop         end the Wine server and the display; also runs on exit once started
#   wine_env_winpath P    the Windows path (drive Z:) of a Linux path
#
# For the journey scripts (they set `journey` and `work_root` first):
#   wine_env_begin_journey AREA
#                         skip (exit 77) where Windows programs cannot run, set build_dir to the
#                         Windows build to drive and make work a fresh folder for the journey
#   wine_env_require F... fail unless every file F exists
#   wine_env_small_disk DIR SIZE
#                         mount a file system of SIZE (tmpfs sizes: 256k, 1m) at folder DIR, so
#                         that a program writing there finds the disk full; skip (exit 77)
#                         where mounting is refused; unmounted when the journey ends
#   wine_env_keep_picture P NAME
#                         keep picture P as screenshots/NAME.png beside the journeys' folders
#   fail MESSAGE          end the journey as failed

wine_env_xvfb_pid=""
wine_env_disks=()
wine_env_arch=win32
wine_env_loader=wine
wine_env_server=wineserver

wine_env_can_run() {
  if ! command -v Xvfb >/dev/null 2>&1; then
    wine_env_why="Xvfb is not installed (run scripts/setup.sh)"
    return 1
  fi
  if wine_env_runs_32bit && wine --version >/dev/null 2>&1; then
    wine_env_arch=win32
    wine_env_loader=wine
    wine_env_server=wineserver
    return 0
  fi
  if [ -x /usr/lib/wine/wine64 ] && /usr/lib/wine/wine64 --version >/dev/null 2>&1; then
    echo "wine_env: $wine_env_why; using 64-bit Wine and the 64-bit build of the programs" >&2
    wine_env_arch=win64
    wine_env_loader=/usr/lib/wine/wine64
    wine_env_server=/usr/lib/wine/wineserver64
    export WINESERVER=$wine_env_server
    return 0
  fi
  wine_env_why="$wine_env_why, and 64-bit Wine is not installed (run scripts/setup.sh)"
  return 1
}

# wine32's loader is a 32-bit Linux program: a kernel without 32-bit support refuses it, and an
# emulator registered for such programs runs Wine far too slowly to even boot a prefix.
wine_env_runs_32bit() {
  local handler
  for handler in /proc/sys/fs/binfmt_misc/*; do
    if [ -f "$handler" ] && grep -q '^enabled' "$handler" 2>/dev/null &&
      grep -q '^magic 7f454c4601010100000000000000000002000300' "$handler" 2>/dev/null; then
      wine_env_why="32-bit Linux programs run here only through an emulator ($(basename "$handler"))"
      return 1
    fi
  done
  if [ ! -e /lib/ld-linux.so.2 ] || ! /lib/ld-linux.so.2 --version >/dev/null 2>&1; then
    wine_env_why="this machine cannot run 32-bit Linux programs, which wine32 is"
    return 1
  fi
  return 0
}

wine_env_build_dir() {
  if [ "$wine_env_arch" = win64 ] && [ -n "${VARNEX_WIN64_DIR:-}" ]; then
    printf '%s' "$VARNEX_WIN64_DIR"
  elif [ "$wine_env_arch" = win64 ]; then
    printf '%s/win64' "$(dirname "$1")"
  else
    printf '%s' "$1"
  fi
}

wine_env_run() {
  "$wine_env_loader" "$@"
}

wine_env_winpath() {
  local path
  path=$(realpath -m "$1")
  printf 'Z:%s' "${path//\//\\}"
}

wine_env_free_display() {
  local n
  for n in $(seq 90 160); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
      echo "$n"
      return 0
    fi
  done
  return 1
}

wine_env_start_display() {
  local n tries
  for tries in 1 2 3; do
    n=$(wine_env_free_display) || break
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    wine_env_xvfb_pid=$!
    for _ in $(seq 1 100); do
      if xdpyinfo -display ":$n" >/dev/null 2>&1; then
        export DISPLAY=":$n"
        return 0
      fi
      kill -0 "$wine_env_xvfb_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill "$wine_env_xvfb_pid" 2>/dev/null
    wait "$wine_env_xvfb_pid" 2>/dev/null
    wine_env_xvfb_pid=""
  done
  echo "wine_env: cannot start Xvfb" >&2
  return 1
}

# A fresh prefix of the chosen kind, made once and reused: Wine draws the window frames itself (no window
# manager, so no 2-second stall when a window closes), Chinese texts get a font, and caption
# buttons get their symbols.
wine_env_prepare_prefix() {
  local prefix=$1
  export WINEPREFIX=$prefix WINEARCH=$wine_env_arch WINEDEBUG=-all
  mkdir -p "$(dirname "$prefix")"
  (
    flock 9
    if [ -f "$prefix/.varnex-ready" ] && [ "$(cat "$prefix/.varnex-ready")" = "$wine_env_arch" ]; then
      exit 0
    fi
    rm -rf "$prefix"
    echo "wine_env: creating the $wine_env_arch Wine prefix $prefix (once)" >&2
    "$wine_env_loader" wineboot.exe -i >/dev/null 2>&1 || exit 1
    "$wine_env_loader" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1 || exit 1
    local face
    for face in SimSun 宋体 新宋体; do
      "$wine_env_loader" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" /t REG_SZ \
        /d 'WenQuanYi Micro Hei' /f >/dev/null 2>&1 || exit 1
    done
    local marlett
    marlett=$(find /usr/share/wine /usr/share/fonts -iname marlett.ttf 2>/dev/null | head -n 1)
    if [ -n "$marlett" ]; then cp "$marlett" "$prefix/drive_c/windows/Fonts/"; fi
    "$wine_env_server" -w
    echo "$wine_env_arch" >"$prefix/.varnex-ready"
  ) 9>"$prefix.lock"
}

wine_env_start() {
  wine_env_start_display || return 1
  trap wine_env_stop EXIT
  if ! wine_env_prepare_prefix "$1"; then
    echo "wine_env: cannot prepare the Wine prefix $1" >&2
    return 1
  fi
  # One server for the whole run: every program after the first starts in a tenth of a second.
  "$wine_env_server" -p
}

wine_env_use_dpi() {
  local folder=$1 dpi=$2 shared=$WINEPREFIX
  "$wine_env_server" -k >/dev/null 2>&1 || true
  export WINEPREFIX=$folder
  mkdir -p "$WINEPREFIX"
  cp "$shared"/*.reg "$WINEPREFIX/"
  cp -a "$shared/dosdevices" "$WINEPREFIX/"
  ln -s "$shared/drive_c" "$WINEPREFIX/drive_c"
  "$wine_env_loader" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f \
    >/dev/null 2>&1 || return 1
  "$wine_env_server" -w
  "$wine_env_server" -p
}

wine_env_stop() {
  if [ -n "${WINEPREFIX:-}" ]; then
    "$wine_env_server" -k >/dev/null 2>&1 || true
  fi
  local disk
  for disk in "${wine_env_disks[@]}"; do
    # Lazily: a Wine process that has not quite ended may still hold a file there.
    umount -l "$disk" 2>/dev/null || true
  done
  wine_env_disks=()
  if [ -n "$wine_env_xvfb_pid" ]; then
    kill "$wine_env_xvfb_pid" 2>/dev/null || true
    wait "$wine_env_xvfb_pid" 2>/dev/null || true
    wine_env_xvfb_pid=""
  fi
}

wine_env_begin_journey() {
  if ! wine_env_can_run; then
    echo "SKIPPED: cannot run Windows programs on this machine: $wine_env_why"
    exit 77
  fi
  build_dir=$(wine_env_build_dir "${VARNEX_WIN32_DIR:?VARNEX_WIN32_DIR}")
  work=$work_root/$1/$journey
  rm -rf "$work"
  mkdir -p "$work"
}

wine_env_require() {
  local needed
  for needed in "$@"; do
    if [ ! -f "$needed" ]; then
      echo "FAILED: $needed is missing: build the programs first (bash scripts/build.sh)"
      exit 1
    fi
  done
}

wine_env_small_disk() {
  local dir=$1 size=$2 why
  mkdir -p "$dir"
  if ! why=$(mount -t tmpfs -o "size=$size" tmpfs "$dir" 2>&1); then
    echo "SKIPPED: cannot mount a small file system at $dir to fill: ${why:-mount refused}"
    exit 77
  fi
  wine_env_disks+=("$dir")
  trap wine_env_stop EXIT
}

wine_env_keep_picture() {
  mkdir -p "$work_root/screenshots"
  convert "$1" "$work_root/screenshots/$2.png"
  echo "screenshot: $work_root/screenshots/$2.png"
}

fail() {
  echo "FAILED: $*"
  exit 1
}
