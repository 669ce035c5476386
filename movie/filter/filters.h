#pragma once
// The filters a PlaceObject3 may carry, decoded from its filter list bytes. Sizes (blur, distance)
// are in stage pixels: the renderer scales them with the view, not with the object.

#include <cstdint>
#include <span>
#include <variant>
#include <vector>

#include "movie/model.h"

namespace movie {

struct BlurFilter {
    double blurX = 0, blurY = 0;
    uint8_t passes = 1;
};

// Drop shadow, glow (a shadow at distance 0), bevel and their gradient forms share one record:
// the object's alpha blurred, offset along `angle` by `distance`, scaled by `strength`, then
// painted in one colour (shadows, glows), two (bevels) or a ramp (the gradient forms).
struct ShadowFilter {
    enum class Kind : uint8_t { DropShadow, Glow, Bevel, GradientGlow, GradientBevel };
    Kind kind = Kind::DropShadow;
    Rgba color;      // shadow and glow; the bevel's shadow
    Rgba highlight;  // bevel only
    std::vector<GradientStop> stops;  // the gradient forms
    double blurX = 0, blurY = 0;
    double angle = 0;  // radians
    double distance = 0;
    double strength = 1;
    bool inner = false;
    bool knockout = false;
    bool hideObject = false;  // the file's CompositeSource cleared
    bool onTop = false;       // bevels: both sides of the edge
    uint8_t passes = 1;
};

struct ColorMatrixFilter {
    float m[20] = {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};
};

struct ConvolutionFilter {
    uint8_t columns = 0, rows = 0;
    float divisor = 1;
    float bias = 0;
    std::vector<float> matrix;  // rows * columns, row by row
    Rgba outside;               // read beyond the edges unless `clamp`
    bool clamp = true;
    bool preserveAlpha = true;
};

using Filter = std::variant<BlurFilter, ShadowFilter, ColorMatrixFilter, ConvolutionFilter>;

// Decodes a filter list (count byte first). Filters after one that cannot be read are dropped;
// absurd sizes are capped so that no filter can cost without bound.
std::vector<Filter> ParseFilters(std::span<const uint8_t> bytes);

// Writes `filters` as a filter list, the inverse of ParseFilters for tests and sample movies.
std::vector<uint8_t> WriteFilters(const std::vector<Filter>& filters);

}  // namespace movie
