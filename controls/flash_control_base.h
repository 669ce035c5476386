#pragma once
// Everything the Flash control decides, shared by the headless control and the window: loading,
// numbering, playback, settings and placement. A front end only shows the frame, runs a timer
// at the interval asked for, and places itself.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "controls/audio_output.h"
#include "controls/flash_control.h"
#include "movie/image.h"
#include "movie/playback/movie_player.h"

namespace controls {

constexpr int32_t kTwipsPerPixelAt96Dpi = 15;

class FlashControlBase : public FlashControl {
  public:
    FlashControlBase() = default;
    ~FlashControlBase() override;
    FlashControlBase(const FlashControlBase&) = delete;
    FlashControlBase& operator=(const FlashControlBase&) = delete;

    void SetMovie(const std::wstring& path) override;
    // SetMovie for a host that has read the file itself (to report why it failed, say): shows
    // `movie` as loaded from `path`, or an empty control when it is null.
    void ShowMovie(const std::wstring& path, std::shared_ptr<const movie::Movie> movie);
    std::wstring Movie() const override { return path_; }
    void Play() override;
    void Stop() override;
    void GotoFrame(int32_t frame) override;
    int32_t FrameNum() const override;
    int32_t TotalFrames() const override;
    void SetOnReadyStateChange(std::function<void(int32_t state)> handler) override;

    void SetPlaying(bool playOnLoad) override;
    bool IsPlaying() const override { return player_.Playing(); }
    void SetLoop(bool loop) override { player_.SetLoop(loop); }
    bool Loop() const override { return player_.Loop(); }
    void SetQuality(FlashQuality quality) override;
    FlashQuality Quality() const override { return quality_; }
    void SetScaleMode(FlashScaleMode mode) override { scaleMode_ = mode; }
    FlashScaleMode ScaleMode() const override { return scaleMode_; }
    void SetMenu(bool enabled) override { menu_ = enabled; }
    void SetSoundOn(bool on) override;
    bool Menu() const override { return menu_; }

    void Move(int32_t left, int32_t top, int32_t width, int32_t height) override;
    int32_t Left() const override { return left_; }
    int32_t Top() const override { return top_; }
    int32_t Width() const override { return width_; }
    int32_t Height() const override { return height_; }

    // The timer's work: one frame's time passes.
    void TimerElapsed();
    // The timer runs while a movie is loaded, even when the main timeline stands still, because
    // sprites keep playing their own timelines then.
    bool TimerWanted() const { return player_.Loaded(); }
    // Milliseconds between two frames at the movie's frame rate (at least 1).
    uint32_t TimerIntervalMs() const;

    // Draws the frame shown into `target` (already sized to the control's area), on as many
    // threads as SetDrawingThreads asked for (one a processor unless told).
    void Draw(movie::Image& target) const;
    void SetDrawingThreads(int threads);

    // Input the host lets through to the movie: the pointer at (x, y) of an area of
    // `width` x `height` pixels, where the frame is drawn; the left button; a key by its
    // virtual-key code and the character it types (0 for none).
    void PointerMoved(int x, int y, int width, int height);
    void PointerButton(bool down);
    void KeyChanged(int code, int ascii, bool down);

    // Sound. The control plays through `output` from the first movie with sound on; without
    // one, or when its device cannot open, the movie plays silent and its sounds still run
    // their course with the timer.
    void SetAudioOutput(std::unique_ptr<AudioOutput> output);
    // Closes the output at once; the movie plays on silent.
    void StopAudio();
    bool AudioPlaying() const { return audioRunning_; }

  protected:
    // Called after anything that changes the picture.
    virtual void FrameChanged() {}
    // Called after a load or unload, when TimerWanted or TimerIntervalMs may have changed.
    virtual void TimerChanged() {}
    // Called after Move.
    virtual void PlacementChanged() {}

  private:
    // Scripts of a frame that run past this are stopped, so that the window hosting the control
    // answers input within a fraction of a second whatever a movie's scripts do.
    static constexpr std::chrono::milliseconds kScriptTimePerFrame{250};
    static movie::script::ScriptLimits WindowScriptLimits() {
        movie::script::ScriptLimits limits;
        limits.maxTimePerFrame = kScriptTimePerFrame;
        return limits;
    }

    void StartAudioIfWanted();
    // What the output's thread asks for.
    void PullSound(std::span<int16_t> stereo);

    movie::MoviePlayer player_{movie::TimelineLimits{}, WindowScriptLimits()};
    // Held by the output's thread while it mixes and by a load while it swaps the movie: the
    // mixer keeps its own lock for everything else.
    std::mutex soundMutex_;
    std::unique_ptr<AudioOutput> audio_;  // after the player: it goes first
    bool audioRunning_ = false;
    bool soundOn_ = true;
    std::vector<int16_t> silentMix_;  // a frame's sound mixed and dropped when none plays
    // Drawing machinery, not state the control shows: its threads start with the first frame
    // drawn.
    int drawingThreads_ = movie::DrawingThreads();
    mutable std::unique_ptr<movie::BandRenderer> bands_;
    std::wstring path_;
    std::function<void(int32_t)> onReadyStateChange_;
    bool playOnLoad_ = true;
    FlashQuality quality_ = FlashQuality::High;
    FlashScaleMode scaleMode_ = FlashScaleMode::ShowAll;
    bool menu_ = true;
    int32_t left_ = 0, top_ = 0, width_ = 0, height_ = 0;
};

}  // namespace controls
