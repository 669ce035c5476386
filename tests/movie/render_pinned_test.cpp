// Whole pictures of small movies pinned pixel for pixel: each fixture draws a mix of what the
// renderer must keep exact (shared edges, curves, gradients, translucent and overlapping fills,
// both winding rules, style groups with strokes, masks, colour transforms, both qualities), and
// its picture must equal the one kept in tests/movie/pinned/ byte for byte.
//
// The pinned pictures were drawn by the renderer before its sweep was rebuilt for speed; any
// change to the pixels shows here first, with where and by how much. A deliberate change of the
// pixels is pinned again by running the test with VARNEX_REPIN=1 and looking at the pictures; they
// were last pinned when curves came to be cut where they bend and aliased points to lie on a
// grid of 1/256 pixel, which moved a few pixels along curved and slanted edges.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "movie/format/inflate.h"
#include "movie/playback/movie_player.h"
#include "movie/format/parse.h"
#include "movie/format/swf_writer.h"

namespace movie {
namespace {

constexpr double kPi = 3.14159265358979323846;

struct Fixture {
    std::string name;
    std::vector<uint8_t> swf;
    int width, height;
    Quality quality;
};

// A ring of `points` curves around (cx, cy) in twips, bulging out between its corners.
void Blob(ShapeBuilder& s, double cx, double cy, double r, int points) {
    const auto at = [&](double angle, double radius) {
        return std::pair<int32_t, int32_t>{static_cast<int32_t>(cx + radius * std::cos(angle)),
                                           static_cast<int32_t>(cy + radius * std::sin(angle))};
    };
    const auto [x0, y0] = at(0, r);
    s.MoveTo(x0, y0);
    for (int i = 0; i < points; ++i) {
        const double a0 = 2 * kPi * i / points, a1 = 2 * kPi * (i + 1) / points;
        const auto [qx, qy] = at((a0 + a1) / 2, r * (i % 2 ? 1.35 : 1.1));
        const auto [x1, y1] = at(a1, r);
        s.CurveTo(qx, qy, x1, y1);
    }
}

FillStyle Radial(double size, double x, double y, Rgba inner, Rgba outer,
                 SpreadMode spread = SpreadMode::Pad) {
    const double s = size / 16384;
    return GradientFill(FillKind::RadialGradient, {s, s / 3, -s / 3, s, x, y},
                        {{0, inner}, {140, {40, 200, 90, 200}}, {255, outer}}, spread);
}

// Cells parted by curves and straight pieces, each edge carrying the fills on both of its sides.
ShapeBuilder Cells(int columns, int rows, int cell) {
    ShapeBuilder s;
    for (int i = 0; i < columns * rows; ++i) {
        const uint8_t v = static_cast<uint8_t>(i * 53);
        if (i % 5 == 2) {
            s.AddFill(Radial(cell * 0.7, (i % columns + 0.5) * cell, (i / columns + 0.5) * cell,
                             {v, 30, 200, 255}, {250, v, 20, 255}, SpreadMode::Reflect));
        } else {
            s.AddFill(SolidFill({v, static_cast<uint8_t>(255 - v), static_cast<uint8_t>(v * 3),
                                 static_cast<uint8_t>(i % 7 == 3 ? 140 : 255)}));
        }
    }
    const auto fill = [&](int r, int c) -> uint32_t {
        return r < 0 || c < 0 || r >= rows || c >= columns ? 0 : r * columns + c + 1;
    };
    const auto corner = [&](int r, int c) {
        const bool inside = r > 0 && c > 0 && r < rows && c < columns;
        return std::pair<int32_t, int32_t>{c * cell + (inside ? (r * 7 + c * 3) % 9 - 4 : 0) * 9,
                                           r * cell + (inside ? (r * 5 + c) % 7 - 3 : 0) * 11};
    };
    const auto side = [&](std::pair<int32_t, int32_t> a, std::pair<int32_t, int32_t> b,
                          uint32_t fill0, uint32_t fill1, int bow) {
        s.Fill0(fill0).Fill1(fill1).MoveTo(a.first, a.second);
        const int32_t mx = (a.first + b.first) / 2, my = (a.second + b.second) / 2;
        s.CurveTo((a.first + mx) / 2 - (b.second - a.second) * bow / 8,
                  (a.second + my) / 2 + (b.first - a.first) * bow / 8, mx, my);
        s.LineTo(b.first, b.second);
    };
    for (int r = 0; r <= rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            side(corner(r, c), corner(r, c + 1), fill(r - 1, c), fill(r, c), (r + c) % 3 - 1);
        }
    }
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c <= columns; ++c) {
            side(corner(r, c), corner(r + 1, c), fill(r, c), fill(r, c - 1), (r * c) % 3 - 1);
        }
    }
    return s;
}

