#include "movie/render/layer_blend.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "movie/paint/paint.h"
#include "movie/paint/pixel_rows.h"

namespace movie {

namespace {

using Blend = uint32_t (*)(uint32_t s, uint32_t d);

uint32_t Multiply(uint32_t s, uint32_t d) { return MulDiv255(s, d); }
uint32_t Screen(uint32_t s, uint32_t d) { return s + d - MulDiv255(s, d); }
uint32_t Lighten(uint32_t s, uint32_t d) { return std::max(s, d); }
uint32_t Darken(uint32_t s, uint32_t d) { return std::min(s, d); }
uint32_t Difference(uint32_t s, uint32_t d) { return s > d ? s - d : d - s; }
uint32_t Add(uint32_t s, uint32_t d) { return std::min<uint32_t>(255, s + d); }
uint32_t Subtract(uint32_t s, uint32_t d) { return d > s ? d - s : 0; }
uint32_t Invert(uint32_t, uint32_t d) { return 255 - d; }
uint32_t Overlay(uint32_t s, uint32_t d) {
    return d < 128 ? MulDiv255(2 * s, d) : 255 - MulDiv255(2 * (255 - s), 255 - d);
}
uint32_t HardLight(uint32_t s, uint32_t d) { return Overlay(d, s); }

Blend BlendOf(BlendMode mode) {
    switch (mode) {
        case BlendMode::Multiply: return Multiply;
        case BlendMode::Screen: return Screen;
        case BlendMode::Lighten: return Lighten;
        case BlendMode::Darken: return Darken;
        case BlendMode::Difference: return Difference;
        case BlendMode::Add: return Add;
        case BlendMode::Subtract: return Subtract;
        case BlendMode::Invert: return Invert;
        case BlendMode::Overlay: return Overlay;
        case BlendMode::HardLight: return HardLight;
        default: return nullptr;
    }
}

uint32_t Straight(uint32_t c, uint32_t a) {
    return a == 0 ? 0 : std::min<uint32_t>(255, (c * 255 + a / 2) / a);
}

void Over(const uint8_t* s, uint8_t* d) {
    const uint32_t keep = 255 - s[3];
    for (int c = 0; c < 4; ++c) {
        d[c] = static_cast<uint8_t>(std::min<uint32_t>(255, s[c] + MulDiv255(d[c], keep)));
    }
}

// The separable modes: where both are opaque the mode's own result, and where either is partly
// transparent each shows through in proportion, as with Normal.
void Separable(Blend blend, const uint8_t* s, uint8_t* d) {
    const uint32_t sa = s[3], da = d[3];
    if (sa == 255 && da == 255) {
        for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>(blend(s[c], d[c]));
        return;
    }
    const uint32_t both = MulDiv255(sa, da);
    for (int c = 0; c < 3; ++c) {
        const uint32_t mixed = blend(Straight(s[c], sa), Straight(d[c], da));
        const uint32_t v = MulDiv255(s[c], 255 - da) + MulDiv255(d[c], 255 - sa) +
                           MulDiv255(mixed, both);
        d[c] = static_cast<uint8_t>(std::min<uint32_t>(255, v));
    }
    d[3] = static_cast<uint8_t>(std::min<uint32_t>(255, sa + da - both));
}

}  // namespace

BlendMode BlendModeOf(uint8_t value) {
    if (value < 1 || value > 14) return BlendMode::Normal;
    return static_cast<BlendMode>(value);
}

bool NeedsLayer(BlendMode mode, bool insideLayer) {
    if (mode == BlendMode::Normal) return false;
    if (mode == BlendMode::Alpha || mode == BlendMode::Erase) return insideLayer;
    return true;
}

void CompositeLayer(const Image& layer, Image& under, PixelBox box, BlendMode mode) {
    const Blend blend = BlendOf(mode);
    if (mode == BlendMode::Normal || mode == BlendMode::Layer) {
        for (int y = box.y0; y < box.y1; ++y) {
            OverRowHeld(layer.Pixel(box.x0, y), under.Pixel(box.x0, y), box.x1 - box.x0);
        }
        return;
    }
    for (int y = box.y0; y < box.y1; ++y) {
        const uint8_t* s = layer.Pixel(box.x0, y);
        uint8_t* d = under.Pixel(box.x0, y);
        for (int x = box.x0; x < box.x1; ++x, s += 4, d += 4) {
            if (mode == BlendMode::Alpha || mode == BlendMode::Erase) {
                // Alpha takes its transparency from what the object paints: where it paints
                // nothing, the layer stays as it was.
                if (mode == BlendMode::Alpha && s[3] == 0) continue;
                const uint32_t keep = mode == BlendMode::Alpha ? s[3] : 255 - s[3];
                if (keep == 255) continue;
                for (int c = 0; c < 4; ++c) d[c] = static_cast<uint8_t>(MulDiv255(d[c], keep));
                continue;
            }
            if (s[3] == 0) continue;
            if (mode == BlendMode::Add || mode == BlendMode::Subtract) {
                // These two work on the layer's colour as it covers the pixel, its alpha
                // already in it, and leave the alpha beneath as it is.
                for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>(blend(s[c], d[c]));
            } else if (blend == nullptr) {
                Over(s, d);
            } else {
                Separable(blend, s, d);
            }
        }
    }
}

namespace {

// What the transform makes of each channel's 256 values.
using ChannelTables = std::array<std::array<uint8_t, 256>, 4>;
ChannelTables TablesOf(const ColorTransform& transform) {
    ChannelTables table;
    for (size_t v = 0; v < 256; ++v) {
        const uint8_t u = static_cast<uint8_t>(v);
        const Rgba out = Transformed({u, u, u, u}, transform);
        table[0][v] = out.r, table[1][v] = out.g, table[2][v] = out.b, table[3][v] = out.a;
    }
    return table;
}

bool Unchanged(const ChannelTables& table) {
    for (size_t v = 0; v < 256; ++v) {
        for (const auto& channel : table) {
            if (channel[v] != v) return false;
        }
    }
    return true;
}

}  // namespace

bool ChangesColors(const ColorTransform& transform) {
    return !Unchanged(TablesOf(transform));
}

void TransformLayer(Image& layer, PixelBox box, const ColorTransform& transform) {
    // Worked out once for the layer.
    const ChannelTables table = TablesOf(transform);
    if (Unchanged(table)) {
        // Colour taken to straight alpha and back comes out as it went in, held to its alpha.
        for (int y = box.y0; y < box.y1; ++y) HoldToAlpha(layer.Pixel(box.x0, y), box.x1 - box.x0);
        return;
    }
    for (int y = box.y0; y < box.y1; ++y) {
        uint8_t* px = layer.Pixel(box.x0, y);
        for (int x = box.x0; x < box.x1; ++x, px += 4) {
            // A transform's offsets may give colour to what was transparent: every pixel of the
            // box counts.
            const Rgba out{table[0][Straight(px[0], px[3])], table[1][Straight(px[1], px[3])],
                           table[2][Straight(px[2], px[3])], table[3][px[3]]};
            px[0] = static_cast<uint8_t>(MulDiv255(out.r, out.a));
            px[1] = static_cast<uint8_t>(MulDiv255(out.g, out.a));
            px[2] = static_cast<uint8_t>(MulDiv255(out.b, out.a));
            px[3] = out.a;
        }
    }
}

}  // namespace movie
