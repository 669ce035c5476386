#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "movie/filter/blur.h"

namespace movie {
namespace {

// One pass of the box average as its definition says: the sum of the pixels of the box that lie
// within the block, over the box's whole area, the fraction dropped.
std::vector<uint8_t> AverageOnce(const std::vector<uint8_t>& in, int w, int h, int bytes,
                                 int stride, int rx, int ry) {
    std::vector<uint8_t> out = in;
    const uint64_t area = uint64_t(2 * rx + 1) * uint64_t(2 * ry + 1);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            for (int c = 0; c < bytes; ++c) {
                uint64_t sum = 0;
                for (int j = std::max(0, y - ry); j <= std::min(h - 1, y + ry); ++j) {
                    for (int i = std::max(0, x - rx); i <= std::min(w - 1, x + rx); ++i) {
                        sum += in[(size_t(j) * stride + i) * bytes + c];
                    }
                }
                out[(size_t(y) * stride + x) * bytes + c] = static_cast<uint8_t>(sum / area);
            }
        }
    }
    return out;
}

// Blocks of random bytes (within a wider picture, whose pixels beside the block must stay as
// they were), with boxes narrower and wider than the block, one side unblurred, several passes:
// the blur gives exactly the average of its definition.
TEST(BoxBlur, EveryPixelIsItsBoxsAverage) {
    struct Case {
        int w, h, rx, ry, passes;
    };
    const Case cases[] = {
        {17, 11, 1, 1, 1},  {17, 11, 3, 0, 2},  {17, 11, 0, 4, 1}, {9, 13, 20, 2, 1},
        {9, 13, 2, 30, 3},  {1, 7, 2, 2, 1},    {7, 1, 2, 2, 2},   {31, 23, 5, 7, 3},
    };
    std::mt19937 random(7);
    for (const PixelBytes pixel : {PixelBytes::One, PixelBytes::Four}) {
        const int bytes = static_cast<int>(pixel);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << bytes << " bytes, " << c.w << "x" << c.h << " box "
                                            << c.rx << "," << c.ry << " passes " << c.passes);
            const int stride = c.w + 3;
            std::vector<uint8_t> picture(size_t(stride) * c.h * bytes);
            for (uint8_t& b : picture) b = static_cast<uint8_t>(random());
            std::vector<uint8_t> expected = picture;
            for (int pass = 0; pass < c.passes; ++pass) {
                expected = AverageOnce(expected, c.w, c.h, bytes, stride, c.rx, c.ry);
            }
            BlurScratch scratch;
            BoxBlur(picture.data(), c.w, c.h, pixel, c.rx, c.ry, c.passes, scratch, stride);
            ASSERT_EQ(picture, expected);
        }
    }
}

// The largest boxes hold sums past 32 bits: a block of 255s under the widest box, where the box
// of the middle pixel holds the whole block (5.1 billion) and a corner's a quarter of it.
TEST(BoxBlur, SumsPastThirtyTwoBitsAverageExactly) {
    const int w = 5000, h = 4000, r = 4096;
    std::vector<uint8_t> plane(size_t(w) * h, 255);
    BlurScratch scratch;
    BoxBlur(plane.data(), w, h, PixelBytes::One, r, r, 1, scratch);
    const uint64_t area = uint64_t(2 * r + 1) * (2 * r + 1);
    EXPECT_EQ(plane[size_t(h / 2) * w + w / 2], uint64_t(255) * w * h / area);
    EXPECT_EQ(plane[0], uint64_t(255) * (r + 1) * h / area);
}

}  // namespace
}  // namespace movie
