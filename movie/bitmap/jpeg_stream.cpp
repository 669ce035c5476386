#include "movie/bitmap/jpeg_stream.h"

#include <algorithm>

namespace movie {

namespace {

constexpr uint8_t kSoi = 0xd8, kEoi = 0xd9, kSos = 0xda;

// Copies the marker segments of `s` into `out`, leaving out SOI and EOI, up to and including the
// first scan, after which everything is entropy-coded data and is copied whole. True once a scan
// was reached.
bool CopySegments(std::span<const uint8_t> s, std::vector<uint8_t>& out) {
    size_t i = 0;
    const size_t n = s.size();
    while (i + 1 < n) {
        // Bytes between segments are not ours to judge; decoders pass over them too.
        if (s[i] != 0xff) {
            ++i;
            continue;
        }
        const uint8_t marker = s[i + 1];
        if (marker == 0xff) {  // fill byte before a marker
            ++i;
            continue;
        }
        if (marker == kSoi || marker == kEoi || marker == 0x00) {
            i += 2;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7)) {
            out.insert(out.end(), s.begin() + i, s.begin() + i + 2);
            i += 2;
            continue;
        }
        if (i + 3 >= n) break;
        const size_t length = static_cast<size_t>(s[i + 2]) << 8 | s[i + 3];
        if (length < 2) break;
        const size_t end = std::min(n, i + 2 + length);
        if (marker == kSos) {
            out.insert(out.end(), s.begin() + i, s.end());
            return true;
        }
        out.insert(out.end(), s.begin() + i, s.begin() + end);
        i = end;
    }
    return false;
}

}  // namespace

std::vector<uint8_t> JoinJpegStream(std::span<const uint8_t> tables,
                                    std::span<const uint8_t> data) {
    std::vector<uint8_t> out;
    out.reserve(tables.size() + data.size() + 2);
    out.push_back(0xff);
    out.push_back(kSoi);
    // Tables that already reach a scan are image data themselves; nothing more belongs after.
    if (!CopySegments(tables, out)) CopySegments(data, out);
    return out;
}

ImageCodec SniffCodec(std::span<const uint8_t> data) {
    static constexpr uint8_t kPng[] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
    static constexpr uint8_t kGif[] = {'G', 'I', 'F', '8'};
    if (data.size() >= sizeof kPng && std::equal(kPng, kPng + sizeof kPng, data.begin()))
        return ImageCodec::Png;
    if (data.size() >= sizeof kGif && std::equal(kGif, kGif + sizeof kGif, data.begin()))
        return ImageCodec::Gif;
    return ImageCodec::Jpeg;
}

}  // namespace movie
