#include "movie/paint/gradient.h"

#include <vector>

namespace movie {

namespace {

double ToLinear(double c) {
    c /= 255;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double FromLinear(double c) {
    c = c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
    return c * 255;
}

uint8_t Channel(double v) {
    return static_cast<uint8_t>(std::clamp(v + 0.5, 0.0, 255.0));
}

// Entries between stops drop their fraction: the reference renders agree with this, not with
// rounding, once neighbouring entries are blended per pixel.
uint8_t Truncated(double v) {
    return static_cast<uint8_t>(std::clamp(v, 0.0, 255.0));
}

}  // namespace

bool BuildRamp(const Gradient& gradient, const ColorTransform& transform,
               std::array<PremultipliedColor, 256>& ramp, std::array<bool, 256>& jumps) {
    if (gradient.stops.empty()) return false;
    // The colour transform applies to the stops, and the ramp blends what it made of them: an
    // add term that pushes both ends past a limit still leaves a blend between them.
    std::vector<GradientStop> stops = gradient.stops;
    for (GradientStop& stop : stops) stop.color = Transformed(stop.color, transform);
    const bool linearLight = gradient.interpolation == InterpolationMode::Linear;
    size_t next = 0;  // first stop whose ratio is at or after the entry
    for (int i = 0; i < 256; ++i) {
        while (next < stops.size() && stops[next].ratio < i) ++next;
        Rgba color;
        if (next == 0) {
            color = stops.front().color;
        } else if (next == stops.size()) {
            color = stops.back().color;
        } else {
            const GradientStop& lo = stops[next - 1];
            const GradientStop& hi = stops[next];
            const double span = hi.ratio - lo.ratio;
            const double t = span > 0 ? (i - lo.ratio) / span : 1.0;
            auto mix = [&](uint8_t a, uint8_t b) {
                if (!linearLight) return Truncated(a + (b - a) * t);
                return Channel(FromLinear(ToLinear(a) + (ToLinear(b) - ToLinear(a)) * t));
            };
            color = {mix(lo.color.r, hi.color.r), mix(lo.color.g, hi.color.g),
                     mix(lo.color.b, hi.color.b),
                     Truncated(lo.color.a + (hi.color.a - lo.color.a) * t)};
        }
        ramp[i] = Premultiplied(color);
    }
    // Stops that share a ratio each keep a visible band: all but the last of them take the
    // entries from that ratio on, one apiece, while the blend to the next ratio starts from the
    // last of them as if it stood alone.
    jumps.fill(false);
    for (size_t first = 0; first < stops.size();) {
        size_t end = first + 1;
        while (end < stops.size() && stops[end].ratio == stops[first].ratio) ++end;
        for (size_t k = first; k + 1 < end; ++k) {
            const size_t entry = std::min<size_t>(stops[first].ratio + (k - first), 255);
            ramp[entry] = Premultiplied(stops[k].color);
            jumps[entry] = true;
        }
        first = end;
    }
    return true;
}

}  // namespace movie
