// A shape drawn in layers (style groups, each painted over those before it) against the same
// layers drawn one after another as shapes of their own: the same pixels, to the bit, whatever
// covers what, at any zoom and offset, over any picture.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "movie/render/render_shape.h"
#include "render_fixtures.h"

namespace movie {
namespace {

using render_fixtures::Tw;

constexpr double kPi = 3.14159265358979323846;

// The flags also decide how many random numbers are drawn, so the same seed gives different
// geometry under different flags, not the same shape with features removed.
struct Art {
    bool translucent = true;  // some fills see-through
    bool gradients = true;    // some fills gradients, some of whose stops are see-through
    bool strokes = true;      // one layer outlined, its stroke between its fills and the next
    bool shared = true;       // blobs of a layer that share a border, one edge for both
    int layers = 14;
};

// The centre and size are in twips. Of six equally likely kinds, 0 is a gradient, 1 a see-through
// colour when the art allows it, and 2 to 5 opaque colours. With gradients off, kind 0 falls
// through to an opaque colour.
FillStyle RandomFill(const Art& art, std::mt19937& random, double cx, double cy, double size) {
    std::uniform_int_distribution<int> channel(0, 255);
    // See-through alphas run from 30 to 229, so such a fill is neither clear nor opaque. The
    // braces make the four draws happen left to right, which keeps a seed's colours repeatable.
    const auto color = [&](bool seeThrough) {
        return Rgba{static_cast<uint8_t>(channel(random)), static_cast<uint8_t>(channel(random)),
                    static_cast<uint8_t>(channel(random)),
                    static_cast<uint8_t>(seeThrough ? 30 + random() % 200 : 255)};
    };
    const int kind = static_cast<int>(random() % 6);
    FillStyle f;
    if (art.gradients && kind == 0) {
        f.kind = random() % 2 ? FillKind::LinearGradient : FillKind::RadialGradient;
        // A SWF gradient square is 32768 units on a side, so this scale makes it `size` twips
        // wide, centred on (cx, cy).
        f.matrix = {size / 32768, 0, 0, size / 32768, cx, cy};
        f.gradient.stops = {{0, color(false)}, {255, color(art.translucent && random() % 2)}};
        return f;
    }
    f.color = color(art.translucent && kind == 1);
    return f;
}

// Layers of blobs in boxes of all sizes over a 90 x 70 pixel area, some reaching past it; the
// first blob of each layer a ground that fills most of its box.
Shape LayeredShape(const Art& art, uint32_t seed) {
    // All randomness comes from this one generator, so adding, removing or reordering a draw
    // changes everything generated after it.
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    Shape s;
    for (int layer = 0; layer < art.layers; ++layer) {
        const double w = 8 + 80 * unit(random) * unit(random), h = 6 + 60 * unit(random);
        // The box is placed by its centre, which falls between -10 and 90 across and between -8
        // and 72 down. That is how some boxes come to hang over the picture's edges.
        const double left = -10 + 100 * unit(random) - w / 2, top = -8 + 80 * unit(random) - h / 2;
        const int blobs = 1 + static_cast<int>(random() % 4);
        for (int b = 0; b < blobs; ++b) {
            // The scale is a blob's half-extent as a share of the box: 0.5 reaches from side to
            // side, while later blobs get 0.1 to 0.3 and a centre in the middle 60 percent.
            const double scale = b == 0 ? 0.5 : 0.1 + 0.2 * unit(random);
            const double cx = left + w * (b == 0 ? 0.5 : 0.2 + 0.6 * unit(random));
            const double cy = top + h * (b == 0 ? 0.5 : 0.2 + 0.6 * unit(random));
            s.fills.push_back(RandomFill(art, random, Tw(cx), Tw(cy), Tw(w * scale)));
            // Style numbers count from 1, with 0 meaning no style, so the size after the push is
            // the new fill's number.
            const uint32_t fill = static_cast<uint32_t>(s.fills.size());
            const int corners = 5 + static_cast<int>(random() % 8);
            std::vector<Edge> ring;
            for (int k = 0; k < corners; ++k) {
                const double a0 = 2 * kPi * k / corners, a1 = 2 * kPi * (k + 1) / corners;
                // Corners sit at 0.7 to 1.0 of the extent, while the control points of curved
                // edges lie at 1.1, so those edges bulge outwards.
                const double r0 = 0.7 + 0.3 * unit(random);
                Edge e;
                e.x0 = Tw(cx + w * scale * r0 * std::cos(a0));
                e.y0 = Tw(cy + h * scale * r0 * std::sin(a0));
                e.fill1 = fill;
                if (k % 3 == 1) {
                    e.curved = true;
                    const double am = (a0 + a1) / 2;
                    e.cx = Tw(cx + w * scale * 1.1 * std::cos(am));
                    e.cy = Tw(cy + h * scale * 1.1 * std::sin(am));
                }
                ring.push_back(e);
            }
            // An edge's end is the next corner, whose radius is not drawn until the next step, so
            // ends are filled in afterwards. Copying the stored starts closes the ring exactly,
            // and the modulo joins the last edge to the first.
            for (size_t k = 0; k < ring.size(); ++k) {
                ring[k].x1 = ring[(k + 1) % ring.size()].x0;
                ring[k].y1 = ring[(k + 1) % ring.size()].y0;
            }
            s.edges.insert(s.edges.end(), ring.begin(), ring.end());
        }
        if (art.shared) {
            // Two halves of a bar parted by one edge carrying both fills.
            s.fills.push_back(RandomFill(art, random, Tw(left), Tw(top), Tw(w)));
            s.fills.push_back(RandomFill(art, random, Tw(left), Tw(top), Tw(w)));
            // With 8 fills in the list after both pushes, the left half is number 7 and the right
            // half number 8.
            const uint32_t a = static_cast<uint32_t>(s.fills.size()) - 1, b = a + 1;
            const double x0 = left, x1 = left + w / 2, x2 = left + w, y0 = top, y1 = top + 3.3;
            const auto edge = [&](double ax, double ay, double bx, double by, uint32_t f0,
                                  uint32_t f1) {
                Edge e;
                e.x0 = Tw(ax), e.y0 = Tw(ay), e.x1 = Tw(bx), e.y1 = Tw(by);
                e.fill0 = f0, e.fill1 = f1;
                s.edges.push_back(e);
            };
            // The outline runs clockwise on screen with the bar's fills in fill1 and nothing in
            // fill0. The bottom is split at x1 + 0.4 so that its two parts meet the slanted
            // divider's lower end.
            edge(x0, y0, x1, y0, 0, a);
            edge(x1, y0, x2, y0, 0, b);
            edge(x2, y0, x2, y1, 0, b);
            edge(x2, y1, x1 + 0.4, y1, 0, b);
            edge(x1 + 0.4, y1, x0, y1, 0, a);
            edge(x0, y1, x0, y0, 0, a);
            // The divider runs downwards, which puts the left half on its fill1 side and the right
            // half on its fill0 side. Swapping the two numbers would contradict the outline.
            edge(x1, y0, x1 + 0.4, y1, b, a);
        }
        // Ends are running totals over the whole shape. A layer without strokes must repeat the
        // previous line end, which gives it an empty range; 0 would break the ranges of the layers
        // after it.
        uint32_t lineEnd = s.groups.empty() ? 0 : s.groups.back().lineEnd;
        if (art.strokes && layer == art.layers / 2) {
            LineStyle line;
            line.width = 60;
            line.color = {20, 20, 20, 200};
            s.lines.push_back(line);
            lineEnd = static_cast<uint32_t>(s.lines.size());
            // Two open strokes cross the box, each dropping one pixel from left to right and
            // carrying no fill on either side.
            for (const double y : {top + 2, top + h - 2}) {
                Edge e;
                e.x0 = Tw(left), e.y0 = Tw(y), e.x1 = Tw(left + w), e.y1 = Tw(y + 1);
                e.line = lineEnd;
                s.edges.push_back(e);
            }
        }
        s.groups.push_back({static_cast<uint32_t>(s.fills.size()), lineEnd});
    }
    return s;
}

// Group `g` of `shape` as a shape of its own, its styles numbered from 1.
Shape LayerAlone(const Shape& shape, size_t g) {
    // A group owns the styles after the previous group's end up to and including its own end. In
    // the zero-based lists that is the half-open range from the previous end to its own.
    const uint32_t fillsBefore = g == 0 ? 0 : shape.groups[g - 1].fillEnd;
    const uint32_t linesBefore = g == 0 ? 0 : shape.groups[g - 1].lineEnd;
    Shape s;
    s.fills.assign(shape.fills.begin() + fillsBefore,
                   shape.fills.begin() + shape.groups[g].fillEnd);
    s.lines.assign(shape.lines.begin() + linesBefore,
                   shape.lines.begin() + shape.groups[g].lineEnd);
    s.groups = {{static_cast<uint32_t>(s.fills.size()), static_cast<uint32_t>(s.lines.size())}};
    // With 5 fills before and an end of 8, style 6 becomes 1 and 8 becomes 3, while 5, 9 and 0 all
    // become 0.
    const auto own = [](uint32_t style, uint32_t before, uint32_t end) {
        return style > before && style <= end ? style - before : 0;
    };
    // Each edge is copied, so the source shape stays whole for the next group. Edges left with no
    // style belong to other layers and are dropped; the rest keep their order.
    for (Edge e : shape.edges) {
        e.fill0 = own(e.fill0, fillsBefore, shape.groups[g].fillEnd);
        e.fill1 = own(e.fill1, fillsBefore, shape.groups[g].fillEnd);
        e.line = own(e.line, linesBefore, shape.groups[g].lineEnd);
        if (e.fill0 || e.fill1 || e.line) s.edges.push_back(e);
    }
    return s;
}

// A picture to draw on: opaque, or see-through in places, or clear.
Image Backdrop(int width, int height, int kind) {
    Image image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = image.Pixel(x, y);
            // Kind 1 wraps at 256: at x = 95, y = 0 the sum 285 becomes alpha 29.
            const uint8_t a = kind == 0 ? 255 : kind == 1 ? static_cast<uint8_t>(x * 3 + y) : 0;
            // Colours are premultiplied, so no channel may exceed alpha. At x = 10, y = 0 of kind
            // 1, alpha is 30 and red is held to 30 instead of 50.
            p[0] = std::min<uint8_t>(a, static_cast<uint8_t>(x * 5));
            p[1] = std::min<uint8_t>(a, static_cast<uint8_t>(y * 7));
            p[2] = std::min<uint8_t>(a, static_cast<uint8_t>(x ^ y));
            p[3] = a;
        }
    }
    return image;
}

