// The Button class of version 6 and later: a button instance's prototype, with the settings
// that decide how it answers the pointer.
#include <cmath>

#include "movie/script/builtins/builtins.h"

namespace movie::script {

namespace {

Value ButtonCall(Vm&, const Value&, Args) {
    return {};
}

Value GetDepth(Vm& vm, const Value& self, Args) {
    if (!self.IsObject() || self.object->kind != ObjectKind::Button ||
        !vm.Host().ClipAlive(self.object->clipId))
        return {};
    return Value::Number(EngineOf(vm).Depth(self.object->clipId));
}

// Where a clip or a button keeps the tab index a script gave it: a name no script can write.
constexpr std::string_view kTabIndexSlot = "\x01tabIndex";

bool OnDisplayList(const Value& self) {
    return self.IsObject() &&
           (self.object->kind == ObjectKind::Clip || self.object->kind == ObjectKind::Button);
}

Value GetTabIndex(Vm&, const Value& self, Args) {
    if (!OnDisplayList(self)) return {};
    const Property* p = self.object->Find(kTabIndexSlot);
    return p == nullptr ? Value{} : p->value;
}

// A tab index is a signed 32-bit number, converted as the processor does: a number out of
// range, or none at all, becomes the lowest one.
Value SetTabIndex(Vm& vm, const Value& self, Args args) {
    if (!OnDisplayList(self)) return {};
    const Value v = args.empty() ? Value{} : args[0];
    Value stored;
    if (!v.IsUndefined()) {
        const double n = std::trunc(vm.ToNumber(v));
        const bool fits = n >= -2147483648.0 && n <= 2147483647.0;  // false for NaN
        stored = Value::Number(fits ? n : -2147483648.0);
    }
    vm.Hidden(self.object, kTabIndexSlot, stored);
    return {};
}

}  // namespace

void DefineTabIndex(Vm& vm, Object* proto, uint32_t flags) {
    Property& p = proto->Ensure("tabIndex");
    p.getter = vm.NewNative(GetTabIndex);
    p.setter = vm.NewNative(SetTabIndex);
    p.flags = flags;
}

void InstallButtonBuiltins(Vm& vm) {
    Object* proto = vm.NewObject();
    Object* ctor = vm.NewClass(ButtonCall, proto);
    vm.Method(proto, "getDepth", GetDepth);
    // Settings the engine reads where the pointer meets the button; a script's own value on the
    // instance stands over these.
    vm.Hidden(proto, "enabled", Value::Bool(true));
    vm.Hidden(proto, "useHandCursor", Value::Bool(true));
    vm.Hidden(proto, "trackAsMenu", Value::Bool(false));
    // A button's tab index shows in a for-in even before it is set; a clip's never does.
    DefineTabIndex(vm, proto, 0);
    vm.Hidden(vm.Global(), "Button", Value::Obj(ctor));
}

}  // namespace movie::script
