/*
 * Paints a two-page picture with GDI in a given rectangle and turns the same picture into an icon.
 * DrawLogo places everything in grid units, which Grid converts to pixels, and paints back to
 * front, so later shapes cover earlier ones. CreateLogoIcon has DrawLogo paint on an off-screen
 * bitmap, then builds the transparency mask by reading that bitmap back.
 */
#include "splitter/win32/logo.h"

#include "controls/win32/gdi_object.h"

namespace splitter {

namespace {

// The drawing is made on a 32 x 32 grid and scaled to the box.
class Grid {
  public:
    explicit Grid(const RECT& box) : box_(box) {}
    // MulDiv rounds to the nearest pixel: in a box 48 wide, x = 3 gives 4.5 and lands 5 pixels
    // from the left. Grid value 32 falls on the box's right or bottom edge.
    POINT At(int x, int y) const {
        return {box_.left + MulDiv(x, box_.right - box_.left, 32),
                box_.top + MulDiv(y, box_.bottom - box_.top, 32)};
    }

  private:
    RECT box_;
};

void Page(HDC dc, const Grid& grid, int left, int top, int right, int bottom, COLORREF fill,
          COLORREF outline) {
    constexpr int kFold = 5;
    const POINT corners[] = {grid.At(left, top), grid.At(right - kFold, top),
                             grid.At(right, top + kFold), grid.At(right, bottom),
                             grid.At(left, bottom)};
    controls::GdiObject<HBRUSH> brush(CreateSolidBrush(fill));
    controls::GdiObject<HPEN> pen(CreatePen(PS_SOLID, 1, outline));
    // Locals are destroyed in reverse order, so both selections end before the brush and pen they
    // use.
    controls::Selection useBrush(dc, brush.Get());
    controls::Selection usePen(dc, pen.Get());
    Polygon(dc, corners, 5);
    // The polygon has already cut the corner diagonally; these two lines add the turned-down flap.
    // With right 20 and top 2 they run (15,2), (15,7), (20,7).
    const POINT fold[] = {grid.At(right - kFold, top), grid.At(right - kFold, top + kFold),
                          grid.At(right, top + kFold)};
    Polyline(dc, fold, 3);
}

void Stripe(HDC dc, const Grid& grid, int left, int right, int y, COLORREF colour) {
    controls::GdiObject<HPEN> pen(CreatePen(PS_SOLID, 1, colour));
    controls::Selection usePen(dc, pen.Get());
    const POINT from = grid.At(left, y);
    const POINT to = grid.At(right, y);
    MoveToEx(dc, from.x, from.y, nullptr);
    LineTo(dc, to.x, to.y);
}

}  // namespace

void DrawLogo(HDC dc, const RECT& box) {
    const Grid grid(box);
    const COLORREF navy = RGB(0x00, 0x00, 0x80);
    const COLORREF blue = RGB(0x2A, 0x5C, 0xC8);

    // The whole page behind, its cut-off lower part moved down and to the right.
    Page(dc, grid, 3, 2, 20, 17, RGB(0xFF, 0xFF, 0xFF), navy);
    for (int y = 6; y <= 14; y += 4) Stripe(dc, grid, 6, 16, y, blue);
    Page(dc, grid, 12, 15, 29, 30, blue, navy);
    for (int y = 19; y <= 27; y += 4) Stripe(dc, grid, 15, 26, y, RGB(0xFF, 0xFF, 0xFF));

    // The dashed cut between the two halves.
    controls::GdiObject<HPEN> dash(CreatePen(PS_DOT, 1, RGB(0xD5, 0x53, 0x04)));
    controls::Selection useDash(dc, dash.Get());
    // In opaque mode GDI would fill the gaps of a dotted pen with the background colour. The
    // caller's mode is put back afterwards.
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const POINT from = grid.At(1, 18);
    const POINT to = grid.At(31, 13);
    MoveToEx(dc, from.x, from.y, nullptr);
    LineTo(dc, to.x, to.y);
    SetBkMode(dc, oldMode);
}

HICON CreateLogoIcon(int size) {
    // Drawn on a colour the logo never uses; that colour becomes the icon's transparent part.
    constexpr COLORREF kKey = RGB(0xFF, 0x00, 0xFF);
    const HDC screen = GetDC(nullptr);
    const HDC canvas = CreateCompatibleDC(screen);
    // Made from the screen DC because a new memory DC holds a monochrome bitmap, and a bitmap
    // compatible with it would have no colours.
    controls::GdiObject<HBITMAP> colour(CreateCompatibleBitmap(screen, size, size));
    controls::GdiObject<HBITMAP> mask(CreateBitmap(size, size, 1, 1, nullptr));
    HICON icon = nullptr;
    if (canvas && colour.Get() && mask.Get()) {
        {
            // This block ends the selection before CreateIconIndirect reads the bitmap and before
            // the canvas is deleted.
            controls::Selection useColour(canvas, colour.Get());
            controls::GdiObject<HBRUSH> key(CreateSolidBrush(kKey));
            const RECT all{0, 0, size, size};
            FillRect(canvas, &all, key.Get());
            DrawLogo(canvas, all);
            const HDC maskDc = CreateCompatibleDC(screen);
            {
                controls::Selection useMask(maskDc, mask.Get());
                for (int y = 0; y < size; ++y) {
                    for (int x = 0; x < size; ++x) {
                        const bool clear = GetPixel(canvas, x, y) == kKey;
                        // In an icon mask, white lets the background through and black shows the
                        // colour bitmap.
                        SetPixel(maskDc, x, y, clear ? RGB(0xFF, 0xFF, 0xFF) : RGB(0, 0, 0));
                        // Transparent pixels must be black in the colour bitmap too, since it is
                        // combined with the background by XOR and any other value would tint it.
                        if (clear) SetPixel(canvas, x, y, RGB(0, 0, 0));
                    }
                }
            }
            DeleteDC(maskDc);
        }
        ICONINFO parts{};
        parts.fIcon = TRUE;
        parts.hbmColor = colour.Get();
        parts.hbmMask = mask.Get();
        // The icon gets its own copies of both bitmaps, so the local ones can be released on
        // return.
        icon = CreateIconIndirect(&parts);
    }
    if (canvas) DeleteDC(canvas);
    ReleaseDC(nullptr, screen);
    return icon;
}

}  // namespace splitter