// Overlapping blobs and a five-pointed star, all in one style group, so that the higher fill
// takes each sample where they overlap and the star's middle follows the winding rule.
ShapeBuilder Overlaps(bool nonZero) {
    ShapeBuilder s;
    s.NonZeroWinding(nonZero);
    const uint32_t red = s.AddFill(SolidFill({230, 30, 30, 255}));
    const uint32_t glass = s.AddFill(SolidFill({20, 60, 240, 120}));
    const uint32_t gradient =
        s.AddFill(Radial(900, 1500, 900, {255, 255, 0, 255}, {0, 90, 0, 255}));
    s.Fill1(red);
    Blob(s, 700, 700, 520, 7);
    s.Fill1(glass);
    Blob(s, 1150, 850, 600, 9);
    s.Fill1(gradient).MoveTo(1500, 200);
    for (int i = 1; i <= 5; ++i) {
        const double a = -kPi / 2 + i * 4 * kPi / 5;
        s.LineTo(static_cast<int32_t>(1500 + 700 * std::cos(a)),
                 static_cast<int32_t>(900 + 700 * std::sin(a)));
    }
    return s;
}

// Two style groups, each its fills then its strokes, the second drawn over the first.
ShapeBuilder Layers() {
    ShapeBuilder s;
    s.Fill1(s.AddFill(GradientFill(FillKind::LinearGradient, {0.06, 0.02, -0.02, 0.06, 900, 700},
                                   {{0, {10, 10, 90, 255}}, {255, {240, 240, 200, 255}}})));
    s.Line(s.AddLine(SolidLine(60, {0, 0, 0, 255})));
    Blob(s, 900, 700, 650, 6);
    s.NewStyleGroup();
    s.Fill1(s.AddFill(SolidFill({250, 120, 0, 200})));
    LineStyle thick = SolidLine(110, {0, 120, 255, 180});
    thick.startCap = thick.endCap = CapStyle::None;
    thick.join = JoinStyle::Miter;
    s.Line(s.AddLine(thick));
    s.Rectangle(300, 350, 1000, 600);
    s.Fill1(0).MoveTo(200, 1300).LineTo(900, 1150).CurveTo(1300, 1500, 1700, 1200);
    return s;
}

std::vector<uint8_t> MovieOf(const SwfWriter& tags, int width, int height) {
    SwfHeader header;
    header.stage = {0, width * 20, 0, height * 20};
    return tags.Finish(header);
}

std::vector<Fixture> Fixtures() {
    std::vector<Fixture> all;
    const auto both = [&](const std::string& name, const std::vector<uint8_t>& swf, int width,
                          int height) {
        all.push_back({name + "-high", swf, width, height, Quality::High});
        all.push_back({name + "-low", swf, width, height, Quality::Low});
    };
    {
        // Drawn a little larger than the stage and off the whole pixel.
        SwfWriter tags;
        tags.SetBackgroundColor({255, 255, 255, 255});
        tags.DefineShape(1, Cells(9, 7, 160), 3);
        tags.PlaceObject2(Place(1, 1, {1.13, 0, 0, 1.13, -37, 21}));
        tags.ShowFrame();
        both("cells", MovieOf(tags, 80, 60), 104, 78);
    }
    {
        SwfWriter tags;
        tags.DefineShape(1, Overlaps(false), 3);
        tags.DefineShape(2, Overlaps(true), 4);
        tags.PlaceObject2(Place(1, 1, {0.7, 0.7, -0.7, 0.7, 1300, -200}));
        tags.PlaceObject2(Place(2, 2, Translation(1900, 330)));
        tags.ShowFrame();
        both("overlaps", MovieOf(tags, 200, 100), 200, 100);
    }
    {
        SwfWriter tags;
        tags.SetBackgroundColor({200, 230, 200, 255});
        tags.DefineShape(1, Layers(), 3);
        PlaceObject faded = Place(1, 1, Translation(30, 10));
        ColorTransform half;
        half.mul[0] = 0.5;
        half.add[2] = 60;
        half.mul[3] = 0.8;
        faded.colorTransform = half;
        tags.PlaceObject2(faded);
        tags.ShowFrame();
        both("layers", MovieOf(tags, 100, 90), 100, 90);
    }
    {
        // A round mask over cells and a gradient; the object above its range is not masked.
        SwfWriter tags;
        ShapeBuilder mask;
        mask.Fill1(mask.AddFill(SolidFill({0, 0, 0, 255})));
        Blob(mask, 900, 800, 560, 8);
        ShapeBuilder top;
        top.Fill1(top.AddFill(SolidFill({0, 0, 0, 90})));
        top.Rectangle(100, 1300, 1500, 200);
        tags.DefineShape(1, Cells(6, 5, 300), 3);
        tags.DefineShape(2, mask, 3);
        tags.DefineShape(3, Layers(), 3);
        tags.DefineShape(4, top, 3);
        PlaceObject clip = Place(1, 2, {0.9, -0.3, 0.3, 0.9, 200, 300});
        clip.clipDepth = 3;
        tags.PlaceObject2(clip);
        tags.PlaceObject2(Place(2, 1));
        tags.PlaceObject2(Place(3, 3, Translation(300, 200)));
        tags.PlaceObject2(Place(4, 4));
        tags.ShowFrame();
        both("masked", MovieOf(tags, 90, 80), 90, 80);
    }
    return all;
}

