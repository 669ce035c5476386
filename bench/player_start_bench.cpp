// The player's own work from start to its first frame, without the window system: copy the movie
// out of the screensaver file, load it into the Flash control and draw frame 0 at screen size.
//
//   player_start_bench SCREENSAVER.scr [benchmark options]

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "controls/headless_flash_control.h"
#include "player/movie_extraction.h"

namespace {

std::filesystem::path screensaver;

void StartToFirstFrame(benchmark::State& state) {
    const std::filesystem::path temp = std::filesystem::temp_directory_path();
    int64_t bytes = 0;
    for (auto _ : state) {
        const player::Extraction extraction = player::ExtractMovie(screensaver, L"", temp);
        controls::HeadlessFlashControl swf;
        swf.Move(0, 0, 1024 * controls::kTwipsPerPixelAt96Dpi,
                 768 * controls::kTwipsPerPixelAt96Dpi);
        swf.SetMovie(extraction.movieFile.wstring());
        const movie::Image frame = swf.Picture();
        benchmark::DoNotOptimize(frame.rgba.data());
        if (swf.TotalFrames() == 0) state.SkipWithError("the movie did not load");
        std::error_code ignored;
        std::filesystem::remove(extraction.movieFile, ignored);
        bytes += static_cast<int64_t>(std::filesystem::file_size(screensaver) - extraction.offset);
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(StartToFirstFrame)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: player_start_bench SCREENSAVER.scr [benchmark options]\n");
        return 2;
    }
    screensaver = argv[1];
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
