// Color: the older way scripts tint a clip, through its colour transform.

#include <cmath>

#include "movie/script/builtins/builtins.h"

namespace movie::script {

namespace {

// The transform's fields as scripts name them: multipliers in percent, offsets in 0..255 steps.
constexpr const char* kMultipliers[4] = {"ra", "ga", "ba", "aa"};
// An index means the same channel in both name tables and in the transform's mul and add arrays: 0
// red, 1 green, 2 blue, 3 alpha.
constexpr const char* kOffsets[4] = {"rb", "gb", "bb", "ab"};

// The clip a Color was made for, while it lives.
DisplayObject* TargetOf(Vm& vm, const Value& self) {
    if (!self.IsObject()) return nullptr;
    const Value target = vm.GetOf(self.object, "\x01target");
    // A Color can be made with anything as its argument; the check for a clip is here, so a wrong
    // one makes methods that do nothing.
    if (!target.IsObject() || target.object->kind != ObjectKind::Clip) return nullptr;
    return EngineOf(vm).Display(target.object->clipId);
}

Value ColorConstruct(Vm& vm, const Value& self, Args args) {
    // Kept unconverted under the same name TargetOf reads; change the two together.
    if (self.IsObject()) vm.Hidden(self.object, "\x01target", Arg(args, 0));
    return {};
}

// The multipliers go to 0, so the clip's own colours drop out and the offsets alone give the tint.
// 0xFF8000 sets the offsets to 255, 128 and 0. Alpha, index 3, is left as it was.
Value SetRgb(Vm& vm, const Value& self, Args args) {
    DisplayObject* clip = TargetOf(vm, self);
    if (clip == nullptr || args.empty()) return {};
    const uint32_t rgb = static_cast<uint32_t>(ToInt32(vm.ToNumber(args[0])));
    for (int i = 0; i < 3; ++i) {
        clip->colorTransform.mul[i] = 0;
        clip->colorTransform.add[i] = (rgb >> (16 - 8 * i)) & 0xff;
    }
    clip->scriptTransformed = true;
    return {};
}

// Only the offsets are read, so a tint made through multipliers does not show here. Each offset is
// cut to its low 8 bits: 256 reads as 0, and -1 as 255.
Value GetRgb(Vm& vm, const Value& self, Args) {
    DisplayObject* clip = TargetOf(vm, self);
    if (clip == nullptr) return {};
    int32_t rgb = 0;
    for (int i = 0; i < 3; ++i)
        rgb = (rgb << 8) | (static_cast<int32_t>(clip->colorTransform.add[i]) & 0xff);
    return Value::Number(rgb);
}

Value SetTransform(Vm& vm, const Value& self, Args args) {
    DisplayObject* clip = TargetOf(vm, self);
    const Value t = Arg(args, 0);
    if (clip == nullptr || !t.IsObject()) return {};
    // Only the fields the object has change.
    for (int i = 0; i < 4; ++i) {
        // Percent becomes a factor, 50 to 0.5, and GetTransform multiplies by 100 to undo it.
        // Offsets are stored without a clamp.
        if (vm.Has(t.object, kMultipliers[i]))
            clip->colorTransform.mul[i] = vm.ToNumber(vm.GetOf(t.object, kMultipliers[i])) / 100;
        if (vm.Has(t.object, kOffsets[i]))
            clip->colorTransform.add[i] = vm.ToNumber(vm.GetOf(t.object, kOffsets[i]));
    }
    clip->scriptTransformed = true;
    return {};
}

Value GetTransform(Vm& vm, const Value& self, Args) {
    DisplayObject* clip = TargetOf(vm, self);
    if (clip == nullptr) return {};
    Object* o = vm.NewObject();
    for (int i = 0; i < 4; ++i) {
        vm.SetOf(o, kMultipliers[i], Value::Number(clip->colorTransform.mul[i] * 100));
        vm.SetOf(o, kOffsets[i], Value::Number(clip->colorTransform.add[i]));
    }
    return Value::Obj(o);
}

}  // namespace

void InstallColorBuiltins(Vm& vm) {
    Object* proto = vm.NewObject();
    Object* ctor = vm.NewClass(ColorConstruct, proto);
    vm.Method(proto, "setRGB", SetRgb, 1);
    vm.Method(proto, "getRGB", GetRgb);
    vm.Method(proto, "setTransform", SetTransform, 1);
    vm.Method(proto, "getTransform", GetTransform);
    vm.Hidden(vm.Global(), "Color", Value::Obj(ctor));
}

}  // namespace movie::script
