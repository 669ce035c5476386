#pragma once
// An audio output without a device: the test plays the device's part, pulling blocks as the
// device would, and can make the device missing.

#include <memory>
#include <vector>

#include "controls/audio_output.h"

namespace fakes {

struct FakeAudioDevice {
    bool present = true;
    int starts = 0;
    int stops = 0;
    controls::AudioOutput::Pull pull;  // set while the output runs

    bool Running() const { return static_cast<bool>(pull); }
    // The next `frames` stereo frames the device would play.
    std::vector<int16_t> Play(size_t frames) {
        std::vector<int16_t> out(frames * 2);
        if (pull) pull(out);
        return out;
    }
};

class FakeAudioOutput final : public controls::AudioOutput {
  public:
    explicit FakeAudioOutput(std::shared_ptr<FakeAudioDevice> device)
        : device_(std::move(device)) {}
    ~FakeAudioOutput() override { Stop(); }

    bool Start(Pull pull) override {
        ++device_->starts;
        if (!device_->present) return false;
        device_->pull = std::move(pull);
        return true;
    }
    void Stop() override {
        if (!device_->pull) return;
        ++device_->stops;
        device_->pull = nullptr;
    }

  private:
    std::shared_ptr<FakeAudioDevice> device_;
};

}  // namespace fakes
