// Picture files byte for byte: bitmap headers, row order and padding; PNG chunks and CRCs.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "movie/format/image_file.h"
#include "support/temp_dir.h"

namespace {

using movie::Image;

// 3 x 2: top row red, green, blue; bottom row white, black, half-transparent grey.
Image Sample() {
    Image image(3, 2);
    // The six colours differ from each other, so a swapped row, column or channel shows in the
    // bytes. Only the last has an alpha below 255, and its 128 grey is brighter than its alpha of
    // 64, so premultiplying it would show too.
    const uint8_t pixels[6][4] = {{255, 0, 0, 255},     {0, 255, 0, 255}, {0, 0, 255, 255},
                                  {255, 255, 255, 255}, {0, 0, 0, 255},   {128, 128, 128, 64}};
    // Counts along the rows: i = 5 lands on column 2, row 1.
    for (int i = 0; i < 6; ++i) std::memcpy(image.Pixel(i % 3, i / 3), pixels[i], 4);
    return image;
}

// The bytes are promoted to int, so the top one is made unsigned first: 0x80 shifted by 24 would
// not fit a signed int. There is no bounds check, so callers must know that b holds at + 3.
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
uint16_t Le16(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8;
}
// PNG keeps its lengths and CRCs high byte first, the reverse of the bitmap fields: 00 00 00 02
// reads as 2.
uint32_t Be32(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint32_t>(b[at]) << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3];
}

// The PNG CRC worked out bit by bit, independent of zlib's table.
uint32_t Crc(const uint8_t* data, size_t size) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        c ^= data[i];
        // Works from the low bit up, so the polynomial is in its bit-reversed form. The register
        // starts as all ones and is inverted at the end.
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
}

TEST(ImageFile, Bmp24HeaderBottomUpRowsAndPadding) {
    const auto bmp = movie::EncodeBmp(Sample(), movie::BmpBits::Rgb24);
    // Rows of 3 pixels take 9 bytes, padded to 12.
    ASSERT_EQ(bmp.size(), 54u + 24u);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    EXPECT_EQ(Le32(bmp, 2), 78u);   // file size
    EXPECT_EQ(Le32(bmp, 10), 54u);  // pixel data offset
    EXPECT_EQ(Le32(bmp, 14), 40u);  // info header size
    EXPECT_EQ(Le32(bmp, 18), 3u);   // width
    EXPECT_EQ(Le32(bmp, 22), 2u);   // height, positive: bottom-up
    EXPECT_EQ(Le16(bmp, 26), 1u);   // planes
    EXPECT_EQ(Le16(bmp, 28), 24u);  // bits
    EXPECT_EQ(Le32(bmp, 30), 0u);   // uncompressed
    EXPECT_EQ(Le32(bmp, 34), 24u);  // image size

    // The pixels start after a 14-byte file header and the 40-byte info header.
    const std::vector<uint8_t> pixels(bmp.begin() + 54, bmp.end());
    // The grey pixel comes out as plain 128, 128, 128: its alpha is dropped, not blended in.
    const std::vector<uint8_t> expected = {
        255, 255, 255, 0, 0,   0, 128, 128, 128, 0, 0, 0,  // bottom row first, BGR, padded
        0,   0,   255, 0, 255, 0, 255, 0,   0,   0, 0, 0,
    };
    EXPECT_EQ(pixels, expected);
}

TEST(ImageFile, Bmp32KeepsAlphaWithoutPadding) {
    const auto bmp = movie::EncodeBmp(Sample(), movie::BmpBits::Rgba32);
    // Three pixels of 4 bytes make 12, already a multiple of four. The size therefore equals that
    // of the 24-bit file, and only the bit count tells them apart.
    ASSERT_EQ(bmp.size(), 54u + 24u);
    EXPECT_EQ(Le16(bmp, 28), 32u);
    // Bottom row's third pixel: grey with alpha 64, stored B, G, R, A.
    EXPECT_EQ(std::vector<uint8_t>(bmp.begin() + 54 + 8, bmp.begin() + 54 + 12),
              (std::vector<uint8_t>{128, 128, 128, 64}));
    // Top row's first pixel: red.
    EXPECT_EQ(std::vector<uint8_t>(bmp.begin() + 54 + 12, bmp.begin() + 54 + 16),
              (std::vector<uint8_t>{0, 0, 255, 255}));
}

