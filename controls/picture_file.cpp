/*
 * Encodes an image in memory as PNG or 24-bit BMP and writes it to a path that nothing occupies
 * yet.
 */
#include "controls/picture_file.h"

#include <vector>

#include "common/file.h"
#include "common/file_system.h"
#include "movie/format/image_file.h"

namespace controls {

varnex::Result SaveNewPicture(const std::wstring& path, const movie::Image& image,
                              PictureFormat format) {
    if (varnex::Exists(path)) return varnex::Result::Failure(path + L" exists already");
    const std::vector<uint8_t> bytes = format == PictureFormat::Png
                                           ? movie::EncodePng(image)
                                           : movie::EncodeBmp(image, movie::BmpBits::Rgb24);
    // Encoding comes before writing, so an encoder that returns no bytes leaves no empty file
    // behind.
    if (bytes.empty()) return varnex::Result::Failure(L"the picture could not be encoded");
    return varnex::WriteWholeFile(path, bytes.data(), bytes.size());
}

}  // namespace controls