struct View {
    Matrix toDevice;  // twips to pixels
    const char* what;
};

// LayeredShape makes the art, LayerAlone splits it into single groups, and both versions are drawn
// onto copies of one backdrop and compared byte for byte. Four arts, three seeds, five views, two
// edge modes, three backdrops and whole or band make 720 comparisons.
TEST(RenderLayers, LayersDrawnTogetherMatchLayersDrawnOneByOne) {
    // There are 20 twips to a pixel, so 0.05 is actual size. The flipped view reverses the
    // direction edges run on screen, and its offset of 80.2 brings the art back into the picture.
    const View views[] = {
        {{0.05, 0, 0, 0.05, 0, 0}, "as drawn"},
        {{0.05 * 2.37, 0, 0, 0.05 * 2.37, -61.3, -40.6}, "zoomed in and panned"},
        {{0.05 * 0.41, 0, 0, 0.05 * 0.41, 17.25, 9.5}, "zoomed out"},
        {{0.05 * 1.3, 0, 0, -0.05 * 1.1, 3.7, 80.2}, "flipped"},
        {{0.04, 0.02, -0.015, 0.045, 12.1, -3.3}, "turned and skewed"},
    };
    const Art kinds[] = {
        {},
        {.translucent = false, .gradients = false, .strokes = false},
        {.translucent = false, .gradients = true, .strokes = false, .shared = false, .layers = 30},
        {.translucent = true, .gradients = false, .strokes = true, .shared = true, .layers = 6},
    };
    constexpr int kWidth = 96, kHeight = 74;
    // This guards against a pass in which both ways draw nothing. The 720 pictures hold about 5.1
    // million pixels, and the final check wants more than 200000 of them changed.
    int differing = 0;  // pixels the drawing changed, all cases together
    for (size_t k = 0; k < std::size(kinds); ++k) {
        for (uint32_t seed = 1; seed <= 3; ++seed) {
            const Shape shape = LayeredShape(kinds[k], seed * 7919 + static_cast<uint32_t>(k));
            std::vector<Shape> alone;
            for (size_t g = 0; g < shape.groups.size(); ++g) alone.push_back(LayerAlone(shape, g));
            for (const View& view : views) {
                for (const bool antiAliased : {true, false}) {
                    for (const int backdrop : {0, 1, 2}) {
                        // Whole, and in a band as drawing on several threads cuts it.
                        for (const bool band : {false, true}) {
                            SCOPED_TRACE(testing::Message()
                                         << "art " << k << " seed " << seed << ", " << view.what
                                         << (antiAliased ? "" : ", aliased") << ", backdrop "
                                         << backdrop << (band ? ", band" : ""));
                            DrawTarget target;
                            target.width = kWidth;
                            target.height = kHeight;
                            target.antiAliased = antiAliased;
                            // The comparison still covers the whole picture, so a row painted
                            // outside the band by only one of the two ways is caught.
                            if (band) target.clipY0 = 21, target.clipY1 = 50;
                            ColorTransform colors;
                            if (seed == 3) colors.mul[3] = 0.7;  // everything see-through
                            Image together = Backdrop(kWidth, kHeight, backdrop);
                            Image oneByOne = together;
                            const Image before = together;
                            // Separate drawers keep anything one holds between calls from reaching
                            // the other way of drawing.
                            ShapeDrawer drawer, reference;
                            target.picture = &together;
                            drawer.Draw(shape, view.toDevice, colors, 1, target);
                            target.picture = &oneByOne;
                            // Group order matters here, since each layer must land on top of those
                            // before it.
                            for (const Shape& layer : alone) {
                                reference.Draw(layer, view.toDevice, colors, 1, target);
                            }
                            int mismatches = 0;
                            for (size_t i = 0; i < together.rgba.size(); i += 4) {
                                // Only alpha and red are looked at, so a pixel changed in green or
                                // blue alone is not counted and the total errs low.
                                differing += together.rgba[i + 3] != before.rgba[i + 3] ||
                                             together.rgba[i] != before.rgba[i];
                                // Equal pixels are skipped before the counter is touched. The
                                // first three mismatches of a case are reported and later ones
                                // passed over, which keeps a broken case from flooding the log.
                                if (std::equal(&together.rgba[i], &together.rgba[i + 4],
                                               &oneByOne.rgba[i]) ||
                                    ++mismatches > 3) {
                                    continue;
                                }
                                const size_t p = i / 4;
                                ADD_FAILURE() << "pixel " << p % kWidth << "," << p / kWidth;
                            }
                        }
                    }
                }
            }
        }
    }
    // The layers painted a good part of what was seen.
    EXPECT_GT(differing, 200000);
}

}  // namespace
}  // namespace movie
