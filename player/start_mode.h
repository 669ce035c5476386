#pragma once
// How the player was started. Windows passes /s to show, /c to configure and /p with a window
// handle to draw the miniature inside the display settings; only the last one changes anything.

#include <cstdint>
#include <string>

namespace player {

struct StartMode {
    bool preview = false;
    uintptr_t host = 0;  // the window to draw into when `preview` is set
};

// Reads the argument text (the command line without the program's name). "/p 1234", "/P:1234" and
// "-p 1234" all name host 1234; a /p without a usable handle plays full screen like any other
// start.
StartMode ParseStartMode(const std::wstring& arguments);

}  // namespace player
