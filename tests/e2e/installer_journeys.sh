#!/usr/bin/env bash
# Runs one journey of the setup program under Wine: the setup program compiled from the shipped
# script for the Windows build the journeys drive, run silently, the installed programs used, the
# uninstaller run; then checks the files, shortcuts, entry and settings left at each step.
#   installer_journeys.sh install_and_uninstall | reinstall_and_damage | portable_readme
# Environment: VARNEX_WIN32_DIR (the Windows build), VARNEX_E2E_WORK (a folder of the build tree),
# VARNEX_CLI (the native varnex, whose version the entry must show).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/wine_env.sh"
source "$here/player_checks.sh"

journey=${1:?journey name}
work_root=${VARNEX_E2E_WORK:?VARNEX_E2E_WORK}
varnex=${VARNEX_CLI:?VARNEX_CLI}
wine_env_begin_journey installer
driver_exe=$build_dir/tests/e2e/driver/e2e_driver.exe
wine_env_require "$build_dir/builder/win32/ombrix.exe" "$build_dir/capture/win32/tovrin.exe" \
  "$build_dir/splitter/win32/Splitter.exe" "$driver_exe" "$varnex"

setup=$work/varnex-flash-setup.exe
bash "$here/../../package/make_setup.sh" "$wine_env_arch" "$build_dir" "$setup" >/dev/null ||
  fail "cannot make the setup program"
version=$("$varnex" --version | awk '{print $2}')

escaped() { sed 's/\\/\\\\/g' <<<"$1"; }

