#!/usr/bin/env bash
# Sets everything up, builds, and runs the suite's main job on its own sample movie: the
# screensaver builder ombrix.exe, started under Wine with the movie on its command line.
# With a usable display the builder simply runs until its window is closed. Without one the
# screensaver is built headless with `varnex pack`, and the builder is shown on a virtual display
# with the movie loaded, its window saved as a picture under build/run.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
bash scripts/setup.sh
bash scripts/build.sh

run_dir=$root/build/run
mkdir -p "$run_dir"
varnex=$root/build/native/cli/varnex
sample=$run_dir/varnex-sample.swf
"$varnex" sample "$sample"
echo "run: the sample movie: $sample"

source tests/e2e/wine_env.sh
wine_ok=1
wine_env_can_run || wine_ok=0
build_dir=$(wine_env_build_dir "$root/build/win32")
ombrix_exe=$build_dir/builder/win32/ombrix.exe
driver_exe=$build_dir/tests/e2e/driver/e2e_driver.exe
prefix=$root/build/native/tests/e2e/wineprefix-$wine_env_arch

if [ "$wine_ok" = 1 ] && [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  wine_env_prepare_prefix "$prefix"
  exec "$wine_env_loader" "$ombrix_exe" "$(wine_env_winpath "$sample")"
fi

# No display: the builder's job without its window.
screensaver=$run_dir/varnex-sample.scr
"$varnex" pack "$sample" "$screensaver"
echo "run: no display here; the screensaver was built headless: $screensaver"

if [ "$wine_ok" = 0 ]; then
  echo "run: cannot show ombrix.exe here: $wine_env_why" >&2
  exit 0
fi
wine_env_start "$prefix"
picture=$run_dir/ombrix.bmp
cat >"$run_dir/show_ombrix.txt" <<SCRIPT
timeout 60
start $(wine_env_winpath "$ombrix_exe") $(wine_env_winpath "$sample")
window 屏幕保护程序生成
expectrows lvwFiles 1
screenshot $(wine_env_winpath "$picture")
close
expectexit 0
SCRIPT
wine_env_run "$driver_exe" "$(wine_env_winpath "$run_dir/show_ombrix.txt")" >/dev/null
convert "$picture" "$run_dir/ombrix.png"
echo "run: ombrix.exe ran on a virtual display with the sample movie; its window: $run_dir/ombrix.png"
