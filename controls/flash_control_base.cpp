#include "controls/flash_control_base.h"

#include <cmath>
#include <utility>

#include "movie/format/parse.h"

namespace controls {

FlashControlBase::~FlashControlBase() {
    StopAudio();
}

void FlashControlBase::SetMovie(const std::wstring& path) {
    movie::ParsedMovie parsed = movie::ParseMovieFile(path);
    // A movie that cannot be read leaves an empty control: the host ignores failures and reads
    // TotalFrames 0, so nothing of the previous movie may linger.
    ShowMovie(path, parsed.result.ok ? std::move(parsed.movie) : nullptr);
}

void FlashControlBase::ShowMovie(const std::wstring& path,
                                 std::shared_ptr<const movie::Movie> movie) {
    path_ = path;
    {
        std::lock_guard lock(soundMutex_);
        player_.Load(std::move(movie));
    }
    if (player_.Loaded() && !playOnLoad_) player_.SetPlaying(false);
    StartAudioIfWanted();
    TimerChanged();
    FrameChanged();
    if (onReadyStateChange_) onReadyStateChange_(kReadyStateComplete);
}

void FlashControlBase::Play() {
    player_.SetPlaying(true);
}

void FlashControlBase::Stop() {
    player_.SetPlaying(false);
}

void FlashControlBase::GotoFrame(int32_t frame) {
    if (frame < 0 || frame >= TotalFrames()) return;
    if (player_.GotoFrame(static_cast<uint32_t>(frame))) FrameChanged();
}

int32_t FlashControlBase::FrameNum() const {
    return static_cast<int32_t>(player_.CurrentFrame());
}

int32_t FlashControlBase::TotalFrames() const {
    return static_cast<int32_t>(player_.TotalFrames());
}

void FlashControlBase::SetOnReadyStateChange(std::function<void(int32_t state)> handler) {
    onReadyStateChange_ = std::move(handler);
}

void FlashControlBase::SetPlaying(bool playOnLoad) {
    playOnLoad_ = playOnLoad;
    player_.SetPlaying(playOnLoad);
}

void FlashControlBase::SetQuality(FlashQuality quality) {
    if (quality_ == quality) return;
    quality_ = quality;
    FrameChanged();
}

void FlashControlBase::Move(int32_t left, int32_t top, int32_t width, int32_t height) {
    left_ = left;
    top_ = top;
    // A negative size (a host window smaller than its margins) shows nothing rather than wrap.
    width_ = width < 0 ? 0 : width;
    height_ = height < 0 ? 0 : height;
    PlacementChanged();
}

void FlashControlBase::TimerElapsed() {
    if (!player_.Loaded()) return;
    player_.Tick();
    if (audioRunning_) {
        // Drawing fell behind the device's clock: the frames the soundtrack already sounded
        // pass undrawn.
        player_.CatchUpWithSound();
    } else {
        const auto frames = static_cast<size_t>(std::lround(44100 / player_.FrameRate()));
        silentMix_.resize(frames * 2);
        player_.MixSound(silentMix_);
    }
    FrameChanged();
}

void FlashControlBase::SetAudioOutput(std::unique_ptr<AudioOutput> output) {
    StopAudio();
    audio_ = std::move(output);
    StartAudioIfWanted();
}

void FlashControlBase::StopAudio() {
    if (!audioRunning_) return;
    audio_->Stop();
    audioRunning_ = false;
}

void FlashControlBase::SetSoundOn(bool on) {
    soundOn_ = on;
    if (on) {
        StartAudioIfWanted();
    } else {
        StopAudio();
    }
}

void FlashControlBase::StartAudioIfWanted() {
    if (!audio_ || audioRunning_ || !soundOn_) return;
    const movie::Movie* movie = player_.LoadedMovie();
    if (movie == nullptr || !movie::MakesSound(*movie)) return;
    audioRunning_ = audio_->Start([this](std::span<int16_t> stereo) { PullSound(stereo); });
}

void FlashControlBase::PullSound(std::span<int16_t> stereo) {
    std::lock_guard lock(soundMutex_);
    player_.MixSound(stereo);
}

uint32_t FlashControlBase::TimerIntervalMs() const {
    const double ms = std::round(1000.0 / player_.FrameRate());
    return ms < 1 ? 1 : static_cast<uint32_t>(ms);
}

void FlashControlBase::Draw(movie::Image& target) const {
    if (target.width <= 0 || target.height <= 0) return;
    movie::RenderOptions options;
    options.quality = quality_ == FlashQuality::Low ? movie::Quality::Low : movie::Quality::High;
    if (!bands_) bands_ = std::make_unique<movie::BandRenderer>(drawingThreads_);
    player_.Render(target, options, *bands_);
}

void FlashControlBase::SetDrawingThreads(int threads) {
    drawingThreads_ = threads;
    bands_.reset();
}

// What input changes on the stage shows with the next frame, which the timer draws anyway: a
// pointer moving over a heavy movie must not draw a frame for every move.
void FlashControlBase::PointerMoved(int x, int y, int width, int height) {
    // The pointer is taken at the centre of the pixel it points at.
    player_.PointerMoved(x + 0.5, y + 0.5, width, height);
}

void FlashControlBase::PointerButton(bool down) {
    player_.PointerButton(down);
}

void FlashControlBase::KeyChanged(int code, int ascii, bool down) {
    player_.KeyChanged(code, ascii, down);
}

}  // namespace controls
