// Parse speed of the movie engine: every corpus movie (when the shared folder is there) and a
// generated movie with many shapes, edges and frames, compressed and not.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "movie/format/parse.h"
#include "movie/format/swf_writer.h"

namespace {

// Defines 200 shapes of 501 edges each, 500 curves and the closing line, about 100,000 in all, and
// moves ten objects over 1000 frames for 10,000 placements. Only characters 1 to 10 are placed;
// the others just have to be parsed. The benchmark names in RegisterAll quote these totals, so
// change them together.
std::vector<uint8_t> BusyMovie(movie::Compression compression) {
    movie::SwfWriter w;
    for (uint16_t id = 1; id <= 200; ++id) {
        movie::ShapeBuilder shape;
        shape.Fill1(shape.AddFill(movie::SolidFill({uint8_t(id), 40, 90, 255})));
        shape.Line(shape.AddLine(movie::SolidLine(40, {0, 0, 0, 255})));
        shape.MoveTo(0, 0);
        for (int i = 0; i < 500; ++i)
            shape.CurveTo(i * 40 + 20, (i % 7) * 100, i * 40 + 40, (i % 5) * 90);
        shape.LineTo(0, 0);
        w.DefineShape(id, shape, 3);
    }
    for (int frame = 0; frame < 1000; ++frame) {
        for (uint16_t depth = 1; depth <= 10; ++depth) {
            movie::PlaceObject move;
            move.depth = depth;
            move.move = frame > 0;
            if (frame == 0) move.characterId = depth;
            move.matrix = movie::Translation(frame * 3, depth * 200);
            w.PlaceObject2(move);
        }
        w.ShowFrame();
    }
    movie::SwfHeader header;
    header.compression = compression;
    return w.Finish(header);
}

// Throughput counts the bytes of the file as given, so for a zlib movie it is the packed size, and
// that rate cannot be compared directly with the uncompressed one.
void Parse(benchmark::State& state, const std::vector<uint8_t>& bytes) {
    for (auto _ : state) {
        auto parsed = movie::ParseMovie(bytes);
        if (!parsed.result) state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(parsed.movie);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

void RegisterAll() {
    const auto plain = BusyMovie(movie::Compression::None);
    const auto packed = BusyMovie(movie::Compression::Zlib);
    benchmark::RegisterBenchmark("parse/generated_100k_edges_10k_placements", Parse, plain);
    benchmark::RegisterBenchmark("parse/generated_100k_edges_10k_placements_zlib", Parse, packed);

    const char* shared = std::getenv("VARNEX_SHARED_DIR");
    // An unset or empty variable falls back to the folder set at build time.
    std::filesystem::path corpus =
        std::filesystem::path(shared && *shared ? shared : VARNEX_DEFAULT_SHARED_DIR) / "corpus";
    std::error_code error;
    // With the error code passed in, a missing folder gives an empty range instead of an
    // exception, and just the generated movies are measured.
    for (const auto& entry : std::filesystem::directory_iterator(corpus, error)) {
        auto file = entry.path() / "test.swf";
        std::ifstream in(file, std::ios::binary);
        if (!in) continue;
        // The registered benchmark keeps its own copy of the bytes.
        std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                   std::istreambuf_iterator<char>()};
        benchmark::RegisterBenchmark(("parse/corpus/" + entry.path().filename().string()).c_str(),
                                     Parse, bytes);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Registration has to come before RunSpecifiedBenchmarks, which runs what is registered by
    // then. Generating the movies and reading the corpus happen here, outside the timed loops.
    RegisterAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
