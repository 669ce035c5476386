// The bitmap tags as the parser decodes them: every lossless format, JPEG with its tables and
// stray markers, the JPEG alpha plane, PNG and GIF in JPEG's place, and the damaged kinds.

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "movie/format/image_file.h"
#include "movie/format/parse.h"
#include "movie/format/swf_writer.h"
#include "bitmap_fixtures.h"

namespace movie {
namespace {

using bitmap_fixtures::EncodeGif;
using bitmap_fixtures::EncodeJpeg;
using bitmap_fixtures::Split;

std::shared_ptr<const Movie> Parse(const SwfWriter& w, uint8_t version = 10,
                                   const ParseLimits& limits = {}) {
    SwfHeader header;
    header.version = version;
    auto parsed = ParseMovie(w.Finish(header), limits);
    EXPECT_TRUE(parsed.result.ok);
    return parsed.movie;
}

const Bitmap& BitmapOf(const std::shared_ptr<const Movie>& movie, uint16_t id) {
    static const Bitmap none;
    const Character* c = movie ? movie->Find(id) : nullptr;
    const Bitmap* b = c ? std::get_if<Bitmap>(c) : nullptr;
    EXPECT_NE(b, nullptr) << "bitmap " << id;
    return b ? *b : none;
}

std::array<int, 4> PixelOf(const Bitmap& b, int x, int y) {
    const uint8_t* p = b.pixels->data() + (static_cast<size_t>(y) * b.width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// A 4 x 2 picture of four opaque colours side by side, two rows alike.
Image Stripes() {
    Image image(4, 2);
    const uint8_t colors[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            uint8_t* p = image.Pixel(x, y);
            p[0] = colors[x][0], p[1] = colors[x][1], p[2] = colors[x][2], p[3] = 255;
        }
    return image;
}

// Each JPEG pixel lands within a few steps of the colour it was made from.
void ExpectStripes(const Bitmap& b, int alpha = 255) {
    ASSERT_TRUE(b.pixels);
    ASSERT_EQ(b.width, 4);
    ASSERT_EQ(b.height, 2);
    const Image want = Stripes();
    for (int x = 0; x < 4; ++x) {
        const auto got = PixelOf(b, x, 1);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(got[c], want.Pixel(x, 1)[c] * alpha / 255, 8) << "x " << x << " c " << c;
        EXPECT_EQ(got[3], alpha);
    }
}

struct LosslessCase {
    std::string name;
    uint8_t format;
    bool version2;
    uint16_t tableSize;
    std::vector<uint8_t> data;  // before compression
    std::array<int, 4> first, last;  // pixels (0, 0) and (2, 1) of a 3 x 2 picture
};

TEST(BitmapParse, LosslessFormatsDecodeToPremultipliedRgbaWithRowsPaddedToFourBytes) {
    const std::vector<LosslessCase> cases = {
        // Three table colours; rows of 3 indexes padded to 4 bytes.
        {"colour-mapped", 3, false, 3,
         {10, 20, 30, 40, 50, 60, 70, 80, 90, /* rows */ 0, 1, 2, 0xee, 2, 1, 0, 0xee},
         {10, 20, 30, 255}, {10, 20, 30, 255}},
        // RGBA table, premultiplied in the file: (100, 50, 0, 128) is kept as it is.
        {"colour-mapped with alpha", 3, true, 2,
         {100, 50, 0, 128, 1, 2, 3, 255, /* rows */ 1, 0, 1, 0xee, 0, 1, 0, 0xee},
         {1, 2, 3, 255}, {100, 50, 0, 128}},
        // 15-bit: 0 11111 00000 00000 is red; rows of 6 bytes padded to 8.
        {"15-bit", 4, false, 0,
         {0x7c, 0x00, 0x03, 0xe0, 0x00, 0x1f, 0xee, 0xee, 0x00, 0x1f, 0x03, 0xe0, 0x7c, 0x00,
          0xee, 0xee},
         {255, 0, 0, 255}, {255, 0, 0, 255}},
        // 24-bit in 32-bit pixels: the first byte is unused.
        {"24-bit", 5, false, 0,
         {0, 1, 2, 3, 7, 4, 5, 6, 0, 7, 8, 9, 0, 9, 9, 9, 0, 8, 8, 8, 9, 10, 11, 12},
         {1, 2, 3, 255}, {10, 11, 12, 255}},
        // ARGB: a colour brighter than its alpha is cut to it.
        {"32-bit with alpha", 5, true, 0,
         {128, 64, 32, 16, 0, 0, 0, 0, 255, 1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 100, 200, 50, 100},
         {64, 32, 16, 128}, {100, 50, 100, 100}},
    };
    for (const LosslessCase& c : cases) {
        SwfWriter w;
        w.DefineBitsLossless(1, c.format, 3, 2, c.data, c.version2, c.tableSize);
        const auto movie = Parse(w);
        const Bitmap& b = BitmapOf(movie, 1);
        ASSERT_TRUE(b.pixels) << c.name;
        EXPECT_EQ(b.width, 3);
        EXPECT_EQ(b.height, 2);
        EXPECT_EQ(PixelOf(b, 0, 0), c.first) << c.name;
        EXPECT_EQ(PixelOf(b, 2, 1), c.last) << c.name;
    }
}

TEST(BitmapParse, LosslessDataThatDoesNotMatchItsSizeIsRefusedOrCut) {
    const std::vector<uint8_t> pixels(2 * 2 * 4, 0xff);
    std::vector<uint8_t> longer = pixels;
    longer.resize(pixels.size() + 4096, 0x55);
    const std::vector<uint8_t> shorter(pixels.begin(), pixels.end() - 1);
    SwfWriter w;
    w.DefineBitsLossless(1, 5, 2, 2, shorter, true)
        .DefineBitsLossless(2, 5, 2, 2, longer, true)
        .DefineBitsLossless(3, 5, 9000, 1, pixels, true)  // wider than any bitmap may be
        .DefineBitsLossless(4, 7, 2, 2, pixels, true)     // no such format
        .DefineBitsLossless(5, 5, 0, 2, pixels, true);
    const auto movie = Parse(w);
    EXPECT_FALSE(BitmapOf(movie, 1).pixels);
    ASSERT_TRUE(BitmapOf(movie, 2).pixels);
    EXPECT_EQ(BitmapOf(movie, 2).pixels->size(), 16u);
    EXPECT_EQ(PixelOf(BitmapOf(movie, 2), 1, 1), (std::array<int, 4>{255, 255, 255, 255}));
    for (uint16_t id : {3, 4, 5}) EXPECT_FALSE(BitmapOf(movie, id).pixels) << id;
    // Not decoded, the bitmap still answers for its id with the size it declared.
    EXPECT_EQ(BitmapOf(movie, 3).width, 9000);
}

TEST(BitmapParse, IndexesPastAShortColourTableGiveClearOrBlackPixels) {
    // Two colours declared, indexes 0, 1, 2 and 255 used.
    const std::vector<uint8_t> opaque = {9, 9, 9, 8, 8, 8, 0, 1, 2, 255};
    const std::vector<uint8_t> withAlpha = {9, 9, 9, 255, 8, 8, 8, 255, 0, 1, 2, 255};
    SwfWriter w;
    w.DefineBitsLossless(1, 3, 4, 1, opaque, false, 2)
        .DefineBitsLossless(2, 3, 4, 1, withAlpha, true, 2);
    const auto movie = Parse(w);
    EXPECT_EQ(PixelOf(BitmapOf(movie, 1), 1, 0), (std::array<int, 4>{8, 8, 8, 255}));
    EXPECT_EQ(PixelOf(BitmapOf(movie, 1), 2, 0), (std::array<int, 4>{0, 0, 0, 255}));
    EXPECT_EQ(PixelOf(BitmapOf(movie, 1), 3, 0), (std::array<int, 4>{0, 0, 0, 255}));
    EXPECT_EQ(PixelOf(BitmapOf(movie, 2), 2, 0), (std::array<int, 4>{0, 0, 0, 0}));
}

TEST(BitmapParse, JpegComesWholeOrSplitFromItsTablesOrBehindStrayMarkers) {
    const std::vector<uint8_t> jpeg = EncodeJpeg(Stripes());
    const auto split = Split(jpeg);
    std::vector<uint8_t> stray = {0xff, 0xd9, 0xff, 0xd8};
    stray.insert(stray.end(), jpeg.begin(), jpeg.end());
    // Tables and image in one tag, with the end and start markers between them.
    std::vector<uint8_t> joined = split.tables;
    joined.insert(joined.end(), split.image.begin(), split.image.end());
    SwfWriter w;
    w.JpegTables(split.tables)
        .DefineBits(1, split.image)
        .DefineBitsJpeg2(2, jpeg)
        .DefineBitsJpeg2(3, stray)
        .DefineBitsJpeg2(4, joined)
        .DefineBitsJpeg3(5, jpeg, {}, false, 0x0100);  // DefineBitsJPEG4, no alpha plane
    const auto movie = Parse(w, 6);
    for (uint16_t id = 1; id <= 5; ++id) {
        SCOPED_TRACE(id);
        ExpectStripes(BitmapOf(movie, id));
        EXPECT_EQ(BitmapOf(movie, id).encoding, BitmapEncoding::Jpeg);
    }
    EXPECT_EQ(BitmapOf(movie, 5).tagCode, tag::kDefineBitsJpeg4);
}

TEST(BitmapParse, JpegAlphaPlaneIsAppliedPremultipliedAndCutToThePixels) {
    const std::vector<uint8_t> jpeg = EncodeJpeg(Stripes());
    const std::vector<uint8_t> half(8, 128);
    std::vector<uint8_t> tooLong(8, 128);
    tooLong.resize(100000, 7);  // inflates far past one byte a pixel
    const std::vector<uint8_t> tooShort = {0, 0, 0, 0};  // the second row stays opaque
    SwfWriter w;
    w.DefineBitsJpeg3(1, jpeg, half).DefineBitsJpeg3(2, jpeg, tooLong).DefineBitsJpeg3(3, jpeg, tooShort);
    const auto movie = Parse(w);
    ExpectStripes(BitmapOf(movie, 1), 128);
    EXPECT_TRUE(BitmapOf(movie, 1).hasAlpha);
    ExpectStripes(BitmapOf(movie, 2), 128);
    ExpectStripes(BitmapOf(movie, 3), 255);
    EXPECT_EQ(PixelOf(BitmapOf(movie, 3), 0, 0), (std::array<int, 4>{0, 0, 0, 0}));
}

TEST(BitmapParse, DamagedJpegIsLeftUndecodedAndTheMovieGoesOn) {
    const std::vector<uint8_t> jpeg = EncodeJpeg(Stripes());
    const std::vector<uint8_t> cut(jpeg.begin(), jpeg.begin() + static_cast<long>(jpeg.size() / 2));
    const std::vector<uint8_t> headerOnly(jpeg.begin(), jpeg.begin() + 20);
    const std::vector<uint8_t> noise(64, 0x5a);
    std::vector<uint8_t> huge = jpeg;
    // The frame header claims 60000 x 60000 pixels.
    for (size_t i = 2; i + 8 < huge.size(); ++i) {
        if (huge[i] == 0xff && huge[i + 1] == 0xc0) {
            huge[i + 5] = huge[i + 7] = 0xea;
            huge[i + 6] = huge[i + 8] = 0x60;
            break;
        }
    }
    SwfWriter w;
    w.DefineBitsJpeg2(1, cut)
        .DefineBitsJpeg2(2, headerOnly)
        .DefineBitsJpeg2(3, noise)
        .DefineBitsJpeg2(4, huge)
        .DefineBits(5, jpeg)  // no tables needed: the data is whole
        .ShowFrame();
    const auto movie = Parse(w);
    for (uint16_t id = 1; id <= 4; ++id) EXPECT_FALSE(BitmapOf(movie, id).pixels) << id;
    ExpectStripes(BitmapOf(movie, 5));
    EXPECT_EQ(movie->root.frames.size(), 1u);
}

TEST(BitmapParse, PngAndGifTakeJpegsPlaceWithTheirOwnAlpha) {
    Image picture = Stripes();
    picture.Pixel(3, 0)[3] = 0;  // one clear pixel
    const std::vector<uint8_t> png = EncodePng(picture);
    const std::vector<uint8_t> gif =
        EncodeGif(2, 1, {0, 1}, {200, 100, 50, 0, 0, 0}, /*transparent=*/1);
    SwfWriter w;
    w.DefineBitsJpeg2(1, png).DefineBitsJpeg3(2, gif, std::vector<uint8_t>(2, 0));
    const auto movie = Parse(w);
    const Bitmap& fromPng = BitmapOf(movie, 1);
    EXPECT_EQ(fromPng.encoding, BitmapEncoding::Png);
    ASSERT_TRUE(fromPng.pixels);
    EXPECT_EQ(PixelOf(fromPng, 1, 0), (std::array<int, 4>{0, 255, 0, 255}));
    EXPECT_EQ(PixelOf(fromPng, 3, 0), (std::array<int, 4>{0, 0, 0, 0}));
    const Bitmap& fromGif = BitmapOf(movie, 2);
    EXPECT_EQ(fromGif.encoding, BitmapEncoding::Gif);
    ASSERT_TRUE(fromGif.pixels);
    // The alpha plane is for JPEG data alone: the GIF's opaque pixel stays opaque.
    EXPECT_EQ(PixelOf(fromGif, 0, 0), (std::array<int, 4>{200, 100, 50, 255}));
    EXPECT_EQ(PixelOf(fromGif, 1, 0), (std::array<int, 4>{0, 0, 0, 0}));
}

TEST(BitmapParse, BitmapsPastTheBudgetAreLeftUndecoded) {
    ParseLimits limits;
    limits.maxBitmapBytes = 3 * 4;  // room for one 3 x 1 picture
    const std::vector<uint8_t> row(12, 0xff);
    SwfWriter w;
    w.DefineBitsLossless(1, 5, 3, 1, row, true).DefineBitsLossless(2, 5, 3, 1, row, true);
    const auto movie = Parse(w, 10, limits);
    EXPECT_TRUE(BitmapOf(movie, 1).pixels);
    EXPECT_FALSE(BitmapOf(movie, 2).pixels);
}

TEST(BitmapParse, EveryBitmapOfTheReferenceCorpusDecodes) {
    const char* shared = std::getenv("VARNEX_SHARED_DIR");
    const auto dir = std::filesystem::path(shared && *shared ? shared : "../shared") / "corpus";
    if (!std::filesystem::exists(dir)) GTEST_SKIP() << "no corpus at " << dir;
    size_t bitmaps = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const auto file = entry.path() / "test.swf";
        if (!std::filesystem::exists(file)) continue;
        const ParsedMovie parsed = ParseMovieFile(file.wstring());
        ASSERT_TRUE(parsed.result.ok) << file;
        for (const auto& [id, character] : parsed.movie->characters) {
            const Bitmap* b = std::get_if<Bitmap>(character.get());
            if (!b) continue;
            ++bitmaps;
            ASSERT_TRUE(b->pixels) << file << " bitmap " << id;
            EXPECT_EQ(b->pixels->size(), static_cast<size_t>(b->width) * b->height * 4);
        }
    }
    EXPECT_GT(bitmaps, 0u);
}

}  // namespace
}  // namespace movie
