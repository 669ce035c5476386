/*
 * Turns an in-memory picture into the bytes of a bitmap or PNG file and writes them to disk. The
 * writer picks an encoder by the path's extension, and each encoder builds the whole file in a
 * vector before anything touches the disk. Bitmap fields are little-endian and PNG fields
 * big-endian, hence the two sets of helpers. Both encoders walk the picture row by row and rely on
 * each row being contiguous, four bytes a pixel in red, green, blue, alpha order.
 */
#include "movie/format/image_file.h"

#include <zlib.h>

#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <limits>

namespace movie {

namespace {

void PutU16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void PutU32BigEndian(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void PutChunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data) {
    PutU32BigEndian(out, static_cast<uint32_t>(data.size()));
    // Remembers where the type starts, so the CRC can run over the type and data as they already
    // lie in the output, without a second buffer.
    const size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    // The CRC covers the type and the data, not the length.
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, out.data() + typeAt, static_cast<uInt>(4 + data.size()));
    PutU32BigEndian(out, static_cast<uint32_t>(crc));
}

std::wstring LowerExtension(const std::wstring& path) {
    const size_t dot = path.find_last_of(L'.');
    const size_t slash = path.find_last_of(L"/\\");
    // A dot before the last slash belongs to a folder: "shots.old/frame" has no extension, while
    // "shots.old/frame.PNG" gives ".png", dot included.
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) return {};
    std::wstring ext = path.substr(dot);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    return ext;
}

}  // namespace

std::vector<uint8_t> EncodeBmp(const Image& image, BmpBits bits) {
    const uint32_t bytesPerPixel = bits == BmpBits::Rgb24 ? 3 : 4;
    // Rounds a row up to a multiple of 4 bytes: 5 pixels of 3 bytes are 15, and (15 + 3) & ~3 is
    // 16. Rows of 4-byte pixels already fit and stay as they are.
    const uint32_t rowBytes = (static_cast<uint32_t>(image.width) * bytesPerPixel + 3) & ~3u;
    const uint32_t pixelBytes = rowBytes * static_cast<uint32_t>(image.height);
    constexpr uint32_t kHeaderBytes = 14 + 40;

    std::vector<uint8_t> out;
    out.reserve(kHeaderBytes + pixelBytes);
    out.push_back('B');
    out.push_back('M');
    PutU32(out, kHeaderBytes + pixelBytes);
    PutU32(out, 0);  // reserved
    PutU32(out, kHeaderBytes);
    PutU32(out, 40);  // BITMAPINFOHEADER
    PutU32(out, static_cast<uint32_t>(image.width));
    PutU32(out, static_cast<uint32_t>(image.height));  // positive: bottom row first
    PutU16(out, 1);                                    // planes
    // The enum's values are the bit depths themselves, 24 or 32, so they go into the header
    // unchanged.
    PutU16(out, static_cast<uint16_t>(bits));
    PutU32(out, 0);  // BI_RGB
    PutU32(out, pixelBytes);
    PutU32(out, 3780);  // 96 dots per inch, in dots per metre
    PutU32(out, 3780);
    PutU32(out, 0);  // colours used
    PutU32(out, 0);  // important colours

    // Every frame a capture saves passes through here: the rows are filled in place, not grown a
    // byte at a time.
    const size_t headerEnd = out.size();
    // Zero filling also sets the padding at the end of each row, which the loops below never
    // write.
    out.resize(headerEnd + pixelBytes, 0);
    // The file's row 0 is the picture's last row: with a height of 3, rows 0, 1, 2 take y = 2, 1,
    // 0.
    for (int y = image.height - 1, row = 0; y >= 0; --y, ++row) {
        uint8_t* to = out.data() + headerEnd + static_cast<size_t>(row) * rowBytes;
        const uint8_t* from = image.Pixel(0, y);
        if (bytesPerPixel == 3) {
            for (int x = 0; x < image.width; ++x, from += 4, to += 3) {
                to[0] = from[2];
                to[1] = from[1];
                to[2] = from[0];
            }
        } else {
            for (int x = 0; x < image.width; ++x, from += 4, to += 4) {
                to[0] = from[2];
                to[1] = from[1];
                to[2] = from[0];
                to[3] = from[3];
            }
        }
    }
    return out;
}

std::vector<uint8_t> EncodePng(const Image& image) {
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

    std::vector<uint8_t> header;
    PutU32BigEndian(header, static_cast<uint32_t>(image.width));
    PutU32BigEndian(header, static_cast<uint32_t>(image.height));
    header.push_back(8);  // bits per channel
    header.push_back(6);  // colour type: RGBA
    header.push_back(0);  // deflate
    header.push_back(0);  // adaptive filtering
    header.push_back(0);  // not interlaced
    PutChunk(out, "IHDR", header);

    // Each row starts with its filter type; 0 leaves the bytes as they are.
    const size_t rowBytes = static_cast<size_t>(image.width) * 4;
    std::vector<uint8_t> raw;
    raw.reserve((rowBytes + 1) * static_cast<size_t>(image.height));
    for (int y = 0; y < image.height; ++y) {
        raw.push_back(0);
        const uint8_t* row = image.Pixel(0, y);
        if (rowBytes > 0) raw.insert(raw.end(), row, row + rowBytes);
    }
    // packedSize goes into compress2 as the buffer's capacity, here zlib's worst case for this
    // input, and comes back as the length actually used. Without the resize below, the unused tail
    // would end up in the IDAT chunk.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()),
                  Z_DEFAULT_COMPRESSION) != Z_OK) {
        return {};
    }
    packed.resize(packedSize);
    PutChunk(out, "IDAT", packed);
    PutChunk(out, "IEND", {});
    return out;
}

varnex::Result WriteImageFile(const std::wstring& path, const Image& image) {
    const std::wstring ext = LowerExtension(path);
    std::vector<uint8_t> bytes;
    if (ext == L".png") {
        bytes = EncodePng(image);
        // An encoded PNG holds at least its signature, so an empty vector can only mean that
        // compression failed.
        if (bytes.empty()) return varnex::Result::Failure(L"the picture could not be compressed");
    } else if (ext == L".bmp") {
        bytes = EncodeBmp(image, BmpBits::Rgb24);
    } else {
        return varnex::Result::Failure(L"the picture's name must end in .bmp or .png");
    }
    const std::filesystem::path target(path);
    {
        // The enclosing block closes the stream before the removal below, since Windows normally
        // refuses to delete a file that is still open.
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        if (out)
            out.write(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<std::streamsize>(bytes.size()));
        // Flushing before the test brings out errors from data still buffered, such as a full
        // disk; the destructor would close the file without reporting them.
        if (out && out.flush()) return varnex::Result::Success();
    }
    // Half a picture is worse than none: a reader would take it for the whole frame.
    std::error_code ignored;
    // The error_code overload does not throw on a file system error, so the caller gets the write
    // failure even when the removal fails too.
    std::filesystem::remove(target, ignored);
    return varnex::Result::Failure(L"could not write " + path);
}

}  // namespace movie
