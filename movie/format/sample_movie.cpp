/*
 * Builds a small looping animation in memory and returns it as the bytes of a compressed movie
 * file. Helper functions draw the shapes and a nested sprite, SampleMovie defines them under fixed
 * ids, and a loop then writes each frame's placements. Objects are placed once and afterwards
 * moved at the same depth, so the first frame differs from the rest. Motion depends only on the
 * frame number, which makes the result repeatable.
 */
#include "movie/format/sample_movie.h"

#include <cmath>
#include <numbers>

#include "movie/format/swf_writer.h"

namespace movie {

namespace {

// Coordinates are in twips, twenty to a pixel, so the stage measures 12800 by 9600.
constexpr int kTwips = 20;
constexpr int kWidth = 640 * kTwips;
constexpr int kHeight = 480 * kTwips;
// At the header's 24 frames per second this is a loop of two seconds.
constexpr int kFrames = 48;

constexpr uint16_t kSkyId = 1;
constexpr uint16_t kStarId = 2;
constexpr uint16_t kBallId = 3;
constexpr uint16_t kSpinnerId = 4;
constexpr uint16_t kBarId = 5;

// A gradient that covers the stage from top to bottom: the gradient square is 32768 twips wide,
// so it is scaled to the stage height and turned a quarter.
ShapeBuilder Sky() {
    ShapeBuilder sky;
    const double scale = kHeight / 32768.0;
    // The gradient square is centred on the origin, hence the shift to the middle of the stage.
    // Its left edge, x = -16384, lands at y = -4800 + 4800 = 0, so the first stop colours the top.
    const Matrix vertical{0, scale, -scale, 0, kWidth / 2.0, kHeight / 2.0};
    sky.Fill1(sky.AddFill(GradientFill(FillKind::LinearGradient, vertical,
                                       {{0, {12, 20, 64, 255}}, {255, {70, 30, 110, 255}}})));
    sky.Rectangle(0, 0, kWidth, kHeight);
    return sky;
}

// A five-pointed star around its own origin, radial gradient inside, a light outline.
ShapeBuilder Star() {
    ShapeBuilder star;
    // A radial gradient reaches 16384 units from its centre; this brings its rim to the star's
    // outer radius of 2400.
    const double scale = 2400 / 16384.0;
    star.Fill1(star.AddFill(GradientFill(FillKind::RadialGradient, {scale, 0, 0, scale, 0, 0},
                                         {{0, {255, 250, 200, 255}}, {255, {250, 160, 20, 255}}})));
    star.Line(star.AddLine(SolidLine(60, {255, 255, 255, 255})));
    constexpr int kPoints = 10;
    // Ten corners, 36 degrees apart, alternate between the outer and inner radius. The eleventh
    // point repeats the first one, (0, -2400), to close the outline.
    for (int i = 0; i <= kPoints; ++i) {
        const double radius = (i % 2 == 0) ? 2400 : 1000;
        const double angle = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
        const auto x = static_cast<int32_t>(std::lround(radius * std::cos(angle)));
        const auto y = static_cast<int32_t>(std::lround(radius * std::sin(angle)));
        if (i == 0) {
            star.MoveTo(x, y);
        } else {
            star.LineTo(x, y);
        }
    }
    return star;
}

// A circle of quadratic curves around its own origin.
ShapeBuilder Ball() {
    ShapeBuilder ball;
    ball.Fill1(ball.AddFill(SolidFill({60, 200, 255, 220})));
    constexpr double kRadius = 900;
    constexpr int kArcs = 8;
    // The tangents at the two ends of a 45-degree arc meet at radius / cos(22.5 degrees), about
    // 974 here. With the control point there, neighbouring arcs join without a corner.
    const double control = kRadius / std::cos(std::numbers::pi / kArcs);
    ball.MoveTo(static_cast<int32_t>(kRadius), 0);
    for (int i = 1; i <= kArcs; ++i) {
        const double mid = (i - 0.5) * 2 * std::numbers::pi / kArcs;
        const double end = i * 2 * std::numbers::pi / kArcs;
        ball.CurveTo(static_cast<int32_t>(std::lround(control * std::cos(mid))),
                     static_cast<int32_t>(std::lround(control * std::sin(mid))),
                     static_cast<int32_t>(std::lround(kRadius * std::cos(end))),
                     static_cast<int32_t>(std::lround(kRadius * std::sin(end))));
    }
    return ball;
}

ShapeBuilder Bar() {
    ShapeBuilder bar;
    bar.Fill1(bar.AddFill(SolidFill({255, 255, 255, 90})));
    bar.Rectangle(0, -200, kWidth, 400);
    return bar;
}

Matrix Rotation(double angle, double scale, double tx, double ty) {
    return {scale * std::cos(angle),
            scale * std::sin(angle),
            -scale * std::sin(angle),
            scale * std::cos(angle),
            tx,
            ty};
}

// The star spins inside its own sprite, so the sample exercises sprite timelines too.
SwfWriter Spinner() {
    SwfWriter spinner;
    constexpr int kSpinFrames = 24;
    for (int f = 0; f < kSpinFrames; ++f) {
        // The sprite turns only a fifth of a circle, 3 degrees a frame. A five-pointed star looks
        // the same after 72 degrees, so the step from the last frame, at 69, back to the first is
        // not visible.
        PlaceObject place =
            Place(1, kStarId, Rotation(f * 2 * std::numbers::pi / 5 / kSpinFrames, 1, 0, 0));
        // Later frames move what already stands at the depth, so they carry no character id.
        if (f > 0) {
            place.move = true;
            place.characterId.reset();
        }
        spinner.PlaceObject2(place);
        spinner.ShowFrame();
    }
    return spinner;
}

}  // namespace

std::vector<uint8_t> SampleMovie() {
    SwfWriter movie;
    movie.SetBackgroundColor({0, 0, 0, 255});
    movie.DefineShape(kSkyId, Sky(), 3);
    movie.DefineShape(kStarId, Star(), 3);
    movie.DefineShape(kBallId, Ball(), 3);
    movie.DefineShape(kBarId, Bar(), 3);
    // The sprite places the star, so the star is defined before it.
    movie.DefineSprite(kSpinnerId, Spinner());

    for (int f = 0; f < kFrames; ++f) {
        const double t = static_cast<double>(f) / kFrames;
        // The absolute value gives two bounces per loop: 0 at frames 0 and 24, 1 at frames 12 and
        // 36. The ball's height thus runs between 8160 and 2400 twips from the top.
        const double bounce = std::abs(std::sin(t * 2 * std::numbers::pi));
        const bool first = f == 0;

        auto placeOrMove = [&](uint16_t depth, uint16_t id, const Matrix& matrix) {
            PlaceObject place = Place(depth, id, matrix);
            if (!first) {
                place.move = true;
                place.characterId.reset();
            }
            return place;
        };
        // The sky never changes, and a placed object stays on the display list, so one placement
        // lasts the whole loop.
        if (first) movie.PlaceObject2(Place(1, kSkyId));

        PlaceObject bar = placeOrMove(2, kBarId, Translation(0, kHeight * (0.15 + 0.7 * t)));
        movie.PlaceObject2(bar);

        PlaceObject ball = placeOrMove(
            3, kBallId, Translation(kWidth * (0.1 + 0.8 * t), kHeight * (0.85 - 0.6 * bounce)));
        // The first multiplier rises from 0.5 while the third falls from 1; at frame 24 both are
        // 0.75.
        ColorTransform tint;
        tint.mul[0] = 0.5 + 0.5 * t;
        tint.mul[2] = 1.0 - 0.5 * t;
        ball.colorTransform = tint;
        movie.PlaceObject2(ball);

        // Two pulses per loop, between 0.75 and 1.25: the sprite is largest at frame 6 and
        // smallest at frame 18.
        const double pulse = 1.0 + 0.25 * std::sin(t * 4 * std::numbers::pi);
        movie.PlaceObject2(
            placeOrMove(4, kSpinnerId, Rotation(0, pulse, kWidth / 2.0, kHeight / 2.0)));
        movie.ShowFrame();
    }

    SwfHeader header;
    header.version = 8;
    header.compression = Compression::Zlib;
    // Both horizontal bounds come first, then both vertical ones.
    header.stage = {0, kWidth, 0, kHeight};
    header.frameRate = 24;
    return movie.Finish(header);
}

}  // namespace movie
