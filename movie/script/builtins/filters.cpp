// flash.filters: each filter a record of settings kept beside its properties, read and written
// through getter/setter pairs on its class's prototype, so values are checked and clamped as
// they are set. The records are plain data the renderer can later draw from.

#include <array>
#include <algorithm>
#include <cmath>
#include <optional>

#include "movie/script/builtins/builtins.h"

namespace movie::script {

namespace {

// Picks how Convert treats a value and what Default starts it with. Point is the odd one: its
// value lives in FilterData's pointX and pointY, not in the values list.
enum class Kind : uint8_t { Number, Integer, Color, Alpha, Bool, Text, Point, Any };

// One row per property of a filter. A row's place in the table is the setting's identity: it
// selects the accessor pair and, less the filter's first row, the slot in FilterData::values and
// the constructor argument. The rows of one filter must therefore stay together and in order.
struct Setting {
    const char* filter;
    const char* name;
    Kind kind;
    double fallback = 0;         // numbers and flags
    const char* text = nullptr;  // texts
    // Used for Number and Integer only; the other kinds have fixed rules in Convert.
    double min = -1e300, max = 1e300;
};

// The same bound as Setting's defaults, for rows that need no practical limit. Clamping to it
// still turns an infinity into a finite number.
constexpr double kBig = 1e300;

// In each filter's constructor order.
constexpr std::array<Setting, 42> kSettings{{
    {"BlurFilter", "blurX", Kind::Number, 4, nullptr, 0, 255},
    {"BlurFilter", "blurY", Kind::Number, 4, nullptr, 0, 255},
    {"BlurFilter", "quality", Kind::Integer, 1, nullptr, 0, 15},
    {"GlowFilter", "color", Kind::Color, 0xFF0000},
    {"GlowFilter", "alpha", Kind::Alpha, 1},
    {"GlowFilter", "blurX", Kind::Number, 6, nullptr, 0, 255},
    {"GlowFilter", "blurY", Kind::Number, 6, nullptr, 0, 255},
    {"GlowFilter", "strength", Kind::Number, 2, nullptr, 0, 255},
    {"GlowFilter", "quality", Kind::Integer, 1, nullptr, 0, 15},
    {"GlowFilter", "inner", Kind::Bool, 0},
    {"GlowFilter", "knockout", Kind::Bool, 0},
    {"DropShadowFilter", "distance", Kind::Number, 4, nullptr, -kBig, kBig},
    {"DropShadowFilter", "angle", Kind::Number, 45, nullptr, -kBig, kBig},
    {"DropShadowFilter", "color", Kind::Color, 0},
    {"DropShadowFilter", "alpha", Kind::Alpha, 1},
    {"DropShadowFilter", "blurX", Kind::Number, 4, nullptr, 0, 255},
    {"DropShadowFilter", "blurY", Kind::Number, 4, nullptr, 0, 255},
    {"DropShadowFilter", "strength", Kind::Number, 1, nullptr, 0, 255},
    {"DropShadowFilter", "quality", Kind::Integer, 1, nullptr, 0, 15},
    {"DropShadowFilter", "inner", Kind::Bool, 0},
    {"DropShadowFilter", "knockout", Kind::Bool, 0},
    {"DropShadowFilter", "hideObject", Kind::Bool, 0},
    {"BevelFilter", "distance", Kind::Number, 4, nullptr, -kBig, kBig},
    {"BevelFilter", "angle", Kind::Number, 45, nullptr, -kBig, kBig},
    {"BevelFilter", "highlightColor", Kind::Color, 0xFFFFFF},
    {"BevelFilter", "highlightAlpha", Kind::Alpha, 1},
    {"BevelFilter", "shadowColor", Kind::Color, 0},
    {"BevelFilter", "shadowAlpha", Kind::Alpha, 1},
    {"BevelFilter", "blurX", Kind::Number, 4, nullptr, 0, 255},
    {"BevelFilter", "blurY", Kind::Number, 4, nullptr, 0, 255},
    {"BevelFilter", "strength", Kind::Number, 1, nullptr, 0, 255},
    {"BevelFilter", "quality", Kind::Integer, 1, nullptr, 0, 15},
    {"BevelFilter", "type", Kind::Text, 0, "inner"},
    {"BevelFilter", "knockout", Kind::Bool, 0},
    {"DisplacementMapFilter", "mapBitmap", Kind::Any},
    {"DisplacementMapFilter", "mapPoint", Kind::Point},
    {"DisplacementMapFilter", "componentX", Kind::Integer, 0, nullptr, -kBig, kBig},
    {"DisplacementMapFilter", "componentY", Kind::Integer, 0, nullptr, -kBig, kBig},
    {"DisplacementMapFilter", "scaleX", Kind::Number, 0, nullptr, -65535, 65535},
    {"DisplacementMapFilter", "scaleY", Kind::Number, 0, nullptr, -65535, 65535},
    {"DisplacementMapFilter", "mode", Kind::Text, 0, "wrap"},
    {"DisplacementMapFilter", "color", Kind::Color, 0},
}};

// Hangs on the script object's data pointer, which owns it. The filter name tells the records of
// the five classes apart, as they all share this type.
struct FilterData final : NativeData {
    std::string filter;
    // The Point setting has a slot here too, which stays undefined, so that the slots after it
    // keep their places.
    std::vector<Value> values;  // one per setting of the filter, in table order
    double pointX = 0, pointY = 0;  // mapPoint, kept as the player keeps it: whole numbers
    // Reports the objects held in settings, such as a mapBitmap. The point is kept as two numbers
    // and has no object to report.
    void ForEachObject(const std::function<void(Object*)>& f) const override {
        for (const Value& v : values)
            if (v.IsObject()) f(v.object);
    }
};

// The first setting of a filter in the table.
size_t FirstOf(std::string_view filter) {
    // The table holds C strings, but the string_view operand makes this compare the text, not the
    // pointers. An unknown name gives the table's size, which makes the loops that start from it
    // run zero times.
    for (size_t i = 0; i < kSettings.size(); ++i)
        if (kSettings[i].filter == filter) return i;
    return kSettings.size();
}

// Accessors can be called on objects of another class, so the record must exist and belong to the
// filter of this setting. The blurX getter of GlowFilter, for one, gets null for a BlurFilter.
FilterData* DataOf(const Value& self, size_t setting) {
    if (!self.IsObject()) return nullptr;
    auto* d = dynamic_cast<FilterData*>(self.object->data.get());
    return d != nullptr && d->filter == kSettings[setting].filter ? d : nullptr;
}

// A number as the player keeps a whole one: NaN and out-of-range values become the lowest.
double Whole(double n) {
    // The fraction is dropped towards zero: 3.9 gives 3 and -3.9 gives -3. A value such as 1e10
    // gives -2147483648, not the nearest limit.
    if (!std::isfinite(n) || n >= 2147483648.0 || n < -2147483648.0) return -2147483648.0;
    return std::trunc(n);
}

// The one place where a script's value becomes a stored setting, for constructors and setters
// alike. The conversions can run script code and throw, so callers store the result only after it
// returns.
Value Convert(Vm& vm, const Setting& s, const Value& v) {
    switch (s.kind) {
        case Kind::Number: {
            const double n = vm.ToNumber(v);
            // NaN is tested first because clamp would let it through. For a blurX, 300 becomes
            // 255, -5 becomes 0 and NaN becomes 0.
            return Value::Number(std::isnan(n) ? 0 : std::clamp(n, s.min, s.max));
        }
        case Kind::Integer: {
            const double n = vm.ToNumber(v);
            // Made whole before the clamp, so a quality of 20 ends as 15.
            return Value::Number(std::clamp(static_cast<double>(ToInt32(n)), s.min, s.max));
        }
        case Kind::Color:
            // Only the low 24 bits are kept: 0xFF123456 is stored as 0x123456.
            return Value::Number(static_cast<double>(ToUint32(vm.ToNumber(v)) & 0xFFFFFFu));
        case Kind::Alpha: {
            const double n = vm.ToNumber(v);
            return Value::Number(std::isnan(n) ? 0 : std::clamp(n, 0.0, 1.0));
        }
        case Kind::Bool:
            return Value::Bool(vm.ToBool(v));
        case Kind::Text:
            return Value::Str(vm.ToString(v));
        case Kind::Point:
        case Kind::Any:
            // Kept as given, with no check of its type. Point settings are sent to SetPoint by the
            // callers and do not come this way.
            return v;
    }
    return v;
}

// Both coordinates are read even when the first throws; the first throw goes on once both are
// kept. A value without both coordinates sets the origin.
void SetPoint(Vm& vm, FilterData& d, const Value& v) {
    const Value x = v.IsObject() ? vm.Get(v, "x") : Value{};
    const Value y = v.IsObject() ? vm.Get(v, "y") : Value{};
    if (x.IsUndefined() || y.IsUndefined()) {
        // The origin is stored before the conversion below, so it stands even if that throws.
        d.pointX = d.pointY = 0;
        // Reading the coordinate that is there may still throw.
        std::optional<ScriptThrow> thrown;
        for (const Value& c : {x, y}) {
            if (c.IsUndefined()) continue;
            try {
                // The result is dropped; the call is made for what the conversion itself does,
                // such as running a script's valueOf.
                vm.ToNumber(c);
            } catch (const ScriptThrow& t) {
                if (!thrown) thrown = t;
            }
        }
        if (thrown) throw *thrown;
        return;
    }
    std::optional<ScriptThrow> thrown;
    double out[2] = {0, 0};
    const Value* coords[2] = {&x, &y};
    for (int i = 0; i < 2; ++i) {
        try {
            out[i] = Whole(vm.ToNumber(*coords[i]));
        } catch (const ScriptThrow& t) {
            // A coordinate that threw counts as NaN, so it is stored as -2147483648 while the
            // other keeps its own value.
            out[i] = Whole(std::nan(""));
            if (!thrown) thrown = t;
        }
    }
    d.pointX = out[0];
    d.pointY = out[1];
    if (thrown) throw *thrown;
}

// A native function is handed no word of which property it serves, so the setting's index is built
// into it, one instance per row.
template <size_t I>
Value Getter(Vm& vm, const Value& self, Args) {
    FilterData* d = DataOf(self, I);
    if (d == nullptr) return {};
    // Each read makes a new Point, so changing a field of the one returned leaves the filter as it
    // was. A script has to assign the whole point back.
    if (kSettings[I].kind == Kind::Point) return NewGeomPoint(vm, d->pointX, d->pointY);
    // GlowFilter's blurX is row 5 and the filter starts at row 3, so its value is in slot 2.
    return d->values[I - FirstOf(kSettings[I].filter)];
}

template <size_t I>
Value Setter(Vm& vm, const Value& self, Args args) {
    FilterData* d = DataOf(self, I);
    if (d == nullptr) return {};
    if (kSettings[I].kind == Kind::Point) {
        SetPoint(vm, *d, Arg(args, 0));
        return {};
    }
    // If the conversion throws, the assignment is not reached and the old value stays.
    d->values[I - FirstOf(kSettings[I].filter)] = Convert(vm, kSettings[I], Arg(args, 0));
    return {};
}

template <size_t... I>
std::array<std::pair<NativeFunction, NativeFunction>, sizeof...(I)> Accessors(
    std::index_sequence<I...>) {
    return {{{Getter<I>, Setter<I>}...}};
}

// Pair i serves row i of kSettings. A template index must be known at compile time; this table
// lets DefineFilters pick accessors in an ordinary loop.
const auto kAccessors = Accessors(std::make_index_sequence<kSettings.size()>{});

Value Default(const Setting& s) {
    switch (s.kind) {
        case Kind::Bool: return Value::Bool(s.fallback != 0);
        case Kind::Text: return Value::Str(s.text ? s.text : "");
        case Kind::Point:
        case Kind::Any: return {};
        // Number, Integer, Color and Alpha all start from the numeric fallback, which the table
        // must give within range, as it does not pass through Convert.
        default: return Value::Number(s.fallback);
    }
}

// Every filter's constructor: the arguments are converted first (so their valueOf runs), and an
// object that already is a filter keeps what it has.
Value Construct(Vm& vm, const Value& self, Args args, std::string_view filter) {
    if (!self.IsObject()) return {};
    const size_t first = FirstOf(filter);
    // Filled apart from the object, so a conversion that throws leaves the object without a
    // half-set record.
    auto data = std::make_unique<FilterData>();
    data->filter = std::string(filter);
    // Every setting gets its slot before the arguments are looked at, so argument i can go
    // straight to slot i.
    for (size_t i = first; i < kSettings.size() && kSettings[i].filter == filter; ++i)
        data->values.push_back(Default(kSettings[i]));
    // Arguments beyond the filter's last setting are ignored and not converted.
    for (size_t i = 0; i < args.size() && first + i < kSettings.size() &&
                       kSettings[first + i].filter == filter;
         ++i) {
        // An undefined argument keeps the default, which lets a script skip one in the middle.
        if (args[i].IsUndefined()) continue;
        const Setting& s = kSettings[first + i];
        if (s.kind == Kind::Point) {
            SetPoint(vm, *data, args[i]);
        } else {
            data->values[i] = Convert(vm, s, args[i]);
        }
    }
    if (self.object->data == nullptr) self.object->data = std::move(data);
    return {};
}

// The names must match the table's filter column exactly: a class whose name has no rows there
// would get no properties.
constexpr std::array<const char*, 5> kFilters{"BlurFilter", "GlowFilter", "DropShadowFilter",
                                              "BevelFilter", "DisplacementMapFilter"};

template <size_t F>
Value ConstructFilter(Vm& vm, const Value& self, Args args) {
    return Construct(vm, self, args, kFilters[F]);
}

Value Clone(Vm& vm, const Value& self, Args) {
    const auto* d = self.IsObject() ? dynamic_cast<FilterData*>(self.object->data.get()) : nullptr;
    if (d == nullptr) return {};
    // Takes the prototype of the object itself, so a copy stays of the same class; no constructor
    // runs.
    Object* copy = vm.Allocate(ObjectKind::Plain, self.object->proto);
    copy->data = std::make_unique<FilterData>(*d);
    // The settings are copied one by one, so the two filters change separately, but a mapBitmap
    // object is shared by both.
    return Value::Obj(copy);
}

template <size_t... F>
void DefineFilters(Vm& vm, Object* package, std::index_sequence<F...>) {
    // Expanded in kFilters order, so one index serves both the name and the constructor.
    const NativeFunction constructors[] = {ConstructFilter<F>...};
    for (size_t f = 0; f < kFilters.size(); ++f) {
        Object* proto = vm.NewObject();
        Object* ctor = vm.NewClass(constructors[f], proto);
        for (size_t i = FirstOf(kFilters[f]); i < kSettings.size() && kSettings[i].filter ==
                                                                            std::string_view(kFilters[f]);
             ++i) {
            Property& p = proto->Ensure(kSettings[i].name);
            p.getter = vm.NewNative(kAccessors[i].first);
            p.setter = vm.NewNative(kAccessors[i].second);
            // Without kDontEnum, so the settings show in a for-in.
            p.flags = kDontDelete;
        }
        vm.Method(proto, "clone", Clone);
        vm.Hidden(package, kFilters[f], Value::Obj(ctor), 0);
    }
}

}  // namespace

void InstallFilterBuiltins(Vm& vm) {
    // The flash object is made by InstallGeomBuiltins, which has to run first; without it no
    // filter is defined.
    Object* flash = vm.Lookup("flash");
    if (flash == nullptr) return;
    Object* filters = vm.NewObject();
    DefineFilters(vm, filters, std::make_index_sequence<kFilters.size()>{});
    vm.Hidden(flash, "filters", Value::Obj(filters), 0);
}

}  // namespace movie::script
