// flash.display.BitmapData: pixels scripts make and change, kept as 32-bit ARGB the engine can
// later draw. Sizes are bounded as the player bounds them (2880 a side), and all bitmaps of a
// movie together by a pixel budget.

#include <algorithm>
#include <cmath>
#include <memory>

#include "movie/script/builtins/builtins.h"

namespace movie::script {

namespace {

// Implements a script bitmap class: objects carry a BitmapPixels with a block of ARGB values that
// the methods read, fill, copy, compare and draw. Creation goes through MakePixels, which checks
// the size and charges a pixel count shared through the constructor object; Dispose or destruction
// gives the charge back. Methods first fetch live pixels with PixelsOf, and several fall back on
// Refused when there are none. Rectangle copies go through ForCopied, which clips and pairs
// pixels, while Stored rounds colours to what the bitmap can hold.
constexpr int32_t kMaxSide = 2880;
// The limit is 67108864 pixels. A bitmap of the largest size takes 2880 * 2880 = 8294400, so eight
// of them fit and a ninth is refused.
constexpr size_t kPixelBudget = size_t{64} << 20;  // 256 MiB of pixels for all bitmaps

struct Budget {
    size_t used = 0;
};

struct BitmapPixels final : NativeData {
    int32_t width = 0, height = 0;
    bool transparent = true;
    bool disposed = false;
    std::vector<uint32_t> argb;
    // Shared ownership keeps the counter alive for as long as a bitmap may still have to give
    // pixels back, even if the constructor object goes first.
    std::shared_ptr<Budget> budget;

