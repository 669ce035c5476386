#pragma once
// Draws frames in horizontal bands on several threads at once: a player or a capture keeps one
// for as long as it draws, and each band keeps its thread (and so that thread's kept geometry)
// from frame to frame.

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "movie/render/render.h"

namespace movie {

class BandRenderer {
  public:
    // Draws on `threads` threads, the caller's among them; 1 or less draws on the caller's alone.
    explicit BandRenderer(int threads);
    ~BandRenderer();
    BandRenderer(const BandRenderer&) = delete;
    BandRenderer& operator=(const BandRenderer&) = delete;

    // Draws the frame as RenderFrame does, and returns once every band is drawn. Frames whose
    // filters spread pixels across bands are drawn whole on the caller's thread.
    void Render(const Movie& movie, const TimelineState& root, Image& target,
                const RenderOptions& options);

    int Threads() const { return bands_; }

  private:
    struct Frame {
        const Movie* movie = nullptr;
        const TimelineState* root = nullptr;
        Image* target = nullptr;
        RenderOptions options;
    };
    // Rows [first, end) of band `band` of `bands` in a picture `height` rows tall.
    static void RowsOf(int band, int bands, int height, int& first, int& end);
    void Work(int band);

    int bands_ = 1;
    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable start_, finished_;
    Frame frame_;
    uint64_t frameNumber_ = 0;  // counts frames handed out, so a worker sees each once
    int drawing_ = 0;           // workers still drawing the current frame
    std::exception_ptr failure_;  // the first a worker met in the current frame
    bool stopping_ = false;
};

// How many threads to draw with on this machine: one a processor, within reason.
int DrawingThreads();

}  // namespace movie
