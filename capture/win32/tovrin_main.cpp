// tovrin.exe: the frame capture program's two windows; the program ends when the main one closes.

#include <windows.h>

#include <commctrl.h>
#include <objbase.h>

#include "capture/win32/tovrin_shell.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
    INITCOMMONCONTROLSEX classes{sizeof(classes), ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES |
                                                      ICC_BAR_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&classes);
    // The folder picker is a shell dialog and the pictures are OLE objects: both want a
    // single-threaded apartment.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    int code = 1;
    {
        capture::win32::TovrinShell shell(instance);
        if (shell.Open(showCommand)) code = shell.Run();
    }
    CoUninitialize();
    return code;
}
