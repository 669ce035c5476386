#pragma once
// One loaded movie running as the control runs it: frame 0 shown on load, one tick per frame at
// the movie's frame rate, jumps by frame number, and a picture of the frame shown on request.

#include <cstdint>
#include <memory>
#include <optional>

#include "movie/display.h"
#include "movie/image.h"
#include "movie/model.h"
#include "movie/render/render.h"
#include "movie/render/render_bands.h"
#include "movie/script/engine.h"
#include "movie/sound/movie_sound.h"
#include "movie/timeline.h"

namespace movie {

class MoviePlayer {
  public:
    explicit MoviePlayer(TimelineLimits limits = {}, script::ScriptLimits scriptLimits = {});
    ~MoviePlayer();
    MoviePlayer(const MoviePlayer&) = delete;
    MoviePlayer& operator=(const MoviePlayer&) = delete;

    // Where trace() lines and recorded URL requests of the movie's scripts go (nowhere by
    // default). Takes effect from the next Load.
    void SetScriptOutput(script::ScriptOutput output) { output_ = std::move(output); }

    // Shows frame 0 of `movie`, playing unless its actions stop it; a null movie empties the
    // player.
    void Load(std::shared_ptr<const Movie> movie);
    void Unload() { Load(nullptr); }
    bool Loaded() const { return movie_ != nullptr; }
    const Movie* LoadedMovie() const { return movie_.get(); }

    // 0 when empty. The main timeline has as many frames as its header counts or its file holds,
    // whichever is more; playing, it stops short of frames the file lacks (jumps reach them).
    uint32_t TotalFrames() const;
    uint32_t CurrentFrame() const { return root_.currentFrame; }

    // Shows `frame` and stops there (its actions run and may play on). Returns false and changes
    // nothing when no movie is loaded or `frame` is not below TotalFrames.
    bool GotoFrame(uint32_t frame);

    // One frame's time: the main timeline moves on when it plays, looping to frame 0 after the
    // last frame when looping is on and stopping on the last frame when it is off; sprites
    // advance their own timelines either way.
    void Tick();

    bool Playing() const { return movie_ && root_.playing; }
    void SetPlaying(bool playing);
    bool Loop() const { return loop_; }
    void SetLoop(bool loop) { loop_ = loop; }

    // The movie's frame rate, or `fallback` when it is not a usable number (0, or absurd).
    double FrameRate(double fallback = 12) const;

    const TimelineState& Root() const { return root_; }

    // Input from the host, handed to the movie's scripts. The pointer is given in the pixels of
    // a picture of `width` x `height` that shows the stage as Render does ("show all"); a point
    // beside the stage still counts, as off-stage coordinates. Keys are virtual-key codes
    // (0..255) with the character they type, 0 for none. Nothing happens on an empty player.
    void PointerMoved(double x, double y, int width, int height);
    void PointerButton(bool down);
    void KeyChanged(int code, int ascii, bool down);

    // The next out.size() / 2 frames of the movie's sound, 44.1 kHz 16-bit stereo (left,
    // right, ...), on the thread that ticks the player; an empty player gives silence.
    void MixSound(std::span<int16_t> out);
    // Moves the main timeline on by the frames it has fallen behind its soundtrack (drawing took
    // longer than a frame's sound), without the caller drawing in between; returns how many.
    uint32_t CatchUpWithSound();

    // Draws the frame shown into `target` (already sized); an empty player gives white. With
    // `bands`, on its threads.
    void Render(Image& target, const RenderOptions& options) const;
    void Render(Image& target, const RenderOptions& options, BandRenderer& bands) const;

  private:
    TimelineLimits limits_;
    script::ScriptLimits scriptLimits_;
    script::ScriptOutput output_;
    std::shared_ptr<const Movie> movie_;
    std::optional<TimelineRunner> runner_;
    std::unique_ptr<MovieSound> sound_;
    std::unique_ptr<script::ScriptEngine> scripts_;
    double time_ = 0;  // ms of movie time
    TimelineState root_;
    bool loop_ = true;
};

}  // namespace movie
