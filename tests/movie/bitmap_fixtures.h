#pragma once
// Pictures for the bitmap tests, encoded here with the same libraries the engine decodes with
// on Linux, so that every fixture is made from pixels the test states.

#include <gif_lib.h>
#include <jpeglib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

#include "movie/image.h"

namespace bitmap_fixtures {

// A baseline JPEG of `image` (alpha dropped), at the best quality so colours come back close.
inline std::vector<uint8_t> EncodeJpeg(const movie::Image& image) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(image.width);
    info.image_height = static_cast<JDIMENSION>(image.height);
    info.input_components = 4;
    info.in_color_space = JCS_EXT_RGBA;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    // Full-resolution colour, so that small blocks of one colour keep it.
    for (int c = 0; c < info.num_components; ++c) {
        info.comp_info[c].h_samp_factor = 1;
        info.comp_info[c].v_samp_factor = 1;
    }
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<uint8_t*>(image.Pixel(0, static_cast<int>(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

// A JPEG split the way DefineBits and JPEGTables hold it: the tables (every segment before the
// frame header) between their own SOI and EOI, and the rest of the image after an SOI.
struct SplitJpeg {
    std::vector<uint8_t> tables, image;
};
inline SplitJpeg Split(const std::vector<uint8_t>& jpeg) {
    size_t frame = 2;
    while (frame + 4 <= jpeg.size() && !(jpeg[frame] == 0xff && jpeg[frame + 1] == 0xc0)) {
        frame += 2 + (static_cast<size_t>(jpeg[frame + 2]) << 8 | jpeg[frame + 3]);
    }
    SplitJpeg split;
    split.tables.assign(jpeg.begin(), jpeg.begin() + static_cast<long>(frame));
    split.tables.insert(split.tables.end(), {0xff, 0xd9});
    split.image = {0xff, 0xd8};
    split.image.insert(split.image.end(), jpeg.begin() + static_cast<long>(frame), jpeg.end());
    return split;
}

// A one-frame GIF of `indexes` (width x height) over `palette` (RGB triples, a power of two
// entries), with `transparent` as its clear index when not negative.
inline std::vector<uint8_t> EncodeGif(int width, int height, const std::vector<uint8_t>& indexes,
                                      const std::vector<uint8_t>& palette, int transparent) {
    std::vector<uint8_t> out;
    auto write = [](GifFileType* file, const GifByteType* bytes, int n) {
        auto* into = static_cast<std::vector<uint8_t>*>(file->UserData);
        into->insert(into->end(), bytes, bytes + n);
        return n;
    };
    int error = 0;
    GifFileType* file = EGifOpen(&out, write, &error);
    const int colors = static_cast<int>(palette.size() / 3);
    std::vector<GifColorType> entries(static_cast<size_t>(colors));
    for (int i = 0; i < colors; ++i)
        entries[i] = {palette[i * 3], palette[i * 3 + 1], palette[i * 3 + 2]};
    ColorMapObject* map = GifMakeMapObject(colors, entries.data());
    EGifSetGifVersion(file, true);
    EGifPutScreenDesc(file, width, height, 8, 0, map);
    if (transparent >= 0) {
        const GifByteType control[4] = {1, 0, 0, static_cast<GifByteType>(transparent)};
        EGifPutExtension(file, GRAPHICS_EXT_FUNC_CODE, 4, control);
    }
    EGifPutImageDesc(file, 0, 0, width, height, false, nullptr);
    std::vector<GifPixelType> row(static_cast<size_t>(width));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) row[x] = indexes[static_cast<size_t>(y * width + x)];
        EGifPutLine(file, row.data(), width);
    }
    EGifCloseFile(file, &error);
    GifFreeMapObject(map);
    return out;
}

}  // namespace bitmap_fixtures
