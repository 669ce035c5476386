/*
 * Paints a synthetic photograph into a pixel buffer, stores it once as a bitmap character and
 * shows it through two stage-sized shapes, one smoothed and one not. Each frame places three
 * copies of the picture and a mask, working out positions and fades anew. The bitmap is defined
 * before the shapes whose fills name it, and those before frame 0 places them. Shapes and
 * placements are measured in twips, twenty to a pixel.
 */
#include "photo_art.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "movie/format/swf_writer.h"

namespace bench {

namespace {

using movie::ColorTransform;
using movie::FillKind;
using movie::Matrix;

constexpr int32_t kStage = 400 * 20;
constexpr uint16_t kPhotoId = 1, kSmoothId = 2, kSharpId = 3, kMaskId = 4;
constexpr double kPi = 3.14159265358979323846;

// The picture's pixels as a lossless bitmap of 32-bit pixels holds them (a byte left free, then
// red, green, blue): light falling across the frame, soft discs of colour and fine grain, so that
// neighbouring pixels differ as in a photograph.
std::vector<uint8_t> PhotoPixels(int width, int height) {
    std::mt19937 random(639480);
    std::uniform_int_distribution<int> grain(-9, 9);
    struct Disc {
        double x, y, r, red, green, blue;
    };
    std::vector<Disc> discs;
    std::uniform_real_distribution<double> unit(0, 1);
    for (int i = 0; i < 24; ++i) {
        discs.push_back({unit(random) * width, unit(random) * height, 20 + 90 * unit(random),
                         255 * unit(random), 255 * unit(random), 255 * unit(random)});
    }
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The light is a slanting sine wave between 0 and 1, about 571 pixels from crest to
            // crest along a row. Red and green rise with it while blue falls, from (60, 90, 140)
            // to (210, 190, 80).
            const double light = 0.5 + 0.5 * std::sin(x * 0.011 + y * 0.007);
            double rgb[3] = {60 + 150 * light, 90 + 100 * light, 140 - 60 * light};
            for (const Disc& d : discs) {
                const double dist = std::hypot(x - d.x, y - d.y);
                if (dist >= d.r) continue;
                // k falls from 1 at the centre to 0 at the rim, and w eases it at both ends so
                // that the disc has no hard edge: halfway out k is 0.5 and w is 0.25 * 2 = 0.5.
                // Later discs blend over earlier ones.
                const double k = 1 - dist / d.r;
                const double w = k * k * (3 - 2 * k);
                rgb[0] += (d.red - rgb[0]) * w;
                rgb[1] += (d.green - rgb[1]) * w;
                rgb[2] += (d.blue - rgb[2]) * w;
            }
            uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
            p[0] = 255;
            for (int c = 0; c < 3; ++c) {
                // Grain can push a channel past a byte's range, such as 250 + 9 = 259, and
                // converting that unclamped would be undefined.
                p[1 + c] = static_cast<uint8_t>(std::clamp(rgb[c] + grain(random), 0.0, 255.0));
            }
        }
    }
    return pixels;
}

// The stage covered by the picture, smoothed or not.
movie::ShapeBuilder StageOfPhoto(FillKind kind, int width, int height) {
    movie::ShapeBuilder shape;
    // Maps bitmap pixels to twips: at 639 x 480 one pixel covers about 12.5 by 16.7, so the whole
    // picture is squeezed into the square stage. Both sizes must be above zero.
    const Matrix fit{static_cast<double>(kStage) / width,  0, 0,
                     static_cast<double>(kStage) / height, 0, 0};
    const uint32_t fill = shape.AddFill(movie::BitmapFill(kind, kPhotoId, fit));
    shape.Fill1(fill).Rectangle(0, 0, kStage, kStage);
    return shape;
}

// A rounded window, a little more than half the stage across.
movie::ShapeBuilder MaskShape() {
    movie::ShapeBuilder shape;
    const uint32_t fill = shape.AddFill(movie::SolidFill({0, 0, 0, 255}));
    constexpr int kCorners = 24;
    const auto at = [](double angle, double radius) {
        return std::pair<int32_t, int32_t>{
            static_cast<int32_t>(std::lround(radius * std::cos(angle))),
            static_cast<int32_t>(std::lround(radius * std::sin(angle)))};
    };
    shape.Fill0(0).Fill1(fill);
    const auto [x0, y0] = at(0, kStage * 0.3);
    shape.MoveTo(x0, y0);
    for (int i = 1; i <= kCorners; ++i) {
        const double a0 = 2 * kPi * (i - 0.5) / kCorners, a1 = 2 * kPi * i / kCorners;
        // The control radius of 2560 exceeds the corners' 2400, so each of the 24 curves bulges
        // about 70 twips beyond them. The last ends at a full turn, which rounds to the starting
        // point and closes the outline.
        const auto [cx, cy] = at(a0, kStage * 0.32);
        const auto [x, y] = at(a1, kStage * 0.3);
        shape.CurveTo(cx, cy, x, y);
    }
    return shape;
}

