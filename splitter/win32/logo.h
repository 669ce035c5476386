#pragma once
// The splitter's logo: a page cut in two, drawn with GDI at any size.

#include <windows.h>

namespace splitter {

void DrawLogo(HDC dc, const RECT& box);

}  // namespace splitter
