// Number, Boolean and Math.

#include <cmath>
#include <limits>
#include <numbers>
#include <random>

#include "movie/script/builtins/builtins.h"

namespace movie::script {

namespace {

Value NumberCall(Vm& vm, const Value&, Args args) {
    // No argument gives 0, which differs from an explicit undefined: that one goes through
    // ToNumber.
    return Value::Number(args.empty() ? 0 : vm.ToNumber(args[0]));
}

Value NumberConstruct(Vm& vm, const Value&, Args args) {
    return Value::Obj(vm.Wrap(NumberCall(vm, {}, args)));
}

// Reads a Number wrapper's stored value directly. Going through ToNumber could call the object's
// valueOf, which leads back to this function.
double NumberOf(Vm& vm, const Value& self) {
    if (self.IsObject() && self.object->kind == ObjectKind::Number)
        return self.object->primitive.number;
    return vm.ToNumber(self);
}

Value NumberToStringMethod(Vm& vm, const Value& self, Args args) {
    const double n = NumberOf(vm, self);
    int radix = 10;
    // An explicit undefined counts as no radix and leaves 10. Other values are cut to an integer
    // and passed on without a range check here.
    if (!args.empty() && !args[0].IsUndefined()) radix = ToInt32(vm.ToNumber(args[0]));
    return Value::Str(NumberToRadix(n, radix));
}

Value NumberValueOf(Vm& vm, const Value& self, Args) {
    return Value::Number(NumberOf(vm, self));
}

// Called as a function without an argument, Boolean gives undefined; `new Boolean()` is false.
Value BooleanCall(Vm& vm, const Value&, Args args) {
    if (args.empty()) return {};
    return Value::Bool(vm.ToBool(args[0]));
}

// Wraps the converted value in an object, where BooleanCall returns it bare.
Value BooleanConstruct(Vm& vm, const Value&, Args args) {
    return Value::Obj(vm.Wrap(Value::Bool(!args.empty() && vm.ToBool(args[0]))));
}

// The wrapper's stored value has to be read here, because an object converts to true even when it
// wraps false.
bool BoolOf(Vm& vm, const Value& self) {
    if (self.IsObject() && self.object->kind == ObjectKind::Boolean)
        return self.object->primitive.boolean;
    return vm.ToBool(self);
}

Value BooleanToString(Vm& vm, const Value& self, Args) {
    return Value::Str(BoolOf(vm, self) ? "true" : "false");
}

Value BooleanValueOf(Vm& vm, const Value& self, Args) {
    return Value::Bool(BoolOf(vm, self));
}

// Adapts a plain double function to the native signature. A missing argument gives NaN without
// calling F, and extra arguments are ignored.
template <double (*F)(double)>
Value Unary(Vm& vm, const Value&, Args args) {
    if (args.empty()) return Value::Number(NAN);
    return Value::Number(F(vm.ToNumber(args[0])));
}

double Round(double x) {
    // Halves go up, towards positive infinity: 2.5 gives 3 and -2.5 gives -2. std::round would
    // give -3 for the latter.
    return std::floor(x + 0.5);
}

Value Atan2(Vm& vm, const Value&, Args args) {
    if (args.size() < 2) return Value::Number(NAN);
    // The arguments come as y, then x, the order of std::atan2.
    return Value::Number(std::atan2(vm.ToNumber(args[0]), vm.ToNumber(args[1])));
}

Value Pow(Vm& vm, const Value&, Args args) {
    if (args.size() < 2) return Value::Number(NAN);
    return Value::Number(std::pow(vm.ToNumber(args[0]), vm.ToNumber(args[1])));
}

Value Max(Vm& vm, const Value&, Args args) {
    // With nothing to compare, the result is the value that any number would replace.
    if (args.empty()) return Value::Number(-INFINITY);
    // Every argument is converted, in order, even when one is missing.
    const double a = vm.ToNumber(args[0]);
    if (args.size() < 2) return Value::Number(NAN);
    const double b = vm.ToNumber(args[1]);
    // Needed because comparisons with NaN are false: for NaN and 3, the line below would return 3.
    if (std::isnan(a) || std::isnan(b)) return Value::Number(NAN);
    // Only the first two arguments take part; later ones are neither converted nor compared.
    return Value::Number(a > b ? a : b);
}

Value Min(Vm& vm, const Value&, Args args) {
    if (args.empty()) return Value::Number(INFINITY);
    // Every argument is converted, in order, even when one is missing.
    const double a = vm.ToNumber(args[0]);
    if (args.size() < 2) return Value::Number(NAN);
    const double b = vm.ToNumber(args[1]);
    // As in Max, NaN has to be caught before the comparison, which would otherwise pick b.
    if (std::isnan(a) || std::isnan(b)) return Value::Number(NAN);
    return Value::Number(a < b ? a : b);
}

Value RandomValue(Vm&, const Value&, Args) {
    // The fixed seed makes each run of the program draw the same sequence. The generator is
    // static, so all Vm instances in the process draw from one stream, and a script's numbers
    // depend on what was drawn before it.
    static std::mt19937_64 generator(0x5eed);
    return Value::Number(std::uniform_real_distribution<double>(0, 1)(generator));
}

}  // namespace

void InstallNumberBuiltins(Vm& vm) {
    constexpr uint32_t kConstant = kDontEnum | kDontDelete | kReadOnly;
    Object* numberProto = vm.Allocate(ObjectKind::Number, vm.ObjectProto());
    // The prototype is itself a Number wrapper holding 0, so its own valueOf gives 0 through the
    // direct path in NumberOf.
    numberProto->primitive = Value::Number(0);
    // Takes two functions: NumberCall for a plain call, which returns a primitive, and
    // NumberConstruct for `new`, which returns a wrapper.
    Object* number = vm.NewClass(NumberCall, numberProto, NumberConstruct);
    vm.Method(numberProto, "toString", NumberToStringMethod);
    vm.Method(numberProto, "valueOf", NumberValueOf);
    vm.Hidden(number, "MAX_VALUE", Value::Number(std::numeric_limits<double>::max()), kConstant);
    // This is the smallest positive denormal, about 4.9e-324. numeric_limits min() would be the
    // smallest normal value, about 2.2e-308.
    vm.Hidden(number, "MIN_VALUE", Value::Number(std::numeric_limits<double>::denorm_min()),
              kConstant);
    vm.Hidden(number, "NaN", Value::Number(NAN), kConstant);
    vm.Hidden(number, "NEGATIVE_INFINITY", Value::Number(-INFINITY), kConstant);
    vm.Hidden(number, "POSITIVE_INFINITY", Value::Number(INFINITY), kConstant);
    vm.Hidden(vm.Global(), "Number", Value::Obj(number));

    Object* boolProto = vm.Allocate(ObjectKind::Boolean, vm.ObjectProto());
    // Likewise a wrapper, here of false, so BoolOf reads the stored value and does not see a true
    // object.
    boolProto->primitive = Value::Bool(false);
    Object* boolean = vm.NewClass(BooleanCall, boolProto, BooleanConstruct);
    vm.Method(boolProto, "toString", BooleanToString);
    vm.Method(boolProto, "valueOf", BooleanValueOf);
    vm.Hidden(vm.Global(), "Boolean", Value::Obj(boolean));

    Object* math = vm.NewObject();
    // The template parameter's type selects the double overload among the std functions of each
    // name.
    vm.Method(math, "abs", Unary<std::fabs>);
    vm.Method(math, "acos", Unary<std::acos>);
    vm.Method(math, "asin", Unary<std::asin>);
    vm.Method(math, "atan", Unary<std::atan>);
    vm.Method(math, "ceil", Unary<std::ceil>);
    vm.Method(math, "cos", Unary<std::cos>);
    vm.Method(math, "exp", Unary<std::exp>);
    vm.Method(math, "floor", Unary<std::floor>);
    vm.Method(math, "log", Unary<std::log>);
    // Uses the local Round for its treatment of negative halves.
    vm.Method(math, "round", Unary<Round>);
    vm.Method(math, "sin", Unary<std::sin>);
    vm.Method(math, "sqrt", Unary<std::sqrt>);
    vm.Method(math, "tan", Unary<std::tan>);
    vm.Method(math, "atan2", Atan2);
    vm.Method(math, "pow", Pow);
    vm.Method(math, "max", Max);
    vm.Method(math, "min", Min);
    vm.Method(math, "random", RandomValue);
    const std::pair<const char*, double> constants[] = {
        {"E", std::numbers::e},         {"LN10", std::numbers::ln10},
        {"LN2", std::numbers::ln2},     {"LOG10E", std::numbers::log10e},
        {"LOG2E", std::numbers::log2e}, {"PI", std::numbers::pi},
        {"SQRT1_2", std::numbers::sqrt2 / 2}, {"SQRT2", std::numbers::sqrt2}};
    // Flagged like the Number constants, so scripts can neither overwrite nor delete them, and
    // they stay out of enumeration.
    for (const auto& [name, value] : constants) vm.Hidden(math, name, Value::Number(value), kConstant);
    vm.Hidden(vm.Global(), "Math", Value::Obj(math));
}

}  // namespace movie::script
