// pavrel: the screensaver player at the head of every screensaver file.

#include <windows.h>

#include "player/start_mode.h"
#include "player/win32/player_shell.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR arguments, int) {
    const player::StartMode mode = player::ParseStartMode(arguments ? arguments : L"");
    std::unique_ptr<player::win32::PlayerShell> shell =
        player::win32::PlayerShell::Create(instance, mode);
    if (!shell) return 1;
    return shell->Run();
}