Image Draw(const Fixture& f) {
    ParsedMovie parsed = ParseMovie(f.swf);
    EXPECT_TRUE(parsed.result.ok) << f.name;
    MoviePlayer player;
    player.Load(parsed.movie);
    Image image(f.width, f.height);
    player.Render(image, {f.quality});
    return image;
}

std::string PinnedPath(const std::string& name) {
    return std::string(VARNEX_PINNED_DIR) + "/" + name + ".rgba.z";
}

std::vector<uint8_t> ReadPinned(const std::string& name, size_t bytes) {
    std::ifstream in(PinnedPath(name), std::ios::binary);
    const std::vector<uint8_t> packed{std::istreambuf_iterator<char>(in), {}};
    return InflateBounded(packed, bytes).bytes;
}

void WritePinned(const std::string& name, const Image& image) {
    uLongf size = compressBound(image.rgba.size());
    std::vector<uint8_t> packed(size);
    ASSERT_EQ(compress2(packed.data(), &size, image.rgba.data(), image.rgba.size(), 9), Z_OK);
    std::ofstream out(PinnedPath(name), std::ios::binary);
    out.write(reinterpret_cast<const char*>(packed.data()), static_cast<std::streamsize>(size));
}

TEST(RenderPinned, PicturesEqualThePinnedOnesPixelForPixel) {
    const bool repin = std::getenv("VARNEX_REPIN") != nullptr;
    for (const Fixture& f : Fixtures()) {
        const Image image = Draw(f);
        if (repin) {
            WritePinned(f.name, image);
            continue;
        }
        const std::vector<uint8_t> pinned = ReadPinned(f.name, image.rgba.size());
        ASSERT_EQ(pinned.size(), image.rgba.size()) << f.name << ": no pinned picture";
        int differ = 0, first = -1, worst = 0;
        for (size_t i = 0; i < pinned.size(); ++i) {
            const int d = std::abs(pinned[i] - image.rgba[i]);
            if (d == 0) continue;
            if (first < 0) first = static_cast<int>(i / 4);
            ++differ;
            worst = std::max(worst, d);
        }
        EXPECT_EQ(differ, 0) << f.name << ": first at (" << first % f.width << ","
                             << first / std::max(1, f.width) << "), worst by " << worst;
    }
    if (repin) GTEST_SKIP() << "pictures pinned again in " << VARNEX_PINNED_DIR;
}

// The same pictures drawn in bands, by threads at once and by rows cut anywhere (through
// edges, curves, masks and gradients, one row alone, an empty band), frame after frame so that
// kept coverage takes over: every band comes out as that part of the whole picture. Also the
// cells upside down, whose runs of edges a band passes over lie the other way round.
TEST(RenderPinned, BandsMeetWithoutASeam) {
    std::vector<Fixture> fixtures = Fixtures();
    {
        SwfWriter tags;
        tags.DefineShape(1, Cells(9, 7, 160), 3);
        tags.PlaceObject2(Place(1, 1, {1.13, 0, 0, -1.13, -37, 1290}));
        tags.ShowFrame();
        fixtures.push_back({"cells-flipped", MovieOf(tags, 80, 60), 104, 78, Quality::High});
    }
    BandRenderer threads(3);
    for (const Fixture& f : fixtures) {
        SCOPED_TRACE(f.name);
        ParsedMovie parsed = ParseMovie(f.swf);
        ASSERT_TRUE(parsed.result.ok);
        MoviePlayer player;
        player.Load(parsed.movie);
        Image whole(f.width, f.height);
        player.Render(whole, {f.quality});
        const int cuts[] = {0, f.height / 3, f.height / 3, f.height / 3 + 1, f.height * 5 / 7,
                            f.height};
        for (int frame = 0; frame < 4; ++frame) {
            Image banded(f.width, f.height);
            player.Render(banded, {f.quality}, threads);
            ASSERT_EQ(banded.rgba, whole.rgba) << "threads, frame " << frame;
            Image rows(f.width, f.height);
            for (size_t i = 0; i + 1 < std::size(cuts); ++i) {
                RenderFrameRows(*parsed.movie, player.Root(), rows, {f.quality}, cuts[i],
                                cuts[i + 1]);
            }
            ASSERT_EQ(rows.rgba, whole.rgba) << "rows, frame " << frame;
        }
    }
}

}  // namespace
}  // namespace movie