# Each journey installs into a copy of the journeys' prefix, so that nothing it installs or removes
# reaches another journey. Its shell folders (Wine links them to the home folder) become folders
# of the copy, and the home folder one of the journey's own, so that nothing outside the journey's
# folder is written or removed, even when Wine makes a deleted folder again.
wine_env_start "$work_root/wineprefix-$wine_env_arch"
"$wine_env_server" -k >/dev/null 2>&1 || true
cp -a "$WINEPREFIX" "$work/prefix"
export WINEPREFIX=$work/prefix HOME=$work/home WINEDLLOVERRIDES=winemenubuilder.exe=d
mkdir -p "$HOME"
for folder in "$WINEPREFIX"/drive_c/users/*/*; do
  if [ -L "$folder" ]; then
    rm "$folder"
    mkdir "$folder"
  fi
done
"$wine_env_server" -p

drive_c=$WINEPREFIX/drive_c
profile=$(wine_env_run cmd /c 'echo %USERPROFILE%' | tr -d '\r')
pictures="$profile\\Pictures"
pictures_dir=$drive_c/${profile#C:\\}/Pictures
pictures_dir=${pictures_dir//\\//}
shortcuts=$drive_c/ProgramData/Microsoft/Windows/Start\ Menu/Programs/Varnex\ Flash
uninstaller="C:\\ProgramData\\Varnex Flash\\uninstall.exe"
uninstall_key='HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Uninstall\Varnex Flash'
settings_key='HKEY_CURRENT_USER\Software\VB and VBA Program Settings\Varnex Flash'

# The Linux path of a folder on drive C.
linux_path() {
  local path=${1#C:\\}
  printf '%s/%s' "$drive_c" "${path//\\//}"
}

# A registry key as regedit exports it (UTF-8, the values' backslashes doubled); empty when the
# key is missing. `wine reg query` would show other than ASCII characters as '?'.
exported_key() {
  local file=$work/export.reg
  rm -f "$file"
  wine_env_run regedit /E "$(wine_env_winpath "$file")" "$1" >/dev/null 2>&1 || true
  [ -s "$file" ] || return 0
  iconv -f UTF-16 -t UTF-8 "$file" | tr -d '\r'
}

# The right-hand side of NAME= in an exported key, as exported ("text" or dword:0000abcd).
exported_value() {
  grep -F "\"$2\"=" <<<"$1" | head -n 1 | cut -d= -f2-
}

# Runs the setup program silently into FOLDER (a Windows path); it must end with CODE.
run_setup() {
  local folder=$1 code=${2:-0}
  sed -e "s|@SETUP@|$(escaped "$(wine_env_winpath "$setup")")|g" \
    -e "s|@FOLDER@|$(escaped "$folder")|g" -e "s|@CODE@|$code|g" \
    "$here/journeys/installer_setup.txt" >"$work/setup.txt"
  wine_env_run "$driver_exe" "$(wine_env_winpath "$work/setup.txt")" ||
    fail "the setup program into $folder did not end with $code"
}

# Runs the uninstaller the entry names, silently. It goes on in a copy of itself after the
# started one ends, so wait for the entry to go.
run_uninstaller() {
  local entry command
  entry=$(exported_key "$uninstall_key")
  command=$(exported_value "$entry" QuietUninstallString)
  [ "$command" = "\"\\\"$(escaped "$uninstaller")\\\" /S\"" ] ||
    fail "the entry's quiet uninstall command is $command"
  wine_env_run "$uninstaller" /S || fail "the uninstaller failed"
  for _ in $(seq 1 300); do
    [ -n "$(exported_key "$uninstall_key")" ] || return 0
    sleep 0.2
  done
  fail "the uninstaller left its entry"
}

# Everything the setup program puts in place for an installation into FOLDER (a Windows path),
# with OutputDir naming FRAMES (a Windows path; the Pictures folder unless given).
check_installed() {
  local folder=$1 frames=${2:-$pictures} dir program entry settings player scrstart expected_size
  dir=$(linux_path "$folder")
  for program in builder/win32/ombrix.exe capture/win32/tovrin.exe splitter/win32/Splitter.exe; do
    cmp "$build_dir/$program" "$dir/$(basename "$program")" ||
      fail "$(basename "$program") is not installed in $folder"
  done
  [ "$(ls "$dir" | sort | tr '\n' ' ')" = "Splitter.exe ombrix.exe tovrin.exe " ] ||
    fail "$folder holds: $(ls "$dir")"
  [ -f "$(linux_path "$uninstaller")" ] || fail "no uninstaller at $uninstaller"

  # Each shortcut names its program in the installed folder (the folder in Unicode, since a
  # Chinese folder name does not survive the code page).
  [ "$(ls "$shortcuts" | sort | tr '\n' '|')" = "Flash 快照生成.lnk|Vexo Splitter.lnk|屏幕保护程序生成.lnk|" ] ||
    fail "the Start-menu folder holds: $(ls "$shortcuts")"
  for pair in "屏幕保护程序生成:ombrix.exe" "Flash 快照生成:tovrin.exe" "Vexo Splitter:Splitter.exe"; do
    python3 - "$shortcuts/${pair%%:*}.lnk" "$folder" "${pair#*:}" <<'PY' ||
import sys
data = open(sys.argv[1], "rb").read()
folder, program = sys.argv[2], sys.argv[3]
sys.exit(0 if folder.encode("utf-16-le") in data and program.encode() in data else 1)
PY
      fail "the shortcut ${pair%%:*} does not start $folder\\${pair#*:}"
  done

  entry=$(exported_key "$uninstall_key")
  [ "$(exported_value "$entry" DisplayName)" = '"Varnex Flash"' ] || fail "entry: $entry"
  [ "$(exported_value "$entry" DisplayVersion)" = "\"$version\"" ] ||
    fail "the entry shows version $(exported_value "$entry" DisplayVersion), not $version"
  [ "$(exported_value "$entry" Publisher)" = '"Varnex"' ] || fail "entry: $entry"
  [ "$(exported_value "$entry" InstallLocation)" = "\"$(escaped "$folder")\"" ] ||
    fail "the entry places the suite at $(exported_value "$entry" InstallLocation)"
  [ "$(exported_value "$entry" UninstallString)" = "\"\\\"$(escaped "$uninstaller")\\\"\"" ] ||
    fail "the entry's uninstall command is $(exported_value "$entry" UninstallString)"
  # The size in KiB, each file rounded up.
  expected_size=$(du -k --apparent-size -c "$dir"/*.exe | awk '/total$/ {print $1}')
  size=$((16#$(exported_value "$entry" EstimatedSize | sed 's/^dword://')))
  [ "$size" -ge "$expected_size" ] && [ "$size" -le $((expected_size + 3)) ] ||
    fail "the entry gives $size KiB, the programs take $expected_size KiB"

  settings=$(exported_key "$settings_key")
  player=$(bash "$here/../../package/player_length.sh" "$dir/ombrix.exe")
  scrstart=$(exported_value "$settings" SCRStart)
  [ "$scrstart" = "\"$player\"" ] ||
    fail "SCRStart is $scrstart, the player inside the installed ombrix.exe $player bytes"
  [ "$(exported_value "$settings" OutputDir)" = "\"$(escaped "$frames")\\\\\"" ] ||
    fail "OutputDir is $(exported_value "$settings" OutputDir), not $frames\\"
  [ -d "$(linux_path "$frames")" ] || fail "the folder that OutputDir names does not exist"
  echo "installed into $folder: programs, shortcuts, entry (version $version, $size KiB)," \
    "SCRStart $player, OutputDir $frames\\"
}

# Nothing of the suite is left: no programs in FOLDER (nor the folder, when the suite's files were
# all it held), no shortcuts, uninstaller, entry or settings.
check_removed() {
  local dir
  dir=$(linux_path "$1")
  [ ! -e "$dir" ] || fail "$1 is still there, holding: $(ls "$dir")"
  [ ! -e "$shortcuts" ] || fail "the Start-menu folder is still there"
  [ ! -e "$(linux_path "${uninstaller%\\*}")" ] || fail "the uninstaller's folder is still there"
  [ -z "$(exported_key "$uninstall_key")" ] || fail "the uninstall entry is still there"
  [ -z "$(exported_key "$settings_key")" ] || fail "settings are left: $(exported_key "$settings_key")"
}

# Every file of drive C but the temporary ones, where Windows and the uninstaller's running copy
# leave theirs.
files_of_drive_c() {
  (cd "$drive_c" && find . -type f -not -path '*/Temp/*' -not -path './windows/temp/*' | sort)
}

folder='C:\Program Files\Varnex 闪客 工具'
case $journey in
  install_and_uninstall)
    # The setup program's first page, for a person to see that it speaks Chinese; the window is
    # found by its Chinese caption. Nothing is installed before the next page, so it is just ended.
    wine_env_run "$setup" >"$work/setup_window.log" 2>&1 &
    shown=$!
    window=''
    for _ in $(seq 1 600); do
      window=$(xdotool search --name '^Varnex Flash 安装$' 2>/dev/null | head -n 1) || true
      [ -n "$window" ] || ! kill -0 "$shown" 2>/dev/null && break
      sleep 0.1
    done
    [ -n "$window" ] || fail "the setup program showed no window \"Varnex Flash 安装\""
    sleep 1  # let it paint
    import -window "$window" "$work/setup_page.png"
    kill "$shown"
    wait "$shown" 2>/dev/null || true
    wine_env_keep_picture "$work/setup_page.png" installer_welcome

    python3 "$here/player_movie.py" "$work/waves.swf"
    files_of_drive_c >"$work/files_before.txt"
    run_setup "$folder"
    check_installed "$folder"

    system_dir=$drive_c/windows/system32
    sed -e "s|@OMBRIX@|$(escaped "$folder\\ombrix.exe")|g" \
      -e "s|@TOVRIN@|$(escaped "$folder\\tovrin.exe")|g" \
      -e "s|@WORK@|$(escaped "$(wine_env_winpath "$work")")|g" \
      -e "s|@SYSTEM@|C:\\\\windows\\\\system32\\\\|g" \
      -e "s|@FRAMES@|$(escaped "$pictures\\")|g" "$here/journeys/installer_use.txt" >"$work/use.txt"
    (cd "$work" && wine_env_run "$driver_exe" "$(wine_env_winpath "$work/use.txt")") ||
      fail "the installed programs did not do their work"
    screensaver=$system_dir/waves.scr
    frame=$pictures_dir/Tovrin/waves/waves_第3帧.bmp
    [ -f "$frame" ] || fail "tovrin.exe saved no frame into the Pictures folder"
    # The builder wrote the player it carries, then the movie and the 47-byte trailer: the player
    # is as long as the installed setting says.
    player=$(($(stat -c %s "$screensaver") - $(stat -c %s "$work/waves.swf") - 47))
    settings=$(exported_key "$settings_key")
    [ "$(exported_value "$settings" SCRStart)" = "\"$player\"" ] ||
      fail "the screensaver's player is $player bytes, SCRStart says $(exported_value "$settings" SCRStart)"

    # The screensaver plays with nothing set by hand.
    sed -e "s|@WORK@|$(escaped "$(wine_env_winpath "$work")")|g" \
      -e "s|@SCREENSAVER@|C:\\\\windows\\\\system32\\\\waves.scr|g" \
      "$here/journeys/player_full_screen.txt" >"$work/play.txt"
    wine_env_run "$driver_exe" "$(wine_env_winpath "$work/play.txt")" >"$work/driver.log" 2>&1 &
    driver=$!
    wait_for_picture "$work/screen.bmp" "$driver" "the installed screensaver"
    xdotool key Escape
    wait "$driver" || fail "the screensaver did not end on Escape: $(cat "$work/driver.log")"
    wine_env_keep_picture "$work/screen.bmp" installer_screensaver
    wine_env_keep_picture "$work/tovrin.bmp" installer_tovrin
    check_full_screen_picture "$work/screen.bmp"

    run_uninstaller
    check_removed "$folder"
    [ -f "$screensaver" ] || fail "the uninstaller removed the screensaver the user built"
    [ -f "$frame" ] || fail "the uninstaller removed the captured frame"
    # What the user made stays; nothing else is new.
    files_of_drive_c | grep -v -x -F -e ./windows/system32/waves.scr \
      -e "./${pictures_dir#"$drive_c"/}/Tovrin/waves/waves_第3帧.bmp" >"$work/files_after.txt" || true
    diff "$work/files_before.txt" "$work/files_after.txt" ||
      fail "the installation left files behind or removed others"
    ;;
  reinstall_and_damage)
    # A first installation that cannot write one of its files takes back all it wrote, and leaves
    # what was in the folder before.
    broken='C:\Broken 文件夹'
    mkdir -p "$(linux_path "$broken")/tovrin.exe"
    run_setup "$broken" 2
    [ "$(ls "$(linux_path "$broken")")" = tovrin.exe ] ||
      fail "the failed installation left: $(ls "$(linux_path "$broken")")"
    rm -r "$(linux_path "$broken")"
    check_removed "$broken"
    echo "a failed first installation left nothing"

    # Installed twice into the same folder, then into another: one installation, in the last.
    run_setup "$folder"
    run_setup "$folder"
    check_installed "$folder"
    other='C:\其他 位置\Varnex'
    run_setup "$other"
    check_installed "$other"
    [ ! -e "$(linux_path "$folder")" ] || fail "the earlier folder is still there"

    # The folder deleted by hand: the uninstaller still removes everything else.
    rm -r "$(linux_path "$other")"
    run_uninstaller
    check_removed "$other"
    echo "uninstalled after the folder was deleted by hand"

    # A user whose Pictures folder is gone: the setting names a folder that exists.
    rm -r "$pictures_dir"
    run_setup "$folder"
    check_installed "$folder"
    run_uninstaller
    check_removed "$folder"
    echo "installed for a user whose Pictures folder was deleted"

    # A user whose Pictures folder lies where Windows cannot reach it (moved to a drive that is not
    # there): the frames go to the Documents folder.
    wine_env_run reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders' \
      /v 'My Pictures' /t REG_EXPAND_SZ /d 'Q:\Pictures' /f >/dev/null 2>&1
    run_setup "$folder"
    check_installed "$folder" "$profile\\Documents"
    run_uninstaller
    check_removed "$folder"
    ;;
  portable_readme)
    # A user of the portable zip types the read-me's commands into a command prompt: they set
    # both settings right, and the last one removes them again. The zip is the shipped 32-bit one;
    # its programs cannot run here, but the commands are the same for any build.
    zip=$(dirname "$VARNEX_WIN32_DIR")/package/varnex-flash-$version-win32.zip
    [ -f "$zip" ] || fail "no $zip (scripts/package.sh makes it)"
    python3 -m zipfile -e "$zip" "$work/unpacked"
    unpacked=$work/unpacked/varnex-flash-$version-win32
    commands() { sed -n "/$1/,/$2/p" "$unpacked/README.txt" | tr -d '\r' | sed -n 's/^  \(reg .*\)/\1/p'; }
    commands '【中文】' '【English】' >"$work/chinese.txt"
    commands '【English】' '$^' >"$work/english.txt"
    cmp -s "$work/chinese.txt" "$work/english.txt" ||
      fail "the read-me's two halves give different commands: $(diff "$work/chinese.txt" "$work/english.txt")"
    [ "$(wc -l <"$work/english.txt")" = 3 ] || fail "the read-me gives: $(cat "$work/english.txt")"
    head -n 2 "$work/english.txt" | sed 's/$/\r/' >"$work/set.bat"
    tail -n 1 "$work/english.txt" | sed 's/$/\r/' >"$work/remove.bat"
    wine_env_run cmd /c "$(wine_env_winpath "$work/set.bat")" >/dev/null 2>&1 ||
      fail "the read-me's commands failed"
    settings=$(exported_key "$settings_key")
    player=$(bash "$here/../../package/player_length.sh" "$unpacked/ombrix.exe")
    [ "$(exported_value "$settings" SCRStart)" = "\"$player\"" ] ||
      fail "the read-me sets SCRStart $(exported_value "$settings" SCRStart), the zip's ombrix.exe carries $player bytes"
    [ "$(exported_value "$settings" OutputDir)" = "\"$(escaped "$pictures")\\\\\"" ] ||
      fail "the read-me sets OutputDir $(exported_value "$settings" OutputDir), not $pictures\\"
    wine_env_run cmd /c "$(wine_env_winpath "$work/remove.bat")" >/dev/null 2>&1 ||
      fail "the read-me's removing command failed"
    [ -z "$(exported_key "$settings_key")" ] || fail "settings are left: $(exported_key "$settings_key")"
    echo "the read-me's commands set SCRStart $player and OutputDir $pictures\\, and remove them"
    ;;
  *)
    fail "no journey named $journey"
    ;;
esac
# The prefix's copy is large; a failed journey keeps it for a look.
"$wine_env_server" -k >/dev/null 2>&1 || true
rm -rf "$WINEPREFIX"
echo "PASSED: installer $journey"
