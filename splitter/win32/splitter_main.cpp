// Splitter.exe: the file splitter's one window; the program ends when it closes.

#include <windows.h>

#include <commctrl.h>

#include "splitter/win32/splitter_shell.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
    INITCOMMONCONTROLSEX classes{sizeof(classes), ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&classes);

    splitter::SplitterShell shell(instance);
    if (!shell.Open(showCommand)) return 1;
    return shell.Run();
}
