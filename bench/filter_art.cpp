/*
 * Builds four vector shapes once each and writes them into a compressed movie whose frames only
 * shift and scale them under filters. The shape functions return builders with coordinates in
 * twips, twenty to a pixel; FilterArtMovie defines those as characters, encodes the filter lists
 * and then places everything frame by frame. Definitions precede the placements that name them.
 * The random generators start from fixed seeds, so repeated calls in one build give the same art.
 */
#include "filter_art.h"

#include <cmath>
#include <random>

#include "movie/filter/filters.h"
#include "movie/format/swf_writer.h"

namespace bench {

namespace {

using movie::Matrix;
using movie::Rgba;

constexpr int32_t kStageWidth = 550 * 20, kStageHeight = 400 * 20;
constexpr uint16_t kBackdropId = 1, kPanelId = 2, kTitleId = 3, kButtonId = 4;
constexpr double kPi = 3.14159265358979323846;

// An irregular closed blob of curves around (cx, cy).
void AddBlob(movie::ShapeBuilder& shape, uint32_t fill, double cx, double cy, double rx, double ry,
             int corners, std::mt19937& random) {
    std::uniform_real_distribution<double> pull(0.8, 1.0);
    const auto at = [&](double angle, double k) {
        return std::pair<int32_t, int32_t>{
            static_cast<int32_t>(std::lround(cx + rx * k * std::cos(angle))),
            static_cast<int32_t>(std::lround(cy + ry * k * std::sin(angle)))};
    };
    const auto [x0, y0] = at(0, 1);
    shape.Fill0(0).Fill1(fill).MoveTo(x0, y0);
    for (int i = 1; i <= corners; ++i) {
        // The control point lies halfway in angle between two corners: with 10 corners, the curve
        // ending at 36 degrees is pulled towards 18. Its factor runs from 0.88 to 1.1, so it may
        // lie outside the ellipse. The last curve ends on the stored start point, which closes the
        // outline exactly.
        const auto [qx, qy] = at(2 * kPi * (i - 0.5) / corners, 1.1 * pull(random));
        const auto [x, y] =
            i == corners ? std::pair{x0, y0} : at(2 * kPi * i / corners, pull(random));
        shape.CurveTo(qx, qy, x, y);
    }
}

// A rectangle with rounded corners of radius r.
void AddRoundedBox(movie::ShapeBuilder& shape, uint32_t fill, int32_t x, int32_t y, int32_t w,
                   int32_t h, int32_t r) {
    // Runs clockwise on the stage, where y grows downwards, which puts the inside on the fill1
    // side. Each corner is one curve with its control point at the square corner. Keep r within
    // half of w and h, or the straight sides run backwards.
    shape.Fill0(0).Fill1(fill).MoveTo(x + r, y);
    shape.LineTo(x + w - r, y).CurveTo(x + w, y, x + w, y + r);
    shape.LineTo(x + w, y + h - r).CurveTo(x + w, y + h, x + w - r, y + h);
    shape.LineTo(x + r, y + h).CurveTo(x, y + h, x, y + h - r);
    shape.LineTo(x, y + r).CurveTo(x, y, x + r, y);
}

movie::ShapeBuilder Backdrop() {
    std::mt19937 random(550400);
    std::uniform_real_distribution<double> unit(0, 1);
    movie::ShapeBuilder shape;
    const uint32_t ground = shape.AddFill(movie::SolidFill({30, 40, 90, 255}));
    // The ground reaches 400 twips past the stage. The backdrop sways by at most 200, so at least
    // 10 pixels stay outside for the blurred edge.
    shape.Fill1(ground).Rectangle(-400, -400, kStageWidth + 800, kStageHeight + 800);
    for (int i = 0; i < 30; ++i) {
        const Rgba c{static_cast<uint8_t>(80 + 170 * unit(random)),
                     static_cast<uint8_t>(60 + 120 * unit(random)),
                     static_cast<uint8_t>(120 + 130 * unit(random)), 255};
        AddBlob(shape, shape.AddFill(movie::SolidFill(c)), unit(random) * kStageWidth,
                unit(random) * kStageHeight, 600 + 1400 * unit(random), 600 + 1200 * unit(random),
                10, random);
    }
    return shape;
}

movie::ShapeBuilder Panel() {
    movie::ShapeBuilder shape;
    // A gradient spans a square 32768 units wide centred on the origin, so 0.25 stretches the ramp
    // over 8192 twips, just more than the panel's 8000.
    const Matrix ramp{0.25, 0, 0, 0.25, 0, 0};
    const uint32_t fill = shape.AddFill(
        movie::GradientFill(movie::FillKind::LinearGradient, ramp,
                            {{0, {240, 230, 210, 255}}, {255, {200, 180, 150, 255}}}));
    AddRoundedBox(shape, fill, -4000, -2800, 8000, 5600, 600);
    return shape;
}

// Heavy letters of a sort: thick bars and rings across 360 stage pixels.
movie::ShapeBuilder Title() {
    std::mt19937 random(7);
    movie::ShapeBuilder shape;
    const uint32_t fill = shape.AddFill(movie::SolidFill({250, 200, 40, 255}));
    for (int letter = 0; letter < 6; ++letter) {
        const int32_t x = -3600 + letter * 1240;
        if (letter % 2 == 0) {
            AddRoundedBox(shape, fill, x, -900, 400, 1800, 120);
            AddRoundedBox(shape, fill, x, -900, 1000, 400, 120);
            AddRoundedBox(shape, fill, x, 500, 1000, 400, 120);
        } else {
            AddBlob(shape, fill, x + 500, 0, 520, 900, 12, random);
        }
    }
    return shape;
}

movie::ShapeBuilder Button() {
    movie::ShapeBuilder shape;
    const uint32_t fill = shape.AddFill(movie::SolidFill({90, 160, 70, 255}));
    AddRoundedBox(shape, fill, -1400, -400, 2800, 800, 300);
    return shape;
}

movie::ShadowFilter DropShadow(double blur, double distance, uint8_t passes) {
    movie::ShadowFilter f;
    f.kind = movie::ShadowFilter::Kind::DropShadow;
    f.color = {0, 0, 0, 160};
    f.blurX = f.blurY = blur;
    f.distance = distance;
    f.angle = kPi / 4;
    f.strength = 1;
    f.passes = passes;
    return f;
}

}  // namespace

std::vector<uint8_t> FilterArtMovie(const FilterArtSize& size) {
    movie::SwfWriter tags;
    tags.SetBackgroundColor({0, 0, 0, 255});
    tags.DefineShape(kBackdropId, Backdrop());
    tags.DefineShape(kPanelId, Panel());
    tags.DefineShape(kTitleId, Title());
    tags.DefineShape(kButtonId, Button());

    movie::BlurFilter blur;
    blur.blurX = blur.blurY = 8;
    blur.passes = 2;
    movie::ShadowFilter glow;
    glow.kind = movie::ShadowFilter::Kind::Glow;
    glow.color = {255, 240, 120, 255};
    glow.blurX = glow.blurY = 12;
    glow.strength = 2;
    glow.passes = 1;
    const auto backdropFilters = movie::WriteFilters({blur});
    const auto panelFilters = movie::WriteFilters({DropShadow(10, 8, 2)});
    // Filters apply in list order, so the shadow is cast by the title together with its glow.
    const auto titleFilters = movie::WriteFilters({glow, DropShadow(4, 4, 1)});
    const auto buttonFilters = movie::WriteFilters({DropShadow(5, 4, 1)});

    for (int f = 0; f < size.frames; ++f) {
        // t stops short of 1: with 48 frames the last is 47/48, so looping back to frame 0
        // continues the sway without showing one step twice. With no frames the division never
        // runs.
        const double t = static_cast<double>(f) / size.frames;
        const double sway = std::sin(2 * kPi * t);
        const auto place = [&](uint16_t depth, uint16_t id, const Matrix& m,
                               const std::vector<uint8_t>& filters) {
            movie::PlaceObject p;
            p.depth = depth;
            // Frame 0 creates the object at this depth with its character and filters; later
            // frames set move and leave both out, so the object keeps them and only its matrix
            // changes.
            p.move = f > 0;
            if (f == 0) p.characterId = id;
            p.matrix = m;
            if (f == 0) p.filterData = filters;
            tags.PlaceObject3(p);
        };
        place(1, kBackdropId, {1, 0, 0, 1, 200 * sway, 100 * sway}, backdropFilters);
        place(2, kPanelId, {1, 0, 0, 1, kStageWidth / 2.0 + 60 * sway, kStageHeight / 2.0 + 400},
              panelFilters);
        const double pulse = 1 + 0.04 * sway;
        place(3, kTitleId, {pulse, 0, 0, pulse, kStageWidth / 2.0, 1500 + 40 * sway}, titleFilters);
        for (int b = 0; b < 3; ++b) {
            // The buttons share one character but need a depth each, 4 to 6. They sit 1100 twips
            // apart and are 800 high, which leaves 300 between them.
            place(static_cast<uint16_t>(4 + b), kButtonId,
                  {1, 0, 0, 1, kStageWidth / 2.0 + 30 * sway, 3800 + b * 1100.0}, buttonFilters);
        }
        tags.ShowFrame();
    }
    movie::SwfHeader header;
    header.compression = movie::Compression::Zlib;
    // Filters and PlaceObject3 need version 8. The stage is left at the header's default, so
    // kStageWidth and kStageHeight have to agree with it.
    header.version = 8;
    return tags.Finish(header);
}

}  // namespace bench