TEST(ImageFile, PngChunksCarryCorrectLengthsCrcsAndRows) {
    const auto png = movie::EncodePng(Sample());
    const std::vector<uint8_t> signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(std::vector<uint8_t>(png.begin(), png.begin() + 8), signature);

    std::vector<std::string> types;
    std::vector<uint8_t> header, data;
    size_t at = 8;
    // A chunk spends 12 bytes around its body: length, type and CRC, 4 each. An empty chunk such
    // as IEND still needs them.
    while (at + 12 <= png.size()) {
        const uint32_t length = Be32(png, at);
        // Must come before the body is sliced, since a wrong length would reach past the end of
        // the buffer.
        ASSERT_LE(at + 12 + length, png.size());
        const std::string type(png.begin() + at + 4, png.begin() + at + 8);
        // The CRC covers the type and the body but not the length, hence the start at + 4 and the
        // 4 extra bytes.
        EXPECT_EQ(Be32(png, at + 8 + length), Crc(&png[at + 4], 4 + length)) << type;
        const std::vector<uint8_t> body(png.begin() + at + 8, png.begin() + at + 8 + length);
        if (type == "IHDR") header = body;
        // IDAT bodies together form one zlib stream, so they are joined before unpacking.
        if (type == "IDAT") data.insert(data.end(), body.begin(), body.end());
        types.push_back(type);
        at += 12 + length;
    }
    // Leftover bytes too few for a chunk would end the loop early; this catches them.
    EXPECT_EQ(at, png.size());
    EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));

    // Width 3, height 2, 8 bits a channel, colour type 6 (RGBA), then default compression, default
    // filtering and no interlacing.
    const std::vector<uint8_t> expectedHeader = {0, 0, 0, 3, 0, 0, 0, 2, 8, 6, 0, 0, 0};
    EXPECT_EQ(header, expectedHeader);

    // Each row: filter byte 0, then the pixels as they are.
    std::vector<uint8_t> raw(2 * (1 + 12));
    // Goes in as the room available and comes back as the bytes unpacked. Too much data makes
    // uncompress fail; too little is caught by the size check after it.
    uLongf rawSize = raw.size();
    ASSERT_EQ(uncompress(raw.data(), &rawSize, data.data(), data.size()), Z_OK);
    ASSERT_EQ(rawSize, raw.size());
    const Image sample = Sample();
    for (int y = 0; y < 2; ++y) {
        EXPECT_EQ(raw[y * 13], 0);
        // Compares the whole row from its first pixel, which relies on Image keeping a row's
        // pixels side by side. Row 1 has its filter byte at 13 and its pixels from 14.
        EXPECT_EQ(std::memcmp(&raw[y * 13 + 1], sample.Pixel(0, y), 12), 0) << "row " << y;
    }
}

TEST(ImageFile, WritesByExtensionAndRefusesOthers) {
    testing_support::TempDir dir;
    const Image image = Sample();
    // The upper-case extension checks that case does not matter when the format is picked.
    ASSERT_TRUE(movie::WriteImageFile(dir.File(L"a.BMP"), image).ok);
    ASSERT_TRUE(movie::WriteImageFile(dir.File(L"b.png"), image).ok);
    auto read = [](const std::filesystem::path& p) {
        // Binary mode matters on Windows, where text mode would turn the \r\n in the PNG signature
        // into \n.
        std::ifstream in(p, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    };
    // A .bmp file gets the 24-bit form, so alpha survives only in the .png.
    EXPECT_EQ(read(dir.Path() / "a.BMP"), movie::EncodeBmp(image, movie::BmpBits::Rgb24));
    EXPECT_EQ(read(dir.Path() / "b.png"), movie::EncodePng(image));

    // A refusal has to give a reason and must not leave an empty file behind.
    const auto refused = movie::WriteImageFile(dir.File(L"c.gif"), image);
    EXPECT_FALSE(refused.ok);
    EXPECT_FALSE(refused.reason.empty());
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "c.gif"));
}

}  // namespace