ColorTransform Fade(double alpha, double red, double green, double blue, double add) {
    ColorTransform c;
    // Alpha comes first in the parameters but last in the arrays. The added tint goes fully to
    // red, half to green and not to blue, so 24 gives 24, 12 and 0.
    c.mul[0] = red, c.mul[1] = green, c.mul[2] = blue, c.mul[3] = alpha;
    c.add[0] = add, c.add[1] = add / 2, c.add[2] = 0, c.add[3] = 0;
    return c;
}

}  // namespace

std::vector<uint8_t> PhotoArtMovie(const PhotoArtSize& size) {
    movie::SwfWriter tags;
    tags.SetBackgroundColor({20, 20, 30, 255});
    const std::vector<uint8_t> pixels = PhotoPixels(size.photoWidth, size.photoHeight);
    tags.DefineBitsLossless(kPhotoId, 5, static_cast<uint16_t>(size.photoWidth),
                            static_cast<uint16_t>(size.photoHeight), pixels, false);
    tags.DefineShape(kSmoothId,
                     StageOfPhoto(FillKind::ClippedBitmap, size.photoWidth, size.photoHeight));
    tags.DefineShape(kSharpId, StageOfPhoto(FillKind::NonSmoothedClippedBitmap, size.photoWidth,
                                            size.photoHeight));
    tags.DefineShape(kMaskId, MaskShape());
    for (int f = 0; f < size.frames; ++f) {
        const double t = static_cast<double>(f) / size.frames;
        const double wave = 0.5 + 0.5 * std::sin(2 * kPi * t);
        const auto place = [&](uint16_t depth, uint16_t id, const Matrix& m,
                               std::optional<ColorTransform> colors, std::optional<uint16_t> clip) {
            movie::PlaceObject p;
            p.depth = depth;
            p.move = f > 0;
            if (f == 0) p.characterId = id;
            p.matrix = m;
            p.colorTransform = colors;
            if (f == 0) p.clipDepth = clip;
            tags.PlaceObject2(p);
        };
        // The photograph fading in and out behind everything.
        place(1, kSmoothId, {}, Fade(0.35 + 0.6 * wave, 1, 1, 1, 0), std::nullopt);
        // The window drifting across it, and in it the picture twice more.
        const double mx = kStage * (0.45 + 0.1 * std::cos(2 * kPi * t));
        const double my = kStage * (0.5 + 0.08 * std::sin(2 * kPi * t));
        // Clip depth 4 makes this a mask for depths 3 and 4; depth 1 lies below it and stays
        // whole. A further layer inside the window needs a higher value.
        place(2, kMaskId, {1, 0, 0, 1, mx, my}, std::nullopt, uint16_t{4});
        place(3, kSharpId, {1.0 + 0.05 * t, 0, 0, 1.0 + 0.05 * t, -150.0 * t, -90.0 * t},
              Fade(0.4 + 0.4 * (1 - wave), 0.9, 1.0, 0.8, 24 * wave), std::nullopt);
        // The offset in the placement below keeps the enlarged picture centred, the small skew
        // aside: at zoom 1.25 it is 10000 twips wide and starts at -1000, overhanging the stage
        // equally on both sides.
        const double zoom = 1.25 + 0.1 * t;
        place(4, kSmoothId,
              {zoom, 0.02, -0.02, zoom, -kStage * (zoom - 1) / 2, -kStage * (zoom - 1) / 2},
              Fade(0.3 + 0.5 * wave, 1.0, 0.85, 0.9, -10 * wave), std::nullopt);
        tags.ShowFrame();
    }
    movie::SwfHeader header;
    header.compression = movie::Compression::Zlib;
    header.stage = {0, kStage, 0, kStage};
    return tags.Finish(header);
}

}  // namespace bench
