/*
 * Splits a frame into one horizontal band per thread and draws the bands at once. Render publishes
 * the frame under the mutex, wakes the workers, draws band 0 itself and waits until the count of
 * workers still drawing reaches zero. The frame holds bare pointers to the caller's objects, which
 * stay valid because Render does not leave before that.
 */
#include "movie/render/render_bands.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace movie {

namespace {

// More threads than this split a frame into bands too thin to pay for waking them.
constexpr int kMostThreads = 8;

}  // namespace

int DrawingThreads() {
    const unsigned processors = std::thread::hardware_concurrency();
    // hardware_concurrency may give 0 when the count is unknown; the clamp makes that 1.
    return std::clamp(static_cast<int>(processors), 1, kMostThreads);
}

BandRenderer::BandRenderer(int threads) : bands_(std::clamp(threads, 1, kMostThreads)) {
    workers_.reserve(static_cast<size_t>(bands_ - 1));
    // Started in the body, not the initializer list: Work uses the mutex and conditions, which are
    // declared after workers_.
    for (int band = 1; band < bands_; ++band) workers_.emplace_back([this, band] { Work(band); });
}

BandRenderer::~BandRenderer() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    start_.notify_all();
    for (std::thread& worker : workers_) worker.join();
}

void BandRenderer::RowsOf(int band, int bands, int height, int& first, int& end) {
    // Each band ends where the next begins, so no row is missed or drawn twice: 10 rows in 4 bands
    // give 0-2, 2-5, 5-7 and 7-10. The product is 64-bit so that it cannot overflow.
    first = static_cast<int>(static_cast<int64_t>(height) * band / bands);
    end = static_cast<int>(static_cast<int64_t>(height) * (band + 1) / bands);
}

void BandRenderer::Render(const Movie& movie, const TimelineState& root, Image& target,
                          const RenderOptions& options) {
    if (workers_.empty() || target.height < Threads() || SpreadsBeyondItsPixels(root)) {
        RenderFrame(movie, root, target, options);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        frame_ = {&movie, &root, &target, options};
        drawing_ = static_cast<int>(workers_.size());
        ++frameNumber_;
    }
    start_.notify_all();
    // The workers draw into the target: whatever happens here, they are done before it may go.
    const auto waitForWorkers = [this] {
        std::unique_lock<std::mutex> lock(mutex_);
        finished_.wait(lock, [this] { return drawing_ == 0; });
    };
    int first = 0, end = 0;
    RowsOf(0, bands_, target.height, first, end);
    try {
        RenderFrameRows(movie, root, target, options, first, end);
    } catch (...) {
        waitForWorkers();
        throw;
    }
    waitForWorkers();
    // What went wrong in a band reaches the caller as it would have drawing alone.
    std::exception_ptr failure;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::swap(failure, failure_);
    }
    if (failure) std::rethrow_exception(failure);
}

void BandRenderer::Work(int band) {
    uint64_t seen = 0;
    for (;;) {
        Frame frame;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // A worker that reaches this wait after the notification still finds the number
            // changed and draws the frame.
            start_.wait(lock, [&] { return stopping_ || frameNumber_ != seen; });
            if (stopping_) return;
            seen = frameNumber_;
            frame = frame_;
        }
        int first = 0, end = 0;
        RowsOf(band, bands_, frame.target->height, first, end);
        std::exception_ptr failure;
        try {
            RenderFrameRows(*frame.movie, *frame.root, *frame.target, frame.options, first, end);
        } catch (...) {
            failure = std::current_exception();
        }
        bool last = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (failure && !failure_) failure_ = failure;
            // Past this decrement Render may return, so the frame's pointers must not be used
            // again.
            last = --drawing_ == 0;
        }
        if (last) finished_.notify_one();
    }
}

}  // namespace movie
