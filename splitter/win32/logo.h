#pragma once
// The splitter's logo: a page cut in two, drawn with GDI at any size.

#include <windows.h>

namespace splitter {

void DrawLogo(HDC dc, const RECT& box);

// The logo as an icon of size x size pixels, for the caption and the task bar; the caller
// destroys it.
HICON CreateLogoIcon(int size);

}  // namespace splitter
