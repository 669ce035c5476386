// Error: a message and a name, and a toString that gives the message.

#include "movie/script/builtins/builtins.h"

namespace movie::script {

namespace {

Value ErrorCall(Vm& vm, const Value& self, Args args) {
    Object* o = self.IsObject() ? self.object : nullptr;
    if (o == nullptr) {
        // Called without an object, it makes one through whatever the global Error is at that
        // moment, with the same arguments.
        Value ctor = vm.GetOf(vm.Global(), "Error");
        return vm.Construct(ctor, args);
    }
    // Without a message nothing is set on the instance, so reading it finds the prototype's
    // "Error".
    if (!args.empty() && !args[0].IsUndefined()) vm.SetOf(o, "message", args[0]);
    return {};
}

Value ErrorToString(Vm& vm, const Value& self, Args) {
    // Takes an inherited message too; the name plays no part in the text.
    return Value::Str(vm.ToString(vm.Get(self, "message")));
}

}  // namespace

void InstallErrorBuiltins(Vm& vm) {
    Object* proto = vm.NewObject();
    Object* ctor = vm.NewClass(ErrorCall, proto);
    vm.Hidden(proto, "message", Value::Str("Error"));
    vm.Hidden(proto, "name", Value::Str("Error"));
    vm.Method(proto, "toString", ErrorToString);
    vm.Hidden(vm.Global(), "Error", Value::Obj(ctor));
}

}  // namespace movie::script
