#pragma once
// A Flash control that keeps frame numbers the way the real one does (from 0, out-of-range frames
// ignored, GotoFrame stops) and records every call that moves or starts the movie, so a test can
// check what a handler asked for and in which order.

#include <string>
#include <vector>

#include "controls/flash_control.h"

namespace fakes {

class RecordingFlashControl : public controls::FlashControl {
  public:
    // Frame count of the movie that SetMovie pretends to load.
    int32_t framesOnLoad = 0;
    // The frame the movie stands on and its frame count; tests move them as time passes.
    int32_t frame = 0;
    int32_t total = 0;
    bool playing = false;
    std::vector<std::string> calls;

    void SetMovie(const std::wstring& path) override {
        movie_ = path;
        total = framesOnLoad;
        frame = 0;
        playing = playOnLoad_ && total > 0;
        calls.push_back("Movie");
        if (onReady_) onReady_(controls::kReadyStateComplete);
    }
    std::wstring Movie() const override { return movie_; }
    void Play() override {
        calls.push_back("Play");
        if (total > 0) playing = true;
    }
    void Stop() override {
        calls.push_back("Stop");
        playing = false;
    }
    void GotoFrame(int32_t target) override {
        calls.push_back("GotoFrame(" + std::to_string(target) + ")");
        if (target < 0 || target >= total) return;
        frame = target;
        playing = false;
    }
    int32_t FrameNum() const override { return frame; }
    int32_t TotalFrames() const override { return total; }
    void SetOnReadyStateChange(std::function<void(int32_t)> handler) override {
        onReady_ = std::move(handler);
    }
    void SetPlaying(bool playOnLoad) override { playOnLoad_ = playOnLoad; }
    bool IsPlaying() const override { return playing; }
    void SetLoop(bool loop) override { loop_ = loop; }
    bool Loop() const override { return loop_; }
    void SetQuality(controls::FlashQuality quality) override { quality_ = quality; }
    controls::FlashQuality Quality() const override { return quality_; }
    void SetScaleMode(controls::FlashScaleMode mode) override { scale_ = mode; }
    controls::FlashScaleMode ScaleMode() const override { return scale_; }
    void SetMenu(bool enabled) override { menu_ = enabled; }
    void SetSoundOn(bool on) override { calls.push_back(on ? "SoundOn" : "SoundOff"); }
    bool Menu() const override { return menu_; }
    void Move(int32_t left, int32_t top, int32_t width, int32_t height) override {
        left_ = left;
        top_ = top;
        width_ = width;
        height_ = height;
    }
    int32_t Left() const override { return left_; }
    int32_t Top() const override { return top_; }
    int32_t Width() const override { return width_; }
    int32_t Height() const override { return height_; }

  private:
    std::wstring movie_;
    std::function<void(int32_t)> onReady_;
    bool playOnLoad_ = false;
    bool loop_ = false;
    bool menu_ = true;
    controls::FlashQuality quality_ = controls::FlashQuality::Low;
    controls::FlashScaleMode scale_ = controls::FlashScaleMode::ShowAll;
    int32_t left_ = 0, top_ = 0, width_ = 0, height_ = 0;
};

}  // namespace fakes
