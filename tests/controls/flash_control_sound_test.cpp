// The Flash control's sound: an output opened for a movie with sound and fed what the movie
// mixes, silence without a device, the output closed at once when asked, and the timeline
// catching up with the soundtrack when the device plays ahead of the frames.

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "controls/headless_flash_control.h"
#include "fakes/fake_audio_output.h"
#include "movie/format/swf_writer.h"
#include "support/temp_dir.h"

namespace {

using controls::HeadlessFlashControl;
using fakes::FakeAudioDevice;
using fakes::FakeAudioOutput;

// 10 frames a second: 4410 output frames a frame.
constexpr size_t kPerFrame = 4410;

std::vector<uint8_t> Le16(size_t count, int16_t value) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < count; ++i) {
        out.push_back(static_cast<uint8_t>(value & 0xff));
        out.push_back(static_cast<uint8_t>((static_cast<uint16_t>(value) >> 8) & 0xff));
    }
    return out;
}

// A movie of `frames` frames whose soundtrack sounds (f + 1) * 100 through frame f; without
// `soundtrack`, a silent one of as many frames.
std::vector<uint8_t> MovieBytes(int frames, bool soundtrack) {
    movie::SwfWriter w;
    if (soundtrack) w.SoundStreamHead(3, 3, true, false, kPerFrame);
    for (int f = 0; f < frames; ++f) {
        if (soundtrack) w.SoundStreamBlock(Le16(kPerFrame, static_cast<int16_t>((f + 1) * 100)));
        w.ShowFrame();
    }
    movie::SwfHeader header;
    header.frameRate = 10;
    return w.Finish(header);
}

class FlashControlSoundTest : public ::testing::Test {
  protected:
    std::wstring Write(const std::wstring& name, const std::vector<uint8_t>& bytes) {
        std::ofstream(dir_.Path() / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return dir_.File(name);
    }

    testing_support::TempDir dir_;
    std::shared_ptr<FakeAudioDevice> device_ = std::make_shared<FakeAudioDevice>();
};

TEST_F(FlashControlSoundTest, OutputOpensForSoundAndPlaysWhatTheMovieMixes) {
    HeadlessFlashControl swf;
    swf.SetAudioOutput(std::make_unique<FakeAudioOutput>(device_));
    // A silent movie leaves the device alone.
    swf.SetMovie(Write(L"silent.swf", MovieBytes(3, false)));
    EXPECT_EQ(device_->starts, 0);
    swf.SetMovie(Write(L"music.swf", MovieBytes(20, true)));
    ASSERT_TRUE(device_->Running());
    EXPECT_TRUE(swf.AudioPlaying());
    std::vector<int16_t> heard = device_->Play(kPerFrame);
    EXPECT_EQ(heard.front(), 100);
    EXPECT_EQ(heard.back(), 100);
    swf.Tick();
    EXPECT_EQ(device_->Play(kPerFrame).front(), 200);
    // Another movie with sound keeps the device open and is heard from its first frame.
    swf.SetMovie(Write(L"again.swf", MovieBytes(20, true)));
    EXPECT_EQ(device_->starts, 1);
    EXPECT_EQ(device_->Play(kPerFrame).front(), 100);
    // Closing is at once: nothing is pulled after it.
    swf.StopAudio();
    EXPECT_FALSE(device_->Running());
    EXPECT_EQ(device_->stops, 1);
}

TEST_F(FlashControlSoundTest, SoundTurnedOffClosesTheOutputUntilTurnedOn) {
    HeadlessFlashControl swf;
    swf.SetAudioOutput(std::make_unique<FakeAudioOutput>(device_));
    swf.SetSoundOn(false);
    swf.SetMovie(Write(L"music.swf", MovieBytes(20, true)));
    EXPECT_EQ(device_->starts, 0);
    swf.SetSoundOn(true);
    EXPECT_TRUE(device_->Running());
    swf.SetSoundOn(false);
    EXPECT_FALSE(device_->Running());
    // Frames stepped meanwhile still move on.
    swf.GotoFrame(7);
    EXPECT_EQ(swf.FrameNum(), 7);
}

TEST_F(FlashControlSoundTest, WithoutADeviceTheMoviePlaysSilent) {
    device_->present = false;
    HeadlessFlashControl swf;
    swf.SetAudioOutput(std::make_unique<FakeAudioOutput>(device_));
    swf.SetMovie(Write(L"music.swf", MovieBytes(20, true)));
    EXPECT_EQ(device_->starts, 1);
    EXPECT_FALSE(swf.AudioPlaying());
    // Frame by frame, one a tick: no sound to keep up with.
    for (int i = 0; i < 5; ++i) swf.Tick();
    EXPECT_EQ(swf.FrameNum(), 5);
}

TEST_F(FlashControlSoundTest, TimelineCatchesUpWithTheDevice) {
    HeadlessFlashControl swf;
    swf.SetAudioOutput(std::make_unique<FakeAudioOutput>(device_));
    swf.SetMovie(Write(L"music.swf", MovieBytes(20, true)));
    device_->Play(kPerFrame);
    swf.Tick();
    EXPECT_EQ(swf.FrameNum(), 1);
    // The window was busy for three frames' time while the device played on.
    device_->Play(kPerFrame * 3);
    swf.Tick();
    EXPECT_EQ(swf.FrameNum(), 4);
    // In step again, the timeline hears its own frame's block.
    EXPECT_EQ(device_->Play(kPerFrame).front(), 500);
}

}  // namespace
