/*
 * Parses the movies listed in a tab-separated manifest and checks each result against the header
 * values the manifest states. CorpusDir picks the directory, ReadManifest reduces the rows to one
 * expectation per movie file, and the test loads those files in turn. After the header checks, it
 * compares the edges of each shape with that shape's own bounds and style counts, which catches
 * misread bits that the header would not show. The test is skipped when the directory has no
 * manifest.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "movie/format/parse.h"

namespace movie {
namespace {

// The environment variable wins when it is set and not empty; otherwise the path is built from the
// source directory fixed at compile time.
std::filesystem::path CorpusDir() {
    if (const char* shared = std::getenv("VARNEX_SHARED_DIR"); shared && *shared)
        return std::filesystem::path(shared) / "corpus";
    return std::filesystem::path(VARNEX_SOURCE_DIR) / ".." / "shared" / "corpus";
}

struct ManifestMovie {
    std::string file;
    int stageWidth = 0, stageHeight = 0;
    double frameRate = 0;
    int version = 0;
};

// One entry per movie file (several rows may share a movie).
std::vector<ManifestMovie> ReadManifest(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    std::vector<std::string> columns;
    {
        std::stringstream header(line);
        for (std::string c; std::getline(header, c, '\t');) columns.push_back(c);
    }
    // Yields the position of a named column, so the manifest's columns may stand in any order.
    auto column = [&](const std::string& name) {
        return std::find(columns.begin(), columns.end(), name) - columns.begin();
    };
    const auto file = column("swf_file"), width = column("stage_width"),
               height = column("stage_height"), rate = column("frame_rate"),
               version = column("swf_version");
    std::map<std::string, ManifestMovie> movies;
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        std::stringstream row(line);
        for (std::string c; std::getline(row, c, '\t');) cells.push_back(c);
        // A row too short to reach the version column is passed over, as is a blank line, which
        // gives no cells at all.
        if (cells.size() <= static_cast<size_t>(version)) continue;
        ManifestMovie m{cells[file], std::stoi(cells[width]), std::stoi(cells[height]),
                        std::stod(cells[rate]), std::stoi(cells[version])};
        // emplace leaves an existing entry alone, so the first row of a movie supplies its values.
        movies.emplace(m.file, m);
    }
    std::vector<ManifestMovie> out;
    for (auto& [name, m] : movies) out.push_back(m);
    return out;
}

bool Inside(int32_t v, int32_t lo, int32_t hi) {
    return v >= lo && v <= hi;
}

TEST(ParseCorpus, EveryMovieParsesWithTheManifestsHeader) {
    const auto dir = CorpusDir();
    if (!std::filesystem::exists(dir / "manifest.tsv")) GTEST_SKIP() << "no corpus at " << dir;
    const auto movies = ReadManifest(dir / "manifest.tsv");
    ASSERT_FALSE(movies.empty());
    for (const ManifestMovie& entry : movies) {
        SCOPED_TRACE(entry.file);
        ParsedMovie parsed = ParseMovieFile((dir / entry.file).wstring());
        // A movie that fails to load ends the whole test here, because the lines below dereference
        // parsed.movie.
        ASSERT_TRUE(parsed.result)
            << std::string(parsed.result.reason.begin(), parsed.result.reason.end());
        const Movie& m = *parsed.movie;
        EXPECT_EQ(m.version, entry.version);
        // The stage is held in twentieths of a pixel and the manifest in pixels: a width of 11000
        // compares as 550.
        EXPECT_EQ(m.stage.Width() / 20, entry.stageWidth);
        EXPECT_EQ(m.stage.Height() / 20, entry.stageHeight);
        EXPECT_DOUBLE_EQ(m.frameRate, entry.frameRate);
        EXPECT_FALSE(m.root.frames.empty());

        // A misread bit width or delta sends edges far outside the bounds the file states
        // (bounds include half the widest stroke, so a stroke's width is allowed for).
        for (const auto& [id, character] : m.characters) {
            const Shape* shape = std::get_if<Shape>(character.get());
            if (!shape) continue;
            SCOPED_TRACE(id);
            int32_t slack = 20;
            for (const LineStyle& l : shape->lines) slack = std::max<int32_t>(slack, l.width);
            const Rect& b = shape->bounds;
            for (const Edge& e : shape->edges) {
                for (auto [x, y] : {std::pair{e.x0, e.y0}, std::pair{e.x1, e.y1}}) {
                    // Only end points are tested, since a curve's control point can lie outside
                    // the area the curve covers.
                    EXPECT_TRUE(Inside(x, b.xMin - slack, b.xMax + slack) &&
                                Inside(y, b.yMin - slack, b.yMax + slack))
                        << x << "," << y;
                }
                // Style indexes count from 1 and 0 means none, so an index equal to the size is
                // still valid.
                EXPECT_LE(e.fill0, shape->fills.size());
                EXPECT_LE(e.fill1, shape->fills.size());
                EXPECT_LE(e.line, shape->lines.size());
            }
        }
    }
}

}  // namespace
}  // namespace movie
