// ombrix.exe: the screensaver builder's one window; the program ends when it closes.

#include <windows.h>

#include <commctrl.h>
#include <objbase.h>

#include "builder/win32/ombrix_shell.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
    INITCOMMONCONTROLSEX classes{sizeof(classes), ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES |
                                                      ICC_BAR_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&classes);
    // The folder picker is a shell dialog and wants a single-threaded apartment.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    builder::win32::OmbrixShell shell(instance);
    const int code = shell.Open(showCommand) ? shell.Run() : 1;
    CoUninitialize();
    return code;
}
