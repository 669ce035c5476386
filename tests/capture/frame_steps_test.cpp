#include "capture/frame_steps.h"

#include <gtest/gtest.h>

namespace {

using capture::CapturedFrames;
using Frames = std::vector<int16_t>;

struct StepCase {
    int16_t first, last, interval;
    Frames expected;
};

TEST(CapturedFramesTest, WalksFromFirstToLastByIntervalPlusOne) {
    const StepCase cases[] = {
        {1, 10, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {1, 10, 2, {1, 4, 7, 10}},  // the last frame falls on the step
        {1, 9, 2, {1, 4, 7}},       // and here it does not
        {5, 5, 0, {5}},             // equal first and last: exactly one
        {5, 5, 7, {5}},
        {10, 1, 0, {}},             // reversed with a forward step: nothing
        {10, 1, -2, {10, 9, 8, 7, 6, 5, 4, 3, 2, 1}},  // a negative step walks down
        {10, 1, -4, {10, 7, 4, 1}},
        {1, 10, -2, {}},
        {1, 10, -1, {1}},  // a step of 0 would never end: the first frame once
        {-3, 0, 0, {-3, -2, -1, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CapturedFrames(c.first, c.last, c.interval), c.expected)
            << c.first << " to " << c.last << " by interval " << c.interval;
    }
}

TEST(CapturedFramesTest, StopsWhereTheNextFrameWouldLeaveSixteenBits) {
    EXPECT_EQ(CapturedFrames(32760, 32767, 2), (Frames{32760, 32763, 32766}));
    EXPECT_EQ(CapturedFrames(32765, 32767, 0), (Frames{32765, 32766, 32767}));
    EXPECT_EQ(CapturedFrames(-32766, -32768, -2), (Frames{-32766, -32767, -32768}));
    EXPECT_EQ(CapturedFrames(-32768, 32767, 32767), (Frames{-32768, 0}));
    EXPECT_EQ(CapturedFrames(32767, 32767, 32767), (Frames{32767}));
    EXPECT_EQ(CapturedFrames(-32768, 32767, 0).size(), 65536u);
}

}  // namespace
