#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <vector>

#include "movie/format/bit_reader.h"
#include "movie/format/swf_writer.h"

namespace movie {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(SwfWriter, StageRectangleHasTheFormatsBytes) {
    // 550 x 400 pixels, as every movie of that size carries it.
    BitWriter w;
    w.WriteRect({0, 11000, 0, 8000});
    EXPECT_EQ(w.Take(), (Bytes{0x78, 0x00, 0x05, 0x5f, 0x00, 0x00, 0x0f, 0xa0, 0x00}));
}

TEST(SwfWriter, TagHeadersUseTheShortFormBelow63Bytes) {
    SwfWriter w;
    w.ShowFrame().SetBackgroundColor({0xff, 0x80, 0x00, 0xff});
    const Bytes long63(63, 0x11);
    w.Tag(777, long63);
    w.Tag(tag::kFileAttributes, Bytes{1, 2, 3, 4}, true);
    // Code 777, long form: (777 << 6) | 0x3f, then the 32-bit length.
    Bytes expected = {0x40, 0x00, 0x43, 0x02, 0xff, 0x80, 0x00, 0x7f, 0xc2, 63, 0, 0, 0};
    // Grown by push_back: GCC 12 at -O3 takes inserting a list here for an overflow and stops the
    // optimised build with false -Warray-bounds and -Wstringop-overflow warnings.
    for (const uint8_t byte : long63) expected.push_back(byte);
    for (const uint8_t byte : {0x7f, 0x11, 4, 0, 0, 0, 1, 2, 3, 4}) expected.push_back(byte);
    for (const uint8_t byte : {0x00, 0x00}) expected.push_back(byte);  // End, added by TagBytes
    EXPECT_EQ(w.TagBytes(), expected);
    EXPECT_EQ(w.FramesShown(), 1);
}

TEST(SwfWriter, HeaderCarriesLengthRateAndFrameCount) {
    SwfWriter w;
    w.ShowFrame().ShowFrame();
    SwfHeader header;
    header.version = 8;
    header.frameRate = 12.5;
    const Bytes file = w.Finish(header);
    ASSERT_GE(file.size(), 21u);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 4), (Bytes{'F', 'W', 'S', 8}));
    BitReader r(file);
    r.Skip(4);
    EXPECT_EQ(r.U32(), file.size());
    r.ReadRect();
    EXPECT_EQ(r.U16(), 12 * 256 + 128);  // 8.8 fixed
    EXPECT_EQ(r.U16(), 2);               // frames counted from the ShowFrame tags
    EXPECT_FALSE(r.Failed());
}

TEST(SwfWriter, CompressedFileKeepsTheUncompressedLengthAndBody) {
    SwfWriter w;
    w.SetBackgroundColor({1, 2, 3, 255}).ShowFrame();
    SwfHeader plain;
    SwfHeader packed;
    packed.compression = Compression::Zlib;
    const Bytes a = w.Finish(plain);
    const Bytes b = w.Finish(packed);
    EXPECT_EQ(b[0], 'C');
    EXPECT_TRUE(std::equal(a.begin() + 1, a.begin() + 8, b.begin() + 1));  // same length field
    Bytes body(a.size() - 8);
    uLongf bodySize = body.size();
    ASSERT_EQ(uncompress(body.data(), &bodySize, b.data() + 8, b.size() - 8), Z_OK);
    EXPECT_EQ(bodySize, body.size());
    EXPECT_TRUE(std::equal(body.begin(), body.end(), a.begin() + 8));
}

TEST(SwfWriter, MatrixAndColorTransformOmitWhatIsIdentity) {
    BitWriter w;
    w.WriteMatrix({});                         // no scale, no rotation, 0-bit translation
    w.WriteColorTransform({}, true);           // neither multiply nor add terms
    EXPECT_EQ(w.Take(), (Bytes{0x00, 0x04}));  // 0|0|00000, then 0|0|0001 padded
}

}  // namespace
}  // namespace movie