    // Gives back exactly the pixels still held, so argb must keep its charged size while a budget
    // is attached. After Dispose the vector is empty and nothing is subtracted twice; a temporary
    // without a budget is not counted.
    ~BitmapPixels() override {
        if (budget) budget->used -= argb.size();
    }
    // Takes 64-bit coordinates so that callers can pass sums that would not fit in 32 bits. A
    // disposed bitmap contains no point.
    bool Inside(int64_t x, int64_t y) const {
        return !disposed && x >= 0 && y >= 0 && x < width && y < height;
    }
    // Does no range check; coordinates must have passed Inside or been clipped to the bitmap
    // first.
    uint32_t& At(int32_t x, int32_t y) {
        return argb[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
    // The player keeps colours multiplied by their alpha, so what a script reads back is the
    // colour as that keeps it.
    uint32_t Stored(uint32_t color) const {
        // Opaque bitmaps force alpha to 255 whatever the script passes.
        if (!transparent) return color | 0xFF000000u;
        const uint32_t a = color >> 24;
        if (a == 0) return 0;
        if (a == 255) return color;
        uint32_t out = a << 24;
        // Multiplying by alpha and dividing again loses precision: a channel of 100 at alpha 128
        // is kept as 50 and comes back as 99. At alpha 0 the colour is lost entirely, hence the
        // early return of 0 above.
        for (int shift = 0; shift < 24; shift += 8) {
            const uint32_t multiplied = (((color >> shift) & 255) * a + 127) / 255;
            out |= std::min<uint32_t>(multiplied * 255 / a, 255) << shift;
        }
        return out;
    }
};

struct BudgetHolder final : NativeData {
    std::shared_ptr<Budget> budget = std::make_shared<Budget>();
};

// Gives null for non-objects, for objects carrying other data and for disposed bitmaps, so a
// non-null result has pixels to work on.
BitmapPixels* PixelsOf(const Value& v) {
    if (!v.IsObject()) return nullptr;
    auto* p = dynamic_cast<BitmapPixels*>(v.object->data.get());
    return p != nullptr && !p->disposed ? p : nullptr;
}

// What a method gives when `this` has no pixels: -1 once the bitmap is disposed.
Value Refused(const Value& self) {
    const auto* p = self.IsObject() ? dynamic_cast<BitmapPixels*>(self.object->data.get()) : nullptr;
    return p != nullptr && p->disposed ? Value::Number(-1) : Value{};
}

// Finds the counter by the path scripts use, flash.display.BitmapData, where the install function
// stored it. Null when a step of that path is missing, in which case MakePixels makes nothing.
std::shared_ptr<Budget> BudgetOf(Vm& vm) {
    Object* flash = vm.Lookup("flash");
    const Value display = flash ? vm.GetOf(flash, "display") : Value{};
    const Value ctor = display.IsObject() ? vm.GetOf(display.object, "BitmapData") : Value{};
    const auto* holder =
        ctor.IsObject() ? dynamic_cast<BudgetHolder*>(ctor.object->data.get()) : nullptr;
    return holder ? holder->budget : nullptr;
}

// Pixels for a bitmap of this size, or null when the size is not one the player allows or the
// budget is spent.
std::unique_ptr<BitmapPixels> MakePixels(Vm& vm, int32_t width, int32_t height, bool transparent,
                                         uint32_t fill) {
    // Testing the sides first keeps the product below small, at most 8294400, so neither it nor
    // the budget sum can overflow.
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return nullptr;
    auto budget = BudgetOf(vm);
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (budget == nullptr || budget->used + count > kPixelBudget) return nullptr;
    auto p = std::make_unique<BitmapPixels>();
    p->width = width;
    p->height = height;
    p->transparent = transparent;
    // Pixels are allocated before the budget is attached: if the allocation throws, the destructor
    // finds no budget and subtracts nothing that was not yet charged.
    p->argb.assign(count, p->Stored(fill));
    p->budget = std::move(budget);
    p->budget->used += count;
    return p;
}

int32_t Int(Vm& vm, const Value& v) {
    return ToInt32(vm.ToNumber(v));
}

struct Box {
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // [x0, x1) x [y0, y1)
};

// A rectangle object's area, whole pixels.
Box BoxOf(Vm& vm, const Value& rect) {
    const int32_t x = Int(vm, vm.Get(rect, "x")), y = Int(vm, vm.Get(rect, "y"));
    const int32_t w = Int(vm, vm.Get(rect, "width")), h = Int(vm, vm.Get(rect, "height"));
    // The far edges are summed in 64 bits and clamped, so x = 2147483647 with width 10 ends at the
    // largest int32_t instead of wrapping to a negative edge. A negative size gives an end before
    // the start, which loops treat as empty.
    return Box{x, y, static_cast<int32_t>(std::clamp<int64_t>(int64_t{x} + w, INT32_MIN, INT32_MAX)),
               static_cast<int32_t>(std::clamp<int64_t>(int64_t{y} + h, INT32_MIN, INT32_MAX))};
}

// A box wholly outside comes back with its end at or before its start, so loops over it do
// nothing.
Box Clip(Box b, const BitmapPixels& p) {
    b.x0 = std::max(b.x0, 0), b.y0 = std::max(b.y0, 0);
    b.x1 = std::min(b.x1, p.width), b.y1 = std::min(b.y1, p.height);
    return b;
}

// Source-over of an unpremultiplied colour onto another.
uint32_t Over(uint32_t src, uint32_t dst) {
    const uint32_t sa = src >> 24;
    if (sa == 255) return src;
    if (sa == 0) return dst;
    const uint32_t da = dst >> 24;
    // The destination contributes through what the source leaves uncovered. White at alpha 128
    // over opaque black gives alpha 128 + 255 * 127 / 255 = 255 and channels of 255 * 128 / 255 =
    // 128.
    const uint32_t outA = sa + da * (255 - sa) / 255;
    if (outA == 0) return 0;
    uint32_t out = outA << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t s = (src >> shift) & 255, d = (dst >> shift) & 255;
        const uint32_t c = (s * sa + d * da * (255 - sa) / 255) / outA;
        out |= std::min<uint32_t>(c, 255) << shift;
    }
    return out;
}

// Called as a super constructor: gives an object the pixels.
Value Construct(Vm& vm, const Value& self, Args args) {
    if (!self.IsObject()) return {};
    // Left-out arguments mean a transparent bitmap filled with opaque white.
    const bool transparent = args.size() < 3 || vm.ToBool(args[2]);
    const uint32_t fill = args.size() < 4 ? 0xFFFFFFFFu : ToUint32(vm.ToNumber(args[3]));
    auto p = MakePixels(vm, Int(vm, Arg(args, 0)), Int(vm, Arg(args, 1)), transparent, fill);
    // On refusal the object's data is left alone, and ConstructNew relies on this to tell failure
    // from success.
    if (p) self.object->data = std::move(p);
    return {};
}

// With `new`: a size the player does not allow makes no object at all.
Value ConstructNew(Vm& vm, const Value&, Args args) {
    Object* ctor = nullptr;
    if (Object* flash = vm.Lookup("flash")) {
        const Value display = vm.GetOf(flash, "display");
        const Value c = display.IsObject() ? vm.GetOf(display.object, "BitmapData") : Value{};
        if (c.IsObject()) ctor = c.object;
    }
    // The prototype is read from the constructor as scripts see it at this moment, with the plain
    // object prototype as the fallback.
    const Value proto = ctor ? vm.GetOf(ctor, "prototype") : Value{};
    Object* o = vm.Allocate(ObjectKind::Plain, proto.IsObject() ? proto.object : vm.ObjectProto());
    const Value self = Value::Obj(o);
    Construct(vm, self, args);
    return o->data ? self : Value{};
}

template <int What>
Value Dimension(Vm& vm, const Value& self, Args) {
    if (!self.IsObject()) return {};
    // Looks at the data directly because PixelsOf would hide a disposed bitmap, which has its own
    // answer here.
    const auto* p = dynamic_cast<BitmapPixels*>(self.object->data.get());
    if (p == nullptr) return {};
    // A disposed bitmap answers -1 for every measure.
    if (p->disposed) return Value::Number(-1);
    switch (What) {
        case 0: return Value::Number(p->width);
        case 1: return Value::Number(p->height);
        case 2: return Value::Bool(p->transparent);
        default: return NewGeomRectangle(vm, 0, 0, p->width, p->height);
    }
}

template <bool Alpha>
Value GetPixel(Vm& vm, const Value& self, Args args) {
    BitmapPixels* p = PixelsOf(self);
    if (p == nullptr) return Refused(self);
    const int32_t x = Int(vm, Arg(args, 0)), y = Int(vm, Arg(args, 1));
    if (!p->Inside(x, y)) return Value::Number(0);
    const uint32_t c = p->At(x, y);
    // With alpha the value is returned as a signed 32-bit number, so opaque white reads as -1;
    // without it, as 16777215. Points outside read as 0, the same as a fully transparent pixel.
    return Alpha ? Value::Number(static_cast<int32_t>(c)) : Value::Number(c & 0xFFFFFFu);
}

template <bool Alpha>
Value SetPixel(Vm& vm, const Value& self, Args args) {
    BitmapPixels* p = PixelsOf(self);
    if (p == nullptr) return Refused(self);
    const int32_t x = Int(vm, Arg(args, 0)), y = Int(vm, Arg(args, 1));
    const uint32_t c = ToUint32(vm.ToNumber(Arg(args, 2)));
    if (!p->Inside(x, y)) return {};
    uint32_t& at = p->At(x, y);
    // Without alpha the pixel keeps the alpha it had, so setting a colour on a fully transparent
    // pixel leaves it at 0.
    at = p->Stored(Alpha ? c : ((at & 0xFF000000u) | (c & 0xFFFFFFu)));
    return {};
}

Value FillRect(Vm& vm, const Value& self, Args args) {
    BitmapPixels* p = PixelsOf(self);
    if (p == nullptr || !Arg(args, 0).IsObject()) return {};  // even once disposed
    const Box b = Clip(BoxOf(vm, args[0]), *p);
    // The colour is converted once and then replaces the pixels without blending, so a transparent
    // fill erases.
    const uint32_t c = p->Stored(ToUint32(vm.ToNumber(Arg(args, 1))));
    for (int32_t y = b.y0; y < b.y1; ++y)
        for (int32_t x = b.x0; x < b.x1; ++x) p->At(x, y) = c;
    return {};
}

Value Clone(Vm& vm, const Value& self, Args) {
    BitmapPixels* p = PixelsOf(self);
    if (p == nullptr) return Refused(self);
    // The copy is charged to the budget like a new bitmap and can therefore fail, giving
    // undefined. The vector assigned below has the same size, so the charge stays correct.
    auto copy = MakePixels(vm, p->width, p->height, p->transparent, 0);
    if (!copy) return {};
    copy->argb = p->argb;
    Object* o = vm.Allocate(ObjectKind::Plain, self.object->proto);
    o->data = std::move(copy);
    return Value::Obj(o);
}

Value Dispose(Vm&, const Value& self, Args) {
    BitmapPixels* p = PixelsOf(self);
    if (p == nullptr) return Refused(self);
    // The charge is returned while the size is still known. The emptied data stays on the object,
    // which lets later calls recognise it as disposed and answer -1.
    if (p->budget) p->budget->used -= p->argb.size();
    p->argb.clear();
    p->argb.shrink_to_fit();
    p->disposed = true;
    return {};
}

// Calls `f(dst, src)` for each pixel of the source rectangle that lands inside the destination
// at the point given.
template <typename F>
void ForCopied(Vm& vm, BitmapPixels& dst, BitmapPixels& src, const Value& rect,
               const Value& point, F&& f) {
    const Box r = Clip(BoxOf(vm, rect), src);
    const int32_t px = Int(vm, vm.Get(point, "x")), py = Int(vm, vm.Get(point, "y"));
    for (int32_t y = r.y0; y < r.y1; ++y) {
        for (int32_t x = r.x0; x < r.x1; ++x) {
            // Added in 64 bits, so a point near the int32_t limits falls outside the destination
            // instead of wrapping back into it.
            const int64_t dx = int64_t{px} + (x - r.x0), dy = int64_t{py} + (y - r.y0);
            if (dst.Inside(dx, dy))
                f(dst.At(static_cast<int32_t>(dx), static_cast<int32_t>(dy)), src.At(x, y));
        }
    }
}

Value CopyPixels(Vm& vm, const Value& self, Args args) {
    BitmapPixels* dst = PixelsOf(self);
    if (dst == nullptr) return Refused(self);
    BitmapPixels* src = PixelsOf(Arg(args, 0));
    if (src == nullptr) return {};
    // Copying a bitmap onto itself reads what was there before.
    BitmapPixels snapshot;
    BitmapPixels* from = src;
    if (src == dst) {
        // Without the copy, moving a row [A, B, C] one pixel right would read pixels just written
        // and give [A, A, A]; with it the result is [A, A, B]. The snapshot has no budget, so
        // destroying it does not alter the count.
        snapshot.width = src->width, snapshot.height = src->height, snapshot.argb = src->argb;
        from = &snapshot;
    }
    // Pixels replace what was there, alpha included, with no blending. Stored belongs to the
    // destination, so an opaque one turns the copied pixels opaque.
    ForCopied(vm, *dst, *from, Arg(args, 1), Arg(args, 2),
              [&](uint32_t& d, uint32_t s) { d = dst->Stored(s); });
    return {};
}

// Gives the bit position of a channel within ARGB. Exactly one channel must be named; a
// combination such as 3 gives -1 and makes CopyChannel do nothing.
int ChannelShift(uint32_t channel) {
    switch (channel) {
        case 1: return 16;
        case 2: return 8;
        case 4: return 0;
        case 8: return 24;
        default: return -1;
    }
}

Value CopyChannel(Vm& vm, const Value& self, Args args) {
    BitmapPixels* dst = PixelsOf(self);
    if (dst == nullptr) return Refused(self);
    BitmapPixels* src = PixelsOf(Arg(args, 0));
    if (src == nullptr) return {};
    const int from = ChannelShift(ToUint32(vm.ToNumber(Arg(args, 3))));
    const int to = ChannelShift(ToUint32(vm.ToNumber(Arg(args, 4))));
    // Writing alpha into an opaque bitmap is refused, since its pixels must keep alpha 255.
    if (from < 0 || to < 0 || (to == 24 && !dst->transparent)) return {};
    ForCopied(vm, *dst, *src, Arg(args, 1), Arg(args, 2), [&](uint32_t& d, uint32_t s) {
        const uint32_t v = (s >> from) & 255;
        // Replaces one byte and keeps the other three: 0x40 written to green turns 0xFF112233 into
        // 0xFF114033.
        d = (d & ~(255u << to)) | (v << to);
    });
    return {};
}

Value Threshold(Vm& vm, const Value& self, Args args) {
    BitmapPixels* dst = PixelsOf(self);
    if (dst == nullptr) return Refused(self);
    BitmapPixels* src = PixelsOf(Arg(args, 0));
    if (src == nullptr) return Value::Number(0);
    const std::string op = vm.ToString(Arg(args, 3));
    const uint32_t threshold = ToUint32(vm.ToNumber(Arg(args, 4)));
    const uint32_t color = args.size() > 5 ? ToUint32(vm.ToNumber(args[5])) : 0;
    const uint32_t mask = args.size() > 6 ? ToUint32(vm.ToNumber(args[6])) : 0xFFFFFFFFu;
    const bool copySource = args.size() > 7 && vm.ToBool(args[7]);
    auto test = [&](uint32_t a, uint32_t b) {
        if (op == "<") return a < b;
        if (op == "<=") return a <= b;
        if (op == ">") return a > b;
        if (op == ">=") return a >= b;
        if (op == "==") return a == b;
        if (op == "!=") return a != b;
        return false;
    };
    // An unknown operator ends the call before a pixel is touched, so copySource has no effect
    // then either.
    if (op != "<" && op != "<=" && op != ">" && op != ">=" && op != "==" && op != "!=")
        return Value::Number(0);
    double changed = 0;
    ForCopied(vm, *dst, *src, Arg(args, 1), Arg(args, 2), [&](uint32_t& d, uint32_t s) {
        // Both sides are masked and compared as unsigned numbers. With "<", threshold 0x80000000
        // and mask 0xFF000000, the pixel 0x40FFFFFF becomes 0x40000000 and passes. The returned
        // count covers pixels that passed, not those copied through copySource.
        if (test(s & mask, threshold & mask)) {
            d = dst->Stored(color);
            ++changed;
        } else if (copySource) {
            d = dst->Stored(s);
        }
    });
    return Value::Number(changed);
}

// Draws another bitmap through a matrix, each destination pixel taking the source pixel under
// its centre; a clip rectangle bounds what changes.
Value Draw(Vm& vm, const Value& self, Args args) {
    BitmapPixels* dst = PixelsOf(self);
    if (dst == nullptr) return Refused(self);
    BitmapPixels* src = PixelsOf(Arg(args, 0));
    if (src == nullptr) return {};
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    if (const Value m = Arg(args, 1); m.IsObject()) {
        a = vm.ToNumber(vm.Get(m, "a")), b = vm.ToNumber(vm.Get(m, "b"));
        c = vm.ToNumber(vm.Get(m, "c")), d = vm.ToNumber(vm.Get(m, "d"));
        tx = vm.ToNumber(vm.Get(m, "tx")), ty = vm.ToNumber(vm.Get(m, "ty"));
    }
    const double det = a * d - b * c;
    // The loop below needs the inverse of the matrix, so one that flattens the picture
    // (determinant 0) or holds unusable numbers draws nothing.
    if (!std::isfinite(det) || det == 0 || !std::isfinite(tx) || !std::isfinite(ty)) return {};
    Box area{0, 0, dst->width, dst->height};
    if (const Value clip = Arg(args, 4); clip.IsObject()) area = Clip(BoxOf(vm, clip), *dst);
    const std::vector<uint32_t> source = src->argb;  // drawing a bitmap into itself
    for (int32_t y = area.y0; y < area.y1; ++y) {
        for (int32_t x = area.x0; x < area.x1; ++x) {
            const double px = x + 0.5 - tx, py = y + 0.5 - ty;
            // Walks back from destination to source so that enlarging leaves no gaps. At scale 2
            // the determinant is 4, and destination column 3 has its centre at 3.5, giving 2 * 3.5
            // / 4 = 1.75 and so source column 1.
            const double sx = std::floor((d * px - c * py) / det);
            const double sy = std::floor((a * py - b * px) / det);
            // Tested while still floating point, because converting a negative or oversized double
            // to size_t is undefined.
            if (sx < 0 || sy < 0 || sx >= src->width || sy >= src->height) continue;
            const uint32_t s = source[static_cast<size_t>(sy) * static_cast<size_t>(src->width) +
                                      static_cast<size_t>(sx)];
            uint32_t& out = dst->At(x, y);
            out = dst->Stored(Over(s, out));
        }
    }
    return {};
}

}  // namespace

void InstallBitmapDataBuiltins(Vm& vm) {
    Object* flash = vm.Lookup("flash");
    // The class hangs below "flash", which must already be installed; without it nothing is set
    // up.
    if (flash == nullptr) return;
    Object* display = vm.NewObject();
    vm.Hidden(flash, "display", Value::Obj(display), 0);
    Object* proto = vm.NewObject();
    Object* ctor = vm.NewClass(Construct, proto, ConstructNew);
    // BudgetOf looks for the counter here, so it has to be in place before a bitmap can be made.
    ctor->data = std::make_unique<BudgetHolder>();
    const std::pair<const char*, NativeFunction> measures[] = {
        {"width", Dimension<0>}, {"height", Dimension<1>}, {"transparent", Dimension<2>},
        {"rectangle", Dimension<3>}};
    for (const auto& [name, get] : measures) {
        Property& p = proto->Ensure(name);
        // Measures are getters rather than stored values because their answers change to -1 once
        // the bitmap is disposed.
        p.getter = vm.NewNative(get);
        p.flags = kDontEnum | kDontDelete;
    }
    vm.Method(proto, "getPixel", GetPixel<false>);
    vm.Method(proto, "getPixel32", GetPixel<true>);
    vm.Method(proto, "setPixel", SetPixel<false>);
    vm.Method(proto, "setPixel32", SetPixel<true>);
    vm.Method(proto, "fillRect", FillRect);
    vm.Method(proto, "clone", Clone);
    vm.Method(proto, "dispose", Dispose);
    vm.Method(proto, "copyPixels", CopyPixels);
    vm.Method(proto, "copyChannel", CopyChannel);
    vm.Method(proto, "threshold", Threshold);
    vm.Method(proto, "draw", Draw);
    const std::pair<const char*, int> channels[] = {
        {"RED_CHANNEL", 1}, {"GREEN_CHANNEL", 2}, {"BLUE_CHANNEL", 4}, {"ALPHA_CHANNEL", 8}};
    for (const auto& [name, n] : channels) vm.Hidden(ctor, name, Value::Number(n), 0);
    vm.Hidden(display, "BitmapData", Value::Obj(ctor), 0);
}

}  // namespace movie::script
