// Rendering speed of the movie engine, high quality, one thread: a scene of representative shapes
// (curved fills, gradients, strokes, a mask) at 550x400 and 1920x1080, heavy art that moves every
// frame (bench/heavy_art.h) and art drawn in layers that moves every frame (bench/layered_art.h)
// at the same two sizes, a photograph faded across the stage in layers under a mask
// (bench/photo_art.h) and large layers under shadows, blurs and glows (bench/filter_art.h) at
// 1920x1080, and every corpus movie
// (when the shared folder is there) played frame by frame at its stage size and at 1920x1080, and
// at 1920x1080 again with nothing kept from one frame to the next.
// After the runs it prints the median and the worst frames per second (processor time) of the
// corpus movies.
//
//   render_bench [--corpus DIR] [benchmark options]
// DIR defaults to $VARNEX_SHARED_DIR/corpus, else the shared folder the build was configured with.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "filter_art.h"
#include "heavy_art.h"
#include "layered_art.h"
#include "movie/format/parse.h"
#include "movie/playback/movie_player.h"
#include "movie/render/render.h"
#include "photo_art.h"

namespace {

using namespace movie;

constexpr double kPi = 3.14159265358979323846;

// A closed ring of `points` quadratic curves around (cx, cy), radius r in twips, wobbling.
void AddBlob(Shape& s, double cx, double cy, double r, int points, uint32_t fill0, uint32_t fill1,
             uint32_t line) {
    auto at = [&](double angle, double radius) {
        return std::pair<int32_t, int32_t>{static_cast<int32_t>(cx + radius * std::cos(angle)),
                                           static_cast<int32_t>(cy + radius * std::sin(angle))};
    };
    for (int i = 0; i < points; ++i) {
        const double a0 = 2 * kPi * i / points, a1 = 2 * kPi * (i + 1) / points;
        const auto [x0, y0] = at(a0, r * (i % 2 ? 0.8 : 1.0));
        const auto [x1, y1] = at(a1, r * ((i + 1) % points % 2 ? 0.8 : 1.0));
        const auto [qx, qy] = at((a0 + a1) / 2, r * 1.3);
        Edge e;
        e.x0 = x0, e.y0 = y0, e.cx = qx, e.cy = qy, e.x1 = x1, e.y1 = y1;
        e.curved = true;
        e.fill0 = fill0, e.fill1 = fill1, e.line = line;
        s.edges.push_back(e);
    }
}

FillStyle GradientStyle(FillKind kind, double size, double x, double y) {
    FillStyle f;
    f.kind = kind;
    f.matrix = {size / 32768, size / 65536, -size / 65536, size / 32768, x, y};
    f.gradient.stops = {
        {0, {250, 40, 40, 255}}, {128, {40, 200, 90, 200}}, {255, {30, 60, 220, 255}}};
    f.gradient.spread = SpreadMode::Reflect;
    return f;
}

// 550 x 400 pixels of busy content: 40 blobs of mixed paints, outlined; a gradient backdrop.
struct BusyScene {
    Movie movie;
    TimelineState root;
    std::vector<std::shared_ptr<const Character>> keep;

