// The Button class of version 6 and later: a button instance's prototype, with the settings
// that decide how it answers the pointer.
#include "movie/script/engine.h"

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

}  // namespace

void InstallButtonBuiltins(Vm& vm) {
    Object* proto = vm.NewObject();
    Object* ctor = vm.NewClass(ButtonCall, proto);
    vm.Method(proto, "getDepth", GetDepth);
    // Settings the engine reads where the pointer meets the button; a script's own value on the
    // instance stands over these.
    vm.Hidden(proto, "enabled", Value::Bool(true));
    vm.Hidden(proto, "useHandCursor", Value::Bool(true));
    vm.Hidden(proto, "trackAsMenu", Value::Bool(false));
    vm.Hidden(vm.Global(), "Button", Value::Obj(ctor));
}

}  // namespace movie::script
