#pragma once
// The Flash control as the programs use it: load a movie, play, stop, go to a frame, read the
// frame number and count, and hear when a load has finished. Frames count from 0: FrameNum is 0 on
// the first frame and TotalFrames - 1 on the last.

#include <cstdint>
#include <functional>
#include <string>

namespace controls {

enum class FlashQuality : uint8_t { High, Low };

// Only "show all" is used: the whole stage, scaled uniformly to fit, centred, the rest of the
// control filled with the movie's background colour.
enum class FlashScaleMode : uint8_t { ShowAll };

// The state handed to OnReadyStateChange when a load has finished (the control's "complete").
constexpr int32_t kReadyStateComplete = 4;

class FlashControl {
  public:
    virtual ~FlashControl() = default;

    // Loads the movie at `path` and shows its frame 0; starts playing when the Playing setting
    // is on. A file that cannot be read or parsed leaves an empty control (TotalFrames 0) and
    // throws nothing. Either way OnReadyStateChange is raised once, after TotalFrames holds the
    // new count, so a host that reads the count in its handler always reads the current one.
    virtual void SetMovie(const std::wstring& path) = 0;
    virtual std::wstring Movie() const = 0;

    // Plays from the frame shown; does nothing on an empty control.
    virtual void Play() = 0;
    // Stands still on the frame shown.
    virtual void Stop() = 0;
    // Shows frame `frame` (from 0) and stops there. A number outside 0..TotalFrames-1 leaves the
    // control exactly as it was, playing or not.
    virtual void GotoFrame(int32_t frame) = 0;
    virtual int32_t FrameNum() const = 0;
    virtual int32_t TotalFrames() const = 0;

    // Called with kReadyStateComplete when a load has finished, on the thread that set Movie.
    virtual void SetOnReadyStateChange(std::function<void(int32_t state)> handler) = 0;

    // Design-time settings. Playing: whether a loaded movie starts playing; setting it also
    // plays or stops the movie shown. IsPlaying tells whether the movie advances right now.
    virtual void SetPlaying(bool playOnLoad) = 0;
    virtual bool IsPlaying() const = 0;
    virtual void SetLoop(bool loop) = 0;
    virtual bool Loop() const = 0;
    virtual void SetQuality(FlashQuality quality) = 0;
    virtual FlashQuality Quality() const = 0;
    virtual void SetScaleMode(FlashScaleMode mode) = 0;
    virtual FlashScaleMode ScaleMode() const = 0;
    // Whether a right click shows the control's own context menu; the programs switch it off.
    virtual void SetMenu(bool enabled) = 0;
    virtual bool Menu() const = 0;
    // Whether the movie's sound is heard (on unless told); a host that steps frames for their
    // pictures turns it off.
    virtual void SetSoundOn(bool on) = 0;

    // Placement inside the host window, in twips (15 to a pixel at 96 dots per inch).
    virtual void Move(int32_t left, int32_t top, int32_t width, int32_t height) = 0;
    virtual int32_t Left() const = 0;
    virtual int32_t Top() const = 0;
    virtual int32_t Width() const = 0;
    virtual int32_t Height() const = 0;
};

}  // namespace controls
