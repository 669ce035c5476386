// Object and Function: the roots of every prototype chain.

#include <cmath>

#include "movie/script/builtins/builtins.h"

namespace movie::script {

namespace {

// Gives scripts the methods that objects and functions inherit, written as native functions that
// take the VM, the receiver and the argument span. The two installers at the end attach them to
// the VM's shared prototypes and publish the constructors on the global object. Watches and
// accessors are kept on the receiver itself, while registered classes go into one table on the
// global object. A receiver or argument of the wrong sort gives false or a default result rather
// than an error.
Value ObjectCall(Vm& vm, const Value&, Args args) {
    const Value v = Arg(args, 0);
    if (v.IsNullish()) return Value::Obj(vm.NewObject());
    return Value::Obj(vm.ToObject(v));
}

Value ObjectToString(Vm&, const Value& self, Args) {
    if (self.IsObject() && self.object->IsFunction()) return Value::Str("[type Function]");
    return Value::Str("[object Object]");
}

Value ObjectValueOf(Vm&, const Value& self, Args) {
    if (self.IsObject()) {
        // Only these three wrapper kinds have a primitive to unwrap; a plain object or a function
        // answers with itself.
        const Object* o = self.object;
        if (o->kind == ObjectKind::Boolean || o->kind == ObjectKind::Number ||
            o->kind == ObjectKind::String)
            return o->primitive;
    }
    return self;
}

Value HasOwnProperty(Vm& vm, const Value& self, Args args) {
    if (!self.IsObject() || args.empty()) return Value::Bool(false);
    return Value::Bool(vm.HasOwn(self.object, vm.ToString(args[0])));
}

Value IsPropertyEnumerable(Vm& vm, const Value& self, Args args) {
    if (!self.IsObject() || args.empty()) return Value::Bool(false);
    const Property* p = self.object->Find(vm.ToString(args[0]));
    // The null test has to come first, since the other two tests read through p.
    return Value::Bool(p != nullptr && vm.Visible(*p) && !(p->flags & kDontEnum));
}

Value IsPrototypeOf(Vm&, const Value& self, Args args) {
    const Value v = Arg(args, 0);
    if (!self.IsObject() || !v.IsObject()) return Value::Bool(false);
    // The walk starts at v's prototype, so an object is not its own prototype. The cap of 256
    // links ends the loop when a script has tied a chain into a ring.
    int hops = 0;
    for (Object* o = v.object->proto; o != nullptr && hops < 256; o = o->proto, ++hops)
        if (o == self.object) return Value::Bool(true);
    return Value::Bool(false);
}

Value AddProperty(Vm& vm, const Value& self, Args args) {
    if (!self.IsObject() || args.size() < 2) return Value::Bool(false);
    const std::string name = vm.ToString(args[0]);
    const Value getter = args[1];
    const Value setter = Arg(args, 2);
    if (name.empty() || !getter.IsObject() || !getter.object->IsFunction())
        return Value::Bool(false);
    // Stays null for an explicit null setter, which is accepted; any other value that is not a
    // function refuses the call.
    Object* setterObject = nullptr;
    if (setter.IsObject() && setter.object->IsFunction()) setterObject = setter.object;
    else if (!setter.IsNull()) return Value::Bool(false);
    // Ensure may create the property, so it runs after all the checks: a refused call leaves the
    // object as it was.
    Property& p = self.object->Ensure(name);
    p.getter = getter.object;
    // The value the property held stays under the accessors (a watcher sees it as the old one).
    p.setter = setterObject;
    return Value::Bool(true);
}

Value Watch(Vm& vm, const Value& self, Args args) {
    if (!self.IsObject() || args.size() < 2) return Value::Bool(false);
    const Value cb = args[1];
    if (!cb.IsObject() || !cb.object->IsFunction()) return Value::Bool(false);
    Object* o = self.object;
    // There is one watch for a key, so watching a name again replaces both the callback and the
    // extra value kept for it. Unwatch has to build its key the same way to find the entry.
    o->watches[o->Key(vm.ToString(args[0]))] = Object::Watch{cb.object, Arg(args, 2)};
    return Value::Bool(true);
}

Value Unwatch(Vm& vm, const Value& self, Args args) {
    if (!self.IsObject() || args.empty()) return Value::Bool(false);
    Object* o = self.object;
    // True only when a watch was there: a second unwatch of the same name gives false.
    return Value::Bool(o->watches.erase(o->Key(vm.ToString(args[0]))) > 0);
}

Value RegisterClass(Vm& vm, const Value&, Args args) {
    if (args.size() < 2) return Value::Bool(false);
    // Only a function registers a class, and null removes one.
    const bool isClass = args[1].IsObject() && args[1].object->IsFunction();
    if (!isClass && !args[1].IsNull()) return Value::Bool(false);
    Value registry = vm.GetOf(vm.Global(), "__registeredClasses");
    // The table is made on first use, even when that first call is a removal.
    if (!registry.IsObject()) {
        registry = Value::Obj(vm.NewObject());
        vm.Hidden(vm.Global(), "__registeredClasses", registry, kDontEnum);
    }
    // A removal writes null under the name instead of erasing the entry.
    vm.SetOf(registry.object, vm.ToString(args[0]), args[1]);
    return Value::Bool(true);
}

Value FunctionCall(Vm& vm, const Value&, Args) {
    // Arguments are ignored and no source text is compiled; each call makes a new function that
    // returns undefined.
    return Value::Obj(vm.NewNative([](Vm&, const Value&, Args) { return Value{}; }));
}

Value ThisFor(Vm& vm, const Value& v) {
    // Null and undefined skip the conversion, and a conversion that yields no object also falls
    // back to the global one.
    Object* o = v.IsNullish() ? nullptr : vm.ToObject(v);
    return Value::Obj(o != nullptr ? o : vm.Global());
}

Value FunctionProtoCall(Vm& vm, const Value& self, Args args) {
    Value thisArg = Arg(args, 0);
    // The first argument is the receiver, so f.call(o, 1, 2) passes on (1, 2). An empty span is
    // kept as it is, because subspan(1) would reach past its end.
    Args rest = args.empty() ? args : args.subspan(1);
    // Without an object to run on, a function called this way runs on _global; a primitive
    // is made an object.
    thisArg = ThisFor(vm, thisArg);
    return vm.Call(self, thisArg, rest);
}

Value FunctionApply(Vm& vm, const Value& self, Args args) {
    const Value thisArg = ThisFor(vm, Arg(args, 0));
    std::vector<Value> list;
    const Value a = Arg(args, 1);
    if (a.IsObject()) {
        const double n = vm.ToNumber(vm.GetOf(a.object, "length"));
        // NaN and negative lengths fail n > 0 and give no arguments. The cap bounds the loop and
        // keeps the cast in range; a length of 2.7 reads elements 0 and 1.
        const size_t count = n > 0 ? static_cast<size_t>(std::min(n, 65536.0)) : 0;
        for (size_t i = 0; i < count; ++i) list.push_back(vm.GetOf(a.object, std::to_string(i)));
    }
    return vm.Call(self, thisArg, list);
}

}  // namespace

void InstallObjectBuiltins(Vm& vm) {
    Object* proto = vm.ObjectProto();
    Object* ctor = vm.NewClass(ObjectCall, proto);
    vm.Method(proto, "toString", ObjectToString);
    vm.Method(proto, "valueOf", ObjectValueOf);
    vm.Method(proto, "hasOwnProperty", HasOwnProperty);
    vm.Method(proto, "isPropertyEnumerable", IsPropertyEnumerable);
    vm.Method(proto, "isPrototypeOf", IsPrototypeOf);
    vm.Method(proto, "addProperty", AddProperty);
    vm.Method(proto, "watch", Watch);
    vm.Method(proto, "unwatch", Unwatch);
    // This one goes on the constructor, so scripts call it as Object.registerClass and instances
    // don't inherit it.
    vm.Method(ctor, "registerClass", RegisterClass);
    vm.Hidden(vm.Global(), "Object", Value::Obj(ctor));
}

void InstallFunctionBuiltins(Vm& vm) {
    Object* proto = vm.FunctionProto();
    Object* ctor = vm.NewClass(FunctionCall, proto);
    vm.Method(proto, "call", FunctionProtoCall);
    vm.Method(proto, "apply", FunctionApply);
    vm.Hidden(vm.Global(), "Function", Value::Obj(ctor));
}

}  // namespace movie::script
