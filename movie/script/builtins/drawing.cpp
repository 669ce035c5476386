// The drawing methods of MovieClip. What they draw counts towards the clip's bounds (getBounds,
// _width, hitTest); the styles they set do not change those bounds.

#include <algorithm>
#include <cmath>
#include <optional>

#include "movie/script/builtins/builtins.h"

namespace movie::script {

namespace {

// A coordinate argument in twips; false when it is not a finite number (the call draws nothing).
bool Twips(Vm& vm, Args args, size_t i, double& out) {
    const double n = vm.ToNumber(Arg(args, i));
    if (!std::isfinite(n)) return false;
    out = std::round(n * 20);
    return true;
}

void Include(ScriptEngine::Drawing& d, double x, double y) {
    // Coordinates past what a 32-bit twip can hold are held at its edge.
    const auto clamp = [](double v) {
        return static_cast<int32_t>(std::clamp(v, -2147483647.0, 2147483647.0));
    };
    const int32_t ix = clamp(x), iy = clamp(y);
    if (!d.any) {
        d.bounds = Rect{ix, ix, iy, iy};
        d.any = true;
        return;
    }
    d.bounds.xMin = std::min(d.bounds.xMin, ix);
    d.bounds.xMax = std::max(d.bounds.xMax, ix);
    d.bounds.yMin = std::min(d.bounds.yMin, iy);
    d.bounds.yMax = std::max(d.bounds.yMax, iy);
}

Value MoveTo(Vm& vm, const Value& self, Args args) {
    const uint64_t clip = ClipOf(vm, self);
    double x = 0, y = 0;
    if (!clip || !Twips(vm, args, 0, x) || !Twips(vm, args, 1, y)) return {};
    auto& d = EngineOf(vm).DrawingOf(clip);
    d.penX = x;
    d.penY = y;
    return {};
}

Value LineTo(Vm& vm, const Value& self, Args args) {
    const uint64_t clip = ClipOf(vm, self);
    double x = 0, y = 0;
    if (!clip || !Twips(vm, args, 0, x) || !Twips(vm, args, 1, y)) return {};
    auto& d = EngineOf(vm).DrawingOf(clip);
    Include(d, d.penX, d.penY);
    Include(d, x, y);
    d.penX = x;
    d.penY = y;
    return {};
}

Value CurveTo(Vm& vm, const Value& self, Args args) {
    const uint64_t clip = ClipOf(vm, self);
    double cx = 0, cy = 0, x = 0, y = 0;
    if (!clip || !Twips(vm, args, 0, cx) || !Twips(vm, args, 1, cy) || !Twips(vm, args, 2, x) ||
        !Twips(vm, args, 3, y))
        return {};
    auto& d = EngineOf(vm).DrawingOf(clip);
    const double x0 = d.penX, y0 = d.penY;
    Include(d, x0, y0);
    Include(d, x, y);
    // The curve's own extremes, where its derivative is 0 on an axis.
    const auto extreme = [](double a, double c, double b) -> std::optional<double> {
        const double den = a - 2 * c + b;
        if (den == 0) return std::nullopt;
        const double t = (a - c) / den;
        if (t <= 0 || t >= 1) return std::nullopt;
        return t;
    };
    for (auto t : {extreme(x0, cx, x), extreme(y0, cy, y)}) {
        if (!t) continue;
        const double u = 1 - *t;
        Include(d, u * u * x0 + 2 * u * *t * cx + *t * *t * x,
                u * u * y0 + 2 * u * *t * cy + *t * *t * y);
    }
    d.penX = x;
    d.penY = y;
    return {};
}

Value Clear(Vm& vm, const Value& self, Args) {
    if (const uint64_t clip = ClipOf(vm, self)) EngineOf(vm).ClearDrawing(clip);
    return {};
}

// Styles change how a drawing looks, which nothing here shows.
Value Style(Vm&, const Value&, Args) {
    return {};
}

}  // namespace

void InstallDrawingBuiltins(Vm& vm, Object* clipProto) {
    vm.Method(clipProto, "moveTo", MoveTo, 2);
    vm.Method(clipProto, "lineTo", LineTo, 2);
    vm.Method(clipProto, "curveTo", CurveTo, 4);
    vm.Method(clipProto, "clear", Clear);
    for (const char* name : {"beginFill", "beginGradientFill", "lineStyle", "endFill"})
        vm.Method(clipProto, name, Style);
}

}  // namespace movie::script
