#pragma once
// A captured frame as a file of its own. The file must be new: a capture never writes over a
// file that was there before it.

#include <string>

#include "common/result.h"
#include "movie/image.h"

namespace controls {

enum class PictureFormat { Bmp, Png };

// Bmp: bottom-up 24-bit BITMAPINFOHEADER rows padded to 4 bytes; Png: 8-bit RGBA.
varnex::Result SaveNewPicture(const std::wstring& path, const movie::Image& image,
                              PictureFormat format = PictureFormat::Bmp);

}  // namespace controls
