// flash.geom: Point and Matrix, plain script objects whose fields scripts read and write freely.
// Their methods read the fields back each time, so a field set to something that is not a
// number takes part as the number conversion makes of it.

#include <cmath>

#include "movie/script/builtins/builtins.h"

namespace movie::script {

namespace {

// Looked up by name on each call and not cached, so if a script replaces flash.geom.Point, the
// methods here build and test against the replacement. Null when a step on the way is not an
// object.
Object* PointClass(Vm& vm) {
    Value flash = vm.GetOf(vm.Global(), "flash");
    if (!flash.IsObject()) return nullptr;
    Value geom = vm.GetOf(flash.object, "geom");
    if (!geom.IsObject()) return nullptr;
    Value point = vm.GetOf(geom.object, "Point");
    return point.IsObject() ? point.object : nullptr;
}

// The conversion may run a script's valueOf, so a read can have effects or throw.
double Field(Vm& vm, const Value& o, std::string_view name) {
    return vm.ToNumber(vm.Get(o, name));
}

// A new Point made the way a script's `new flash.geom.Point(x, y)` makes it.
Value MakePoint(Vm& vm, double x, double y) {
    Object* ctor = PointClass(vm);
    if (ctor == nullptr) return {};
    Value args[] = {Value::Number(x), Value::Number(y)};
    return vm.Construct(Value::Obj(ctor), args);
}

// Goes by class, not shape: an object that merely has x and y is not a Point.
bool IsPoint(Vm& vm, const Value& v) {
    Object* ctor = PointClass(vm);
    return ctor != nullptr && v.IsObject() && vm.InstanceOf(v, ctor);
}

Value PointConstruct(Vm& vm, const Value& self, Args args) {
    if (!self.IsObject()) return {};
    // Without arguments a point is the origin; with some, each field takes what was given.
    if (args.empty()) {
        vm.SetOf(self.object, "x", Value::Number(0));
        vm.SetOf(self.object, "y", Value::Number(0));
    } else {
        // Stored without conversion: new Point("3") has the string "3" as x and undefined as y.
        vm.SetOf(self.object, "x", Arg(args, 0));
        vm.SetOf(self.object, "y", Arg(args, 1));
    }
    return {};
}

Value PointToString(Vm& vm, const Value& self, Args) {
    // Shows the fields as they are stored, without making numbers of them first.
    return Value::Str("(x=" + vm.ToString(vm.Get(self, "x")) + ", y=" +
                      vm.ToString(vm.Get(self, "y")) + ")");
}

// Gives a new point and leaves both operands alone: (1, 2) plus (3, 4) is (4, 6). The other
// operand need not be a Point, as only its x and y are read.
Value PointAdd(Vm& vm, const Value& self, Args args) {
    const Value other = Arg(args, 0);
    return MakePoint(vm, Field(vm, self, "x") + Field(vm, other, "x"),
                     Field(vm, self, "y") + Field(vm, other, "y"));
}

Value PointSubtract(Vm& vm, const Value& self, Args args) {
    const Value other = Arg(args, 0);
    return MakePoint(vm, Field(vm, self, "x") - Field(vm, other, "x"),
                     Field(vm, self, "y") - Field(vm, other, "y"));
}

Value PointEquals(Vm& vm, const Value& self, Args args) {
    const Value other = Arg(args, 0);
    if (!IsPoint(vm, other)) return Value::Bool(false);
    // Strict, with no conversion: an x of "1" does not equal an x of 1, though add would treat
    // them alike.
    return Value::Bool(vm.StrictEquals(vm.Get(self, "x"), vm.Get(other, "x")) &&
                       vm.StrictEquals(vm.Get(self, "y"), vm.Get(other, "y")));
}

Value PointClone(Vm& vm, const Value& self, Args) {
    Object* ctor = PointClass(vm);
    if (ctor == nullptr) return {};
    // Read with Get and not Field, so a field that is not a number passes to the copy unchanged.
    Value args[] = {vm.Get(self, "x"), vm.Get(self, "y")};
    return vm.Construct(Value::Obj(ctor), args);
}

// Changes the point itself, where add makes a new one. Both fields become numbers even if they
// held something else.
Value PointOffset(Vm& vm, const Value& self, Args args) {
    if (!self.IsObject()) return {};
    vm.SetOf(self.object, "x", Value::Number(Field(vm, self, "x") + vm.ToNumber(Arg(args, 0))));
    vm.SetOf(self.object, "y", Value::Number(Field(vm, self, "y") + vm.ToNumber(Arg(args, 1))));
    return {};
}

Value PointLength(Vm& vm, const Value& self, Args) {
    // Worked out at each read, so it follows changes to x and y: (3, 4) gives 5.
    return Value::Number(std::hypot(Field(vm, self, "x"), Field(vm, self, "y")));
}

Value PointNormalize(Vm& vm, const Value& self, Args args) {
    if (!self.IsObject()) return {};
    const double length = std::hypot(Field(vm, self, "x"), Field(vm, self, "y"));
    // A point of no length, or one whose length is not a number, is left as it is.
    if (!(length > 0)) return {};
    // Worked out before either field is written, so both are scaled by the original length. (3, 4)
    // normalized to 10 has length 5 and scale 2, and becomes (6, 8).
    const double scale = vm.ToNumber(Arg(args, 0)) / length;
    vm.SetOf(self.object, "x", Value::Number(Field(vm, self, "x") * scale));
    vm.SetOf(self.object, "y", Value::Number(Field(vm, self, "y") * scale));
    return {};
}

Value PointDistance(Vm& vm, const Value&, Args args) {
    const Value a = Arg(args, 0), b = Arg(args, 1);
    // The first must be a Point: the distance is its subtract's length.
    if (!IsPoint(vm, a)) return {};
    // The second argument may be any value; its x and y are converted like other fields.
    return Value::Number(std::hypot(Field(vm, a, "x") - Field(vm, b, "x"),
                                    Field(vm, a, "y") - Field(vm, b, "y")));
}

Value PointInterpolate(Vm& vm, const Value&, Args args) {
    const Value a = Arg(args, 0), b = Arg(args, 1);
    const double f = vm.ToNumber(Arg(args, 2));
    const double bx = Field(vm, b, "x"), by = Field(vm, b, "y");
    // Starts from the second point: f of 0 gives b and f of 1 gives a. With a.x 10, b.x 2 and f
    // 0.25, x is 2 + 0.25 * 8 = 4. An f outside 0..1 is not clamped and goes past the ends.
    return MakePoint(vm, bx + f * (Field(vm, a, "x") - bx), by + f * (Field(vm, a, "y") - by));
}

Value PointPolar(Vm& vm, const Value&, Args args) {
    const double length = vm.ToNumber(Arg(args, 0));
    const double angle = vm.ToNumber(Arg(args, 1));
    // The angle is in radians, as cos and sin take it.
    return MakePoint(vm, length * std::cos(angle), length * std::sin(angle));
}

// The order of the constructor's arguments, of SetMatrix's values and of toString's text; clone
// relies on it to hand the fields back to the constructor.
constexpr const char* kMatrixFields[] = {"a", "b", "c", "d", "tx", "ty"};

// Takes an array of exactly six, so the loop cannot run past its end.
void SetMatrix(Vm& vm, Object* m, const double (&v)[6]) {
    for (int i = 0; i < 6; ++i) vm.SetOf(m, kMatrixFields[i], Value::Number(v[i]));
}

Value MatrixConstruct(Vm& vm, const Value& self, Args args) {
    if (!self.IsObject()) return {};
    // Without arguments the identity; with some, each field takes what was given.
    if (args.empty()) {
        SetMatrix(vm, self.object, {1, 0, 0, 1, 0, 0});
        return {};
    }
    // One argument is enough to leave the identity behind: new Matrix(2) has a of 2 and the other
    // five undefined.
    for (size_t i = 0; i < 6; ++i) vm.SetOf(self.object, kMatrixFields[i], Arg(args, i));
    return {};
}

Value MatrixToString(Vm& vm, const Value& self, Args) {
    std::string out = "(";
    for (int i = 0; i < 6; ++i) {
        if (i) out += ", ";
        out += std::string(kMatrixFields[i]) + "=" + vm.ToString(vm.Get(self, kMatrixFields[i]));
    }
    return Value::Str(out + ")");
}

Value MatrixIdentity(Vm& vm, const Value& self, Args) {
    if (self.IsObject()) SetMatrix(vm, self.object, {1, 0, 0, 1, 0, 0});
    return {};
}

Value MatrixClone(Vm& vm, const Value& self, Args) {
    Value flash = vm.GetOf(vm.Global(), "flash");
    Value geom = flash.IsObject() ? vm.GetOf(flash.object, "geom") : Value{};
    Value ctor = geom.IsObject() ? vm.GetOf(geom.object, "Matrix") : Value{};
    std::vector<Value> fields;
    // Raw values again, not numbers. Six arguments are passed even when all are undefined, so the
    // copy does not turn into the identity.
    for (const char* f : kMatrixFields) fields.push_back(vm.Get(self, f));
    return vm.Construct(ctor, fields);
}

Value MatrixTranslate(Vm& vm, const Value& self, Args args) {
    if (!self.IsObject()) return {};
    // Only the offset moves. The distance is added as given, not scaled or turned by a, b, c and
    // d.
    vm.SetOf(self.object, "tx", Value::Number(Field(vm, self, "tx") + vm.ToNumber(Arg(args, 0))));
    vm.SetOf(self.object, "ty", Value::Number(Field(vm, self, "ty") + vm.ToNumber(Arg(args, 1))));
    return {};
}

Value MatrixTransformPoint(Vm& vm, const Value& self, Args args) {
    const Value p = Arg(args, 0);
    // Any object with x and y will do as the point; the result is a new Point and the argument is
    // not changed.
    const double x = Field(vm, p, "x"), y = Field(vm, p, "y");
    // With a and d 2, b and c 0, tx 5 and ty 1, the point (3, 4) becomes (2 * 3 + 5, 2 * 4 + 1) =
    // (11, 9).
    return MakePoint(vm, Field(vm, self, "a") * x + Field(vm, self, "c") * y + Field(vm, self, "tx"),
                     Field(vm, self, "b") * x + Field(vm, self, "d") * y + Field(vm, self, "ty"));
}

}  // namespace

// Lets the other built-ins make points, as the mapPoint getter does. Gives undefined if
// flash.geom.Point is no longer an object.
Value NewGeomPoint(Vm& vm, double x, double y) {
    return MakePoint(vm, x, y);
}

void InstallGeomBuiltins(Vm& vm) {
    Object* flash = vm.NewObject();
    Object* geom = vm.NewObject();
    // The package object that InstallFilterBuiltins later looks up and adds to.
    vm.Hidden(vm.Global(), "flash", Value::Obj(flash));
    vm.Hidden(flash, "geom", Value::Obj(geom), 0);

    Object* pointProto = vm.NewObject();
    Object* point = vm.NewClass(PointConstruct, pointProto);
    vm.Method(pointProto, "toString", PointToString);
    vm.Method(pointProto, "add", PointAdd);
    vm.Method(pointProto, "subtract", PointSubtract);
    vm.Method(pointProto, "equals", PointEquals);
    vm.Method(pointProto, "clone", PointClone);
    vm.Method(pointProto, "offset", PointOffset);
    vm.Method(pointProto, "normalize", PointNormalize);
    Property& length = pointProto->Ensure("length");
    // Only a getter is given, as the length is derived from x and y; normalize is the way to
    // change it.
    length.getter = vm.NewNative(PointLength);
    length.flags = kDontEnum;
    // These three go on the class itself and not its prototype: they work on their arguments and
    // ignore self.
    vm.Method(point, "distance", PointDistance);
    vm.Method(point, "interpolate", PointInterpolate);
    vm.Method(point, "polar", PointPolar);
    vm.Hidden(geom, "Point", Value::Obj(point), 0);

    Object* matrixProto = vm.NewObject();
    Object* matrix = vm.NewClass(MatrixConstruct, matrixProto);
    vm.Method(matrixProto, "toString", MatrixToString);
    vm.Method(matrixProto, "identity", MatrixIdentity);
    vm.Method(matrixProto, "clone", MatrixClone);
    vm.Method(matrixProto, "translate", MatrixTranslate);
    vm.Method(matrixProto, "transformPoint", MatrixTransformPoint);
    vm.Hidden(geom, "Matrix", Value::Obj(matrix), 0);
}

}  // namespace movie::script
