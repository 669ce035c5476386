#include "movie/render/render_text.h"

#include <algorithm>
#include <cmath>

#include "movie/transform.h"

namespace movie {

namespace {

// The colour transform that paints a white outline in `color` before `colors` apply.
ColorTransform Painting(Rgba color, const ColorTransform& colors) {
    ColorTransform paint;
    paint.mul[0] = paint.mul[1] = paint.mul[2] = 0;
    paint.add[0] = color.r;
    paint.add[1] = color.g;
    paint.add[2] = color.b;
    paint.mul[3] = color.a / 255.0;
    return Compose(colors, paint);
}

bool AxisAligned(const Matrix& m) { return m.b == 0 && m.c == 0 && m.a > 0 && m.d > 0; }

// Fills device pixels [x0, x1) x [y0, y1).
void FillPixels(ShapeDrawer& drawer, int x0, int y0, int x1, int y1, Rgba color,
                const ColorTransform& colors, double viewScale, const DrawTarget& target) {
    if (x0 >= x1 || y0 >= y1) return;
    // Twentieths of a pixel keep the outline's corners whole in its integer units.
    const auto outline = RectangleOutline({x0 * 20, x1 * 20, y0 * 20, y1 * 20});
    drawer.Draw(*outline, Matrix{1.0 / 20, 0, 0, 1.0 / 20, 0, 0}, Painting(color, colors),
                viewScale, target);
}

}  // namespace

const TextLayout* LayoutOf(const Character& character) {
    if (const auto* text = std::get_if<StaticText>(&character)) return text->layout.get();
    if (const auto* text = std::get_if<EditText>(&character)) return text->layout.get();
    return nullptr;
}

void DrawText(ShapeDrawer& drawer, const TextLayout& layout, const Matrix& toDevice,
              const ColorTransform& colors, double viewScale, const DrawTarget& target) {
    DrawTarget inside = target;
    if (layout.box) {
        const Rect& box = *layout.box;
        if (AxisAligned(toDevice)) {
            // The box in whole pixels: its border is one pixel wide at any scale, and the
            // text is cut at it.
            const Point a = Apply(toDevice, box.xMin, box.yMin);
            const Point b = Apply(toDevice, box.xMax, box.yMax);
            if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) ||
                !std::isfinite(b.y))
                return;
            const auto pixel = [](double v) {
                return static_cast<int>(std::clamp(std::round(v), -1e9, 1e9));
            };
            const int x0 = pixel(a.x), y0 = pixel(a.y), x1 = pixel(b.x), y1 = pixel(b.y);
            if (layout.background)
                FillPixels(drawer, x0, y0, x1, y1, *layout.background, colors, viewScale, target);
            if (layout.border) {
                const Rgba c = *layout.border;
                // The top and left edges run a pixel past the far corner, which the bottom
                // and right ones leave out.
                FillPixels(drawer, x0, y0, x1 + 1, y0 + 1, c, colors, viewScale, target);
                FillPixels(drawer, x0, y0 + 1, x0 + 1, y1 + 1, c, colors, viewScale, target);
                FillPixels(drawer, x0 + 1, y1, x1, y1 + 1, c, colors, viewScale, target);
                FillPixels(drawer, x1, y0 + 1, x1 + 1, y1, c, colors, viewScale, target);
            }
            inside.clipX0 = std::max(inside.clipX0, x0);
            inside.clipY0 = std::max(inside.clipY0, y0);
            inside.clipX1 = std::min(inside.clipX1, x1);
            inside.clipY1 = std::min(inside.clipY1, y1);
            if (inside.clipX0 >= inside.clipX1 || inside.clipY0 >= inside.clipY1) return;
        } else if (layout.background || layout.border) {
            // Turned or mirrored: the box as a shape, its border a frame a pixel wide.
            const auto outline = RectangleOutline(box);
            if (layout.border) drawer.Draw(*outline, toDevice, Painting(*layout.border, colors), viewScale, target);
            const double scale = std::hypot(toDevice.a, toDevice.b);
            const int32_t inset = scale > 0 ? static_cast<int32_t>(std::min(1e6, 1 / scale)) : 0;
            const Rect inner{box.xMin + inset, box.xMax - inset, box.yMin + inset, box.yMax - inset};
            if (inner.xMax > inner.xMin && inner.yMax > inner.yMin) {
                const Rgba fill = layout.background.value_or(Rgba{255, 255, 255, 255});
                drawer.Draw(*RectangleOutline(inner), toDevice, Painting(fill, colors), viewScale,
                            target);
            }
        }
    }
    for (const PlacedGlyph& glyph : layout.glyphs) {
        drawer.Draw(*glyph.outline, Multiply(toDevice, glyph.matrix), Painting(glyph.color, colors),
                    viewScale, inside);
    }
}

}  // namespace movie
