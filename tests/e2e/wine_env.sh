#!/usr/bin/env bash
# Shell functions for running Windows programs under Wine on a virtual X display: sourced by the
# end-to-end journeys and by scripts/run.sh.
#
#   wine_env_can_run      true when this machine runs 32-bit Windows programs natively under Wine
#   wine_env_start DIR    start Xvfb on a free display and use (once: create) the prefix DIR
#   wine_env_stop         end the Wine server and the display; also runs on exit once started
#   wine_env_winpath P    the Windows path (drive Z:) of a Linux path

wine_env_xvfb_pid=""

wine_env_can_run() {
  if ! command -v wine >/dev/null 2>&1 || ! command -v Xvfb >/dev/null 2>&1; then
    wine_env_why="wine or Xvfb is not installed (run scripts/setup.sh)"
    return 1
  fi
  # wine32's loader is a 32-bit Linux program: a kernel without 32-bit support refuses it, and an
  # emulator registered for it runs Wine far too slowly to boot a prefix.
  local emulator
  for emulator in /proc/sys/fs/binfmt_misc/*; do
    if [ -f "$emulator" ] && grep -q '^enabled' "$emulator" 2>/dev/null &&
      grep -q '^magic 7f454c4601010100000000000000000002000300' "$emulator" 2>/dev/null; then
      wine_env_why="32-bit Linux programs run here only through an emulator ($(basename "$emulator"))"
      return 1
    fi
  done
  if ! wine --version >/dev/null 2>&1; then
    wine_env_why="this machine's kernel cannot run 32-bit programs, so wine32 cannot start"
    return 1
  fi
  return 0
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

# A fresh 32-bit prefix made once and reused: Wine draws the window frames itself (no window
# manager, so no 2-second stall when a window closes), Chinese texts get a font, and caption
# buttons get their symbols.
wine_env_prepare_prefix() {
  local prefix=$1
  export WINEPREFIX=$prefix WINEARCH=win32 WINEDEBUG=-all
  mkdir -p "$(dirname "$prefix")"
  (
    flock 9
    [ -f "$prefix/.varnex-ready" ] && exit 0
    rm -rf "$prefix"
    echo "wine_env: creating the Wine prefix $prefix (once)" >&2
    wineboot -i >/dev/null 2>&1 || exit 1
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1 || exit 1
    local face
    for face in SimSun 宋体 新宋体; do
      wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" /t REG_SZ \
        /d 'WenQuanYi Micro Hei' /f >/dev/null 2>&1 || exit 1
    done
    local marlett
    marlett=$(find /usr/share/wine /usr/share/fonts -iname marlett.ttf 2>/dev/null | head -n 1)
    if [ -n "$marlett" ]; then cp "$marlett" "$prefix/drive_c/windows/Fonts/"; fi
    wineserver -w
    touch "$prefix/.varnex-ready"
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
  wineserver -p
}

wine_env_stop() {
  if [ -n "${WINEPREFIX:-}" ] && command -v wineserver >/dev/null 2>&1; then
    wineserver -k >/dev/null 2>&1 || true
  fi
  if [ -n "$wine_env_xvfb_pid" ]; then
    kill "$wine_env_xvfb_pid" 2>/dev/null || true
    wait "$wine_env_xvfb_pid" 2>/dev/null || true
    wine_env_xvfb_pid=""
  fi
}
