#include "movie/playback/movie_player.h"

#include <cmath>
#include <utility>

namespace movie {

MoviePlayer::MoviePlayer(TimelineLimits limits, script::ScriptLimits scriptLimits)
    : limits_(limits), scriptLimits_(scriptLimits) {}

MoviePlayer::~MoviePlayer() {
    Load(nullptr);
}

void MoviePlayer::Load(std::shared_ptr<const Movie> movie) {
    // The old tree points into the old movie: clear it before that movie can go. The scripts
    // go first, as they point into the tree.
    scripts_.reset();
    sound_.reset();
    root_ = TimelineState{};
    runner_.reset();
    time_ = 0;
    movie_ = std::move(movie);
    if (!movie_) return;
    root_.timeline = &movie_->root;
    root_.frameCount = FrameCountOf(movie_->headerFrameCount, movie_->root);
    runner_.emplace(*movie_, limits_);
    sound_ = std::make_unique<MovieSound>(*movie_);
    runner_->SetFrameListener(sound_.get());
    scripts_ = std::make_unique<script::ScriptEngine>(*movie_, *runner_, root_, output_,
                                                      scriptLimits_);
    scripts_->SetSound(sound_.get());
    scripts_->Machine().NewFrame();
    runner_->Start(root_);
    scripts_->RunQueue();
    scripts_->ShowTextFields();
    sound_->Settle(*runner_, root_);
}

uint32_t MoviePlayer::TotalFrames() const {
    return movie_ ? root_.frameCount : 0;
}

bool MoviePlayer::GotoFrame(uint32_t frame) {
    if (!movie_ || frame >= root_.frameCount) return false;
    scripts_->Machine().NewFrame();
    runner_->Goto(root_, frame, false);
    scripts_->RunQueue();
    scripts_->ShowTextFields();
    sound_->Settle(*runner_, root_);
    return true;
}

void MoviePlayer::Tick() {
    if (!movie_) return;
    time_ += 1000.0 / FrameRate();
    scripts_->SetTime(time_);
    scripts_->Tick(loop_);
    sound_->Settle(*runner_, root_);
}

void MoviePlayer::SetPlaying(bool playing) {
    if (!movie_) return;
    root_.playing = playing;
    sound_->Settle(*runner_, root_);
}

void MoviePlayer::MixSound(std::span<int16_t> out) {
    if (!movie_) {
        std::fill(out.begin(), out.end(), int16_t{0});
        return;
    }
    sound_->Mix(out);
}

uint32_t MoviePlayer::CatchUpWithSound() {
    if (!movie_) return 0;
    const uint32_t behind = sound_->TakeFramesBehind(FrameRate());
    // The blocks of the frame the timeline stood on and of those it passes are late: only the
    // frame it comes to is heard.
    for (uint32_t i = 0; i < behind; ++i) {
        sound_->DropQueued();
        Tick();
    }
    return behind;
}

double MoviePlayer::FrameRate(double fallback) const {
    if (!movie_) return fallback;
    const double rate = movie_->frameRate;
    // The header's 8.8 rate can say 0 (meaning "as fast as possible" to some tools); a timer
    // cannot run at that, so the caller's rate stands in.
    if (!std::isfinite(rate) || rate < 0.01 || rate > 1000) return fallback;
    return rate;
}

void MoviePlayer::PointerMoved(double x, double y, int width, int height) {
    if (!movie_) return;
    const std::optional<Matrix> view = StageView(*movie_, width, height);
    if (!view || view->a == 0) return;
    scripts_->Machine().NewFrame();
    scripts_->PointerMoved((x - view->tx) / view->a, (y - view->ty) / view->d);
    scripts_->ShowTextFields();
}

void MoviePlayer::PointerButton(bool down) {
    if (!movie_) return;
    scripts_->Machine().NewFrame();
    scripts_->PointerButton(down);
    scripts_->ShowTextFields();
}

void MoviePlayer::KeyChanged(int code, int ascii, bool down) {
    if (!movie_) return;
    scripts_->Machine().NewFrame();
    scripts_->KeyChanged(code, ascii, down);
    scripts_->ShowTextFields();
}

void MoviePlayer::Render(Image& target, const RenderOptions& options) const {
    if (!movie_) {
        std::fill(target.rgba.begin(), target.rgba.end(), uint8_t{255});
        return;
    }
    RenderFrame(*movie_, root_, target, options);
}

void MoviePlayer::Render(Image& target, const RenderOptions& options, BandRenderer& bands) const {
    if (!movie_) {
        Render(target, options);
        return;
    }
    bands.Render(*movie_, root_, target, options);
}

}  // namespace movie
