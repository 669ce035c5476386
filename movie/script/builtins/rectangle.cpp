// flash.geom.Rectangle: a plain record of x, y, width and height that scripts read and write
// freely.

#include "movie/script/builtins/builtins.h"

namespace movie::script {

namespace {

// Builds flash.geom.Rectangle as an ordinary object with four properties and no native state
// behind it. The installer needs flash.geom to exist already and does nothing without it;
// NewGeomRectangle later finds the class by the same path.
Value RectangleConstruct(Vm& vm, const Value& self, Args args) {
    if (!self.IsObject()) return {};
    const char* names[] = {"x", "y", "width", "height"};
    // Zeros are filled in only when there are no arguments at all; with some given, a missing one
    // is left to Arg.
    for (size_t i = 0; i < 4; ++i)
        vm.SetOf(self.object, names[i], args.empty() ? Value::Number(0) : Arg(args, i));
    return {};
}

Value RectangleToString(Vm& vm, const Value& self, Args) {
    return Value::Str("(x=" + vm.ToString(vm.Get(self, "x")) + ", y=" +
                      vm.ToString(vm.Get(self, "y")) + ", w=" +
                      vm.ToString(vm.Get(self, "width")) + ", h=" +
                      vm.ToString(vm.Get(self, "height")) + ")");
}

}  // namespace

Value NewGeomRectangle(Vm& vm, double x, double y, double width, double height) {
    Object* flash = vm.Lookup("flash");
    const Value geom = flash ? vm.GetOf(flash, "geom") : Value{};
    // Looked up again on each call, so a Rectangle that a script has put in this place is the one
    // constructed.
    const Value ctor = geom.IsObject() ? vm.GetOf(geom.object, "Rectangle") : Value{};
    Value args[] = {Value::Number(x), Value::Number(y), Value::Number(width),
                    Value::Number(height)};
    return vm.Construct(ctor, args);
}

void InstallRectangleBuiltins(Vm& vm) {
    Object* flash = vm.Lookup("flash");
    const Value geom = flash ? vm.GetOf(flash, "geom") : Value{};
    if (!geom.IsObject()) return;
    Object* proto = vm.NewObject();
    Object* rectangle = vm.NewClass(RectangleConstruct, proto);
    vm.Method(proto, "toString", RectangleToString);
    // Flags of 0 leave out kDontEnum, so the class can be enumerated in flash.geom.
    vm.Hidden(geom.object, "Rectangle", Value::Obj(rectangle), 0);
}

}  // namespace movie::script
