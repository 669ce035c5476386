// The Flash control as the programs drive it: loading and its event, numbering from 0, jumps,
// playing, stopping, looping, and the picture it shows.

#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <vector>

#include "controls/headless_flash_control.h"
#include "movie/format/swf_writer.h"
#include "support/temp_dir.h"

namespace {

using controls::HeadlessFlashControl;

constexpr movie::Rgba kRed{255, 0, 0, 255};
constexpr movie::Rgba kBlue{0, 0, 255, 255};

// A red-backed 100 x 50 pixel stage of `frames` frames; the last frame is covered by a blue
// rectangle, the others are empty. The 47 bytes after the movie stand for a screensaver's
// trailer, which the header's length leaves out.
std::vector<uint8_t> MovieBytes(uint16_t frames, double frameRate = 20) {
    movie::ShapeBuilder shape;
    movie::FillStyle blue;
    blue.color = kBlue;
    shape.Fill1(shape.AddFill(blue)).Rectangle(0, 0, 2000, 1000);
    movie::SwfWriter w;
    w.SetBackgroundColor(kRed).DefineShape(1, shape);
    for (uint16_t i = 0; i + 1 < frames; ++i) w.ShowFrame();
    movie::PlaceObject place;
    place.depth = 1;
    place.characterId = 1;
    w.PlaceObject2(place).ShowFrame();
    movie::SwfHeader header;
    header.stage = {0, 2000, 0, 1000};
    header.frameRate = frameRate;
    auto bytes = w.Finish(header);
    bytes.insert(bytes.end(), 47, 0xAB);
    return bytes;
}

class FlashControlTest : public ::testing::Test {
  protected:
    std::wstring Write(const std::wstring& name, const std::vector<uint8_t>& bytes) {
        std::ofstream(dir_.Path() / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return dir_.File(name);
    }

    testing_support::TempDir dir_;
};

TEST_F(FlashControlTest, LoadShowsFrameZeroAndRaisesTheEventOnceTheCountIsKnown) {
    HeadlessFlashControl swf;
    std::vector<std::pair<int32_t, int32_t>> events;  // state, TotalFrames read in the handler
    swf.SetOnReadyStateChange(
        [&](int32_t state) { events.emplace_back(state, swf.TotalFrames()); });
    const std::wstring path = Write(L"five.swf", MovieBytes(5));
    swf.SetMovie(path);

    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], std::make_pair(controls::kReadyStateComplete, 5));
    EXPECT_EQ(swf.Movie(), path);
    EXPECT_EQ(swf.FrameNum(), 0);
    EXPECT_TRUE(swf.IsPlaying());
}

TEST_F(FlashControlTest, UnreadableMovieLeavesAnEmptyControl) {
    HeadlessFlashControl swf;
    swf.SetMovie(Write(L"good.swf", MovieBytes(5)));
    swf.GotoFrame(3);
    int events = 0;
    swf.SetOnReadyStateChange([&](int32_t) { ++events; });

    for (const auto& path :
         {Write(L"junk.swf", {'F', 'W', 'S', 9, 1, 2}), dir_.File(L"none.swf")}) {
        EXPECT_NO_THROW(swf.SetMovie(path));
        EXPECT_EQ(swf.TotalFrames(), 0);
        EXPECT_EQ(swf.FrameNum(), 0);
        EXPECT_FALSE(swf.IsPlaying());
        EXPECT_FALSE(swf.TimerRunning());
        swf.GotoFrame(0);
        swf.Play();
        swf.Tick();
        EXPECT_EQ(swf.FrameNum(), 0);
        EXPECT_FALSE(swf.IsPlaying());
    }
    EXPECT_EQ(events, 2);
}

TEST_F(FlashControlTest, GotoFrameOutsideTheMovieChangesNothing) {
    HeadlessFlashControl swf;
    swf.SetMovie(Write(L"five.swf", MovieBytes(5)));
    swf.Tick();
    swf.Tick();
    ASSERT_EQ(swf.FrameNum(), 2);
    for (int32_t frame : {-1, 5, 6, INT32_MAX, INT32_MIN}) {
        swf.GotoFrame(frame);
        EXPECT_EQ(swf.FrameNum(), 2) << frame;
        EXPECT_TRUE(swf.IsPlaying()) << frame;
    }
    swf.GotoFrame(4);  // the last frame, TotalFrames - 1
    EXPECT_EQ(swf.FrameNum(), 4);
    EXPECT_FALSE(swf.IsPlaying());
    swf.GotoFrame(0);
    EXPECT_EQ(swf.FrameNum(), 0);
}

TEST_F(FlashControlTest, PlayStopAndLoop) {
    const std::wstring path = Write(L"three.swf", MovieBytes(3));
    HeadlessFlashControl swf;
    swf.SetPlaying(false);  // as the preview window sets it
    swf.SetMovie(path);
    ASSERT_TRUE(swf.TimerRunning());
    swf.Tick();
    EXPECT_EQ(swf.FrameNum(), 0);

    swf.Play();
    const int32_t expected[] = {1, 2, 0, 1};
    for (int32_t frame : expected) {
        swf.Tick();
        EXPECT_EQ(swf.FrameNum(), frame);
    }
    swf.Stop();
    swf.Tick();
    EXPECT_EQ(swf.FrameNum(), 1);
    EXPECT_FALSE(swf.IsPlaying());

    swf.SetLoop(false);
    swf.Play();
    for (int i = 0; i < 4; ++i) swf.Tick();
    EXPECT_EQ(swf.FrameNum(), 2);
    EXPECT_FALSE(swf.IsPlaying());
}

TEST_F(FlashControlTest, TimerFollowsTheFrameRate) {
    HeadlessFlashControl swf;
    EXPECT_FALSE(swf.TimerRunning());
    swf.SetMovie(Write(L"m.swf", MovieBytes(2)));
    EXPECT_TRUE(swf.TimerRunning());
    EXPECT_EQ(swf.TimerIntervalMs(), 50u);  // 20 frames a second

    // A rate of 0 cannot drive a timer: the movie still plays, at 12 frames a second.
    swf.SetMovie(Write(L"still.swf", MovieBytes(2, 0)));
    EXPECT_EQ(swf.TimerIntervalMs(), 83u);
    swf.Tick();
    EXPECT_EQ(swf.FrameNum(), 1);
}

TEST_F(FlashControlTest, PictureShowsTheWholeStageCentredOnTheBackground) {
    HeadlessFlashControl swf;
    swf.SetPlaying(false);
    swf.Move(0, 0, 100 * 15, 100 * 15);  // a square control: bands above and below the stage
    swf.SetMovie(Write(L"m.swf", MovieBytes(2)));
    swf.GotoFrame(1);
    const movie::Image picture = swf.Picture();
    ASSERT_EQ(picture.width, 100);
    ASSERT_EQ(picture.height, 100);
    auto colorAt = [&](int x, int y) {
        const uint8_t* p = picture.Pixel(x, y);
        return movie::Rgba{p[0], p[1], p[2], 255};
    };
    EXPECT_EQ(colorAt(50, 50), kBlue);
    EXPECT_EQ(colorAt(50, 10), kRed);
    EXPECT_EQ(colorAt(50, 90), kRed);

    swf.GotoFrame(0);
    EXPECT_EQ(colorAt(50, 50), kBlue);  // the earlier picture is a copy
    EXPECT_EQ(swf.Picture().Pixel(50, 50)[0], 255);
}

}  // namespace