    BusyScene() {
        movie.stage = {0, 550 * 20, 0, 400 * 20};
        Shape backdrop;
        backdrop.fills = {GradientStyle(FillKind::LinearGradient, 11000, 5500, 4000)};
        backdrop.groups = {{1, 0}};
        AddBlob(backdrop, 5500, 4000, 9000, 8, 0, 1, 0);
        Place(1, std::move(backdrop), {});
        for (int i = 0; i < 40; ++i) {
            Shape s;
            const FillKind kinds[] = {FillKind::Solid, FillKind::LinearGradient,
                                      FillKind::RadialGradient, FillKind::FocalRadialGradient};
            FillStyle f = GradientStyle(kinds[i % 4], 2400, 0, 0);
            f.color = {static_cast<uint8_t>(i * 6), 120, static_cast<uint8_t>(255 - i * 6), 230};
            f.gradient.focalPoint = 0.6;
            s.fills = {f};
            LineStyle line;
            line.width = static_cast<uint16_t>(20 + (i % 5) * 30);
            line.color = {0, 0, 0, 255};
            s.lines = {line};
            s.groups = {{1, 1}};
            AddBlob(s, 0, 0, 1200, 12 + i % 9, 0, 1, 1);
            Matrix m{std::cos(i * 0.4), std::sin(i * 0.4),      -std::sin(i * 0.4),
                     std::cos(i * 0.4), (i % 8) * 1400.0 + 800, (i / 8) * 1600.0 + 700};
            Place(static_cast<uint16_t>(10 + i), std::move(s), m);
        }
    }
    void Place(uint16_t depth, Shape shape, const Matrix& m) {
        keep.push_back(std::make_shared<const Character>(std::move(shape)));
        DisplayObject& o = root.objects[depth];
        o.depth = depth;
        o.character = keep.back().get();
        o.matrix = m;
    }
};

void BM_BusyScene(benchmark::State& state) {
    BusyScene scene;
    Image image(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        RenderFrame(scene.movie, scene.root, image, {Quality::High});
        benchmark::DoNotOptimize(image.rgba.data());
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BusyScene)->Args({550, 400})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

std::shared_ptr<const Movie> Parsed(const std::vector<uint8_t>& bytes) {
    ParsedMovie parsed = ParseMovie(bytes);
    if (!parsed.result.ok) std::abort();
    return parsed.movie;
}

// A movie played frame by frame on one thread: its shape moves every frame, so each is drawn
// from scratch.
void PlayOnOneThread(benchmark::State& state, const std::shared_ptr<const Movie>& movie) {
    MoviePlayer player;
    player.Load(movie);
    Image image(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    // Processor time of this one thread's work: the machines we measure on are shared.
    const std::clock_t start = std::clock();
    for (auto _ : state) {
        player.Tick();
        player.Render(image, {Quality::High});
        benchmark::DoNotOptimize(image.rgba.data());
    }
    const double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    state.counters["fps"] = seconds > 0 ? state.iterations() / seconds : 0;
}

// The same drawn in bands, a thread a processor, as the player and the capture program draw:
// frames per second of the clock on the wall.
void PlayInBands(benchmark::State& state, const std::shared_ptr<const Movie>& movie) {
    MoviePlayer player;
    player.Load(movie);
    BandRenderer bands(DrawingThreads());
    Image image(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        player.Tick();
        player.Render(image, {Quality::High}, bands);
        benchmark::DoNotOptimize(image.rgba.data());
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["threads"] = bands.Threads();
}

const std::shared_ptr<const Movie>& HeavyArt() {
    static const std::shared_ptr<const Movie> movie = Parsed(bench::HeavyArtMovie());
    return movie;
}

const std::shared_ptr<const Movie>& LayeredArt() {
    static const std::shared_ptr<const Movie> movie = Parsed(bench::LayeredArtMovie());
    return movie;
}

void BM_HeavyArt(benchmark::State& state) {
    PlayOnOneThread(state, HeavyArt());
}
BENCHMARK(BM_HeavyArt)->Args({550, 400})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

void BM_HeavyArtBands(benchmark::State& state) {
    PlayInBands(state, HeavyArt());
}
BENCHMARK(BM_HeavyArtBands)
    ->Args({550, 400})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_LayeredArt(benchmark::State& state) {
    PlayOnOneThread(state, LayeredArt());
}
BENCHMARK(BM_LayeredArt)->Args({550, 400})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

void BM_LayeredArtBands(benchmark::State& state) {
    PlayInBands(state, LayeredArt());
}
BENCHMARK(BM_LayeredArtBands)
    ->Args({550, 400})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

const std::shared_ptr<const Movie>& PhotoArt() {
    static const std::shared_ptr<const Movie> movie = Parsed(bench::PhotoArtMovie());
    return movie;
}

const std::shared_ptr<const Movie>& FilterArt() {
    static const std::shared_ptr<const Movie> movie = Parsed(bench::FilterArtMovie());
    return movie;
}

void BM_PhotoArt(benchmark::State& state) {
    PlayOnOneThread(state, PhotoArt());
}
BENCHMARK(BM_PhotoArt)->Args({400, 400})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

void BM_FilterArt(benchmark::State& state) {
    PlayOnOneThread(state, FilterArt());
}
BENCHMARK(BM_FilterArt)->Args({550, 400})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

// Frames per second of each corpus movie, by size label, for the closing summary.
std::map<std::string, std::map<std::string, double>> corpusFps;

void PlayMovie(benchmark::State& state, std::shared_ptr<const Movie> movie, int width, int height,
               const std::string& name, const std::string& sizeLabel) {
    MoviePlayer player;
    player.Load(movie);
    Image image(width, height);
    // Processor time of this one thread's work: the machines we measure on are shared.
    const std::clock_t start = std::clock();
    for (auto _ : state) {
        player.Tick();
        player.Render(image, {Quality::High});
        benchmark::DoNotOptimize(image.rgba.data());
    }
    const double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    const double fps = seconds > 0 ? state.iterations() / seconds : 0;
    state.counters["fps"] = fps;
    corpusFps[sizeLabel][name] = fps;
}

// The same at 1920x1080 with the stage shifted by a twip from one frame to the next, so that no
// shape is ever drawn twice in the same place: the renderer's work from scratch, as for a movie
// whose every shape moves, with nothing kept from the frame before.
void PlayMovieMoving(benchmark::State& state, std::shared_ptr<const Movie> movie,
                     const std::string& name) {
    MoviePlayer player;
    player.Load(movie);
    Movie shifted = *movie;
    shifted.stage.xMin += 1;
    shifted.stage.xMax += 1;
    Image image(1920, 1080);
    // Kept across runs of the benchmark too, so that a run never starts where the last ended.
    static bool odd = false;
    const std::clock_t start = std::clock();
    for (auto _ : state) {
        player.Tick();
        RenderFrame(odd ? shifted : *movie, player.Root(), image, {Quality::High});
        odd = !odd;
        benchmark::DoNotOptimize(image.rgba.data());
    }
    const double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    const double fps = seconds > 0 ? state.iterations() / seconds : 0;
    state.counters["fps"] = fps;
    corpusFps["1920x1080, moving"][name] = fps;
}

void RegisterCorpus(const std::filesystem::path& corpus) {
    std::error_code error;
    if (!std::filesystem::is_directory(corpus, error)) return;
    std::vector<std::filesystem::path> movies;
    for (const auto& entry : std::filesystem::directory_iterator(corpus, error)) {
        const auto swf = entry.path() / "test.swf";
        if (std::filesystem::is_regular_file(swf, error)) movies.push_back(swf);
    }
    std::sort(movies.begin(), movies.end());
    for (const auto& swf : movies) {
        ParsedMovie parsed = ParseMovieFile(swf.wstring());
        if (!parsed.result.ok) continue;
        const std::string name = swf.parent_path().filename().string();
        const Rect& stage = parsed.movie->stage;
        const int width = std::max(1, stage.Width() / 20),
                  height = std::max(1, stage.Height() / 20);
        benchmark::RegisterBenchmark(("stage/" + name).c_str(), PlayMovie, parsed.movie, width,
                                     height, name, "stage size")
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.2);
        benchmark::RegisterBenchmark(("1920x1080/" + name).c_str(), PlayMovie, parsed.movie, 1920,
                                     1080, name, "1920x1080")
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.2);
        benchmark::RegisterBenchmark(("1920x1080-moving/" + name).c_str(), PlayMovieMoving,
                                     parsed.movie, name)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.2);
    }
}

void PrintSummary() {
    for (const auto& [label, byMovie] : corpusFps) {
        std::vector<std::pair<double, std::string>> fps;
        for (const auto& [name, value] : byMovie) fps.push_back({value, name});
        if (fps.empty()) continue;
        std::sort(fps.begin(), fps.end());
        const size_t n = fps.size();
        const double median =
            n % 2 ? fps[n / 2].first : (fps[n / 2 - 1].first + fps[n / 2].first) / 2;
        std::printf("corpus at %s: %zu movies, median %.0f fps, worst %.0f fps (%s)\n",
                    label.c_str(), n, median, fps.front().first, fps.front().second.c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    const char* shared = std::getenv("VARNEX_SHARED_DIR");
    std::filesystem::path corpus =
        std::filesystem::path(shared ? shared : VARNEX_DEFAULT_SHARED_DIR) / "corpus";
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--corpus") == 0 && i + 1 < argc) {
            corpus = argv[++i];
        } else {
            rest.push_back(argv[i]);
        }
    }
    int restCount = static_cast<int>(rest.size());
    if (!corpus.empty()) RegisterCorpus(corpus);
    benchmark::Initialize(&restCount, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintSummary();
    return 0;
}
