#!/usr/bin/env bash
# Sets everything up, builds, and starts Splitter.exe under Wine. With a usable display it simply
# runs until the window is closed; without one it runs on a virtual display, saves a screenshot
# of the window under build/, closes it again and says where the picture is.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
bash scripts/setup.sh
bash scripts/build.sh

source tests/e2e/wine_env.sh
if ! wine_env_can_run; then
  echo "run: cannot start Splitter.exe here: $wine_env_why" >&2
  echo "run: the programs are built in build/win32; copy Splitter.exe to Windows to use it" >&2
  exit 1
fi
build_dir=$(wine_env_build_dir "$root/build/win32")
splitter_exe=$build_dir/splitter/win32/Splitter.exe
driver_exe=$build_dir/tests/e2e/driver/e2e_driver.exe
prefix=$root/build/native/tests/e2e/wineprefix-$wine_env_arch

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  wine_env_prepare_prefix "$prefix"
  exec "$wine_env_loader" "$splitter_exe"
fi

wine_env_start "$prefix"
run_dir=$root/build/run
mkdir -p "$run_dir"
picture=$run_dir/splitter.bmp
cat >"$run_dir/show_splitter.txt" <<SCRIPT
timeout 60
start $(wine_env_winpath "$splitter_exe")
window "Vexo Splitter"
screenshot $(wine_env_winpath "$picture")
close
expectexit 0
SCRIPT
wine_env_run "$driver_exe" "$(wine_env_winpath "$run_dir/show_splitter.txt")" >/dev/null
convert "$picture" "$run_dir/splitter.png"
echo "Splitter.exe ran on a virtual display; its window: $run_dir/splitter.png"
