/*
 * Copies the pixels a window shows into a memory bitmap and wraps that bitmap in an OLE picture
 * object. CaptureFormPicture has pending painting done, measures the client area and calls
 * CaptureWindowPicture, which copies the pixels and passes the bitmap and any palette to
 * CreateBitmapPicture. From that call on the handles belong to the picture, or are deleted if it
 * could not be made.
 */
#include "capture/win32/window_picture.h"

#include <vector>

namespace capture::win32 {

namespace {

constexpr int kPaletteEntries = 256;

// The system palette as a logical palette of its 256 entries.
HPALETTE CopySystemPalette(HDC screen) {
    // LOGPALETTE already contains one PALETTEENTRY, so room for 255 more gives the 256 that are
    // read into it.
    std::vector<BYTE> storage(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * (kPaletteEntries - 1));
    auto* palette = reinterpret_cast<LOGPALETTE*>(storage.data());
    palette->palVersion = 0x300;
    palette->palNumEntries = kPaletteEntries;
    GetSystemPaletteEntries(screen, 0, kPaletteEntries, palette->palPalEntry);
    return CreatePalette(palette);
}

}  // namespace

OlePicture::~OlePicture() {
    if (picture_) picture_->Release();
}

HBITMAP OlePicture::Bitmap() const {
    IPicture* picture = nullptr;
    if (!picture_ || FAILED(picture_->QueryInterface(IID_IPicture,
                                                     reinterpret_cast<void**>(&picture)))) {
        return nullptr;
    }
    // Stays 0 if get_Handle fails, so the caller then gets a null bitmap.
    OLE_HANDLE handle = 0;
    picture->get_Handle(&handle);
    // Gives back only the reference QueryInterface added; picture_ still holds its own, which
    // keeps the returned bitmap alive.
    picture->Release();
    return reinterpret_cast<HBITMAP>(static_cast<UINT_PTR>(handle));
}

std::unique_ptr<OlePicture> CreateBitmapPicture(HBITMAP bitmap, HPALETTE palette) {
    PICTDESC description{};
    description.cbSizeofstruct = sizeof description;
    description.picType = PICTYPE_BITMAP;
    description.bmp.hbitmap = bitmap;
    description.bmp.hpal = palette;
    IDispatch* created = nullptr;
    // TRUE makes the picture the owner of both handles, so they are deleted by hand only when no
    // picture came into being.
    if (FAILED(OleCreatePictureIndirect(&description, IID_IDispatch, TRUE,
                                        reinterpret_cast<void**>(&created))) ||
        !created) {
        if (bitmap) DeleteObject(bitmap);
        if (palette) DeleteObject(palette);
        return nullptr;
    }
    // The dispatch interface of a picture object is its IPictureDisp.
    return std::make_unique<OlePicture>(static_cast<IPictureDisp*>(created));
}

std::unique_ptr<OlePicture> CaptureWindowPicture(HWND window, int left, int top, int width,
                                                 int height) {
    HDC source = GetDC(window);
    HDC memory = CreateCompatibleDC(source);
    HBITMAP bitmap = CreateCompatibleBitmap(source, width, height);
    HGDIOBJ previousBitmap = SelectObject(memory, bitmap);

    HPALETTE palette = nullptr;
    HPALETTE previousPalette = nullptr;
    const bool hasPalette = (GetDeviceCaps(source, RASTERCAPS) & RC_PALETTE) != 0;
    if (hasPalette && GetDeviceCaps(source, SIZEPALETTE) == kPaletteEntries) {
        palette = CopySystemPalette(source);
        previousPalette = SelectPalette(memory, palette, FALSE);
        RealizePalette(memory);
    }

    BitBlt(memory, 0, 0, width, height, source, left, top, SRCCOPY);

    // SelectObject returns what it replaces, here the filled bitmap. It must leave the memory DC
    // before the picture takes it over.
    bitmap = static_cast<HBITMAP>(SelectObject(memory, previousBitmap));
    // In the same way this yields the palette copy and puts the old one back before the DC is
    // deleted.
    if (palette) palette = SelectPalette(memory, previousPalette, FALSE);
    DeleteDC(memory);
    ReleaseDC(window, source);
    return CreateBitmapPicture(bitmap, palette);
}

std::unique_ptr<OlePicture> CaptureFormPicture(HWND form) {
    // Whatever waits to be painted, in the form or any child, is painted now; what shows its
    // current content already is left as it is.
    RedrawWindow(form, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    RECT client{};
    GetClientRect(form, &client);
    return CaptureWindowPicture(form, 0, 0, client.right - client.left,
                                client.bottom - client.top);
}

}  // namespace capture::win32
