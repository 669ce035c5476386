// TextFormat: a plain record of character and paragraph formats; every member starts null.

#include "movie/script/builtins/builtins.h"
#include "movie/script/builtins/text_format_object.h"

#include <cmath>

namespace movie::script {

namespace {

// Tells which of the three member pointers in a FormatMember row is the one to use.
enum class Member : uint8_t { Text, Number, Bool };

// One row ties a script name to one optional field of TextFormat. The pointer that matches kind
// must be set, since ValueOf and ReadTextFormatObject follow it without a null check.
struct FormatMember {
    const char* name;
    Member kind;
    std::optional<std::string> TextFormat::*text = nullptr;
    std::optional<double> TextFormat::*number = nullptr;
    std::optional<bool> TextFormat::*flag = nullptr;
};

// The constructor's arguments come first, in its order.
const FormatMember kMembers[] = {
    {"font", Member::Text, &TextFormat::font},
    {"size", Member::Number, nullptr, &TextFormat::size},
    {"color", Member::Number, nullptr, &TextFormat::color},
    {"bold", Member::Bool, nullptr, nullptr, &TextFormat::bold},
    {"italic", Member::Bool, nullptr, nullptr, &TextFormat::italic},
    {"underline", Member::Bool, nullptr, nullptr, &TextFormat::underline},
    {"url", Member::Text, &TextFormat::url},
    {"target", Member::Text, &TextFormat::target},
    {"align", Member::Text, &TextFormat::align},
    {"leftMargin", Member::Number, nullptr, &TextFormat::leftMargin},
    {"rightMargin", Member::Number, nullptr, &TextFormat::rightMargin},
    {"indent", Member::Number, nullptr, &TextFormat::indent},
    {"leading", Member::Number, nullptr, &TextFormat::leading},
    {"blockIndent", Member::Number, nullptr, &TextFormat::blockIndent},
    {"bullet", Member::Bool, nullptr, nullptr, &TextFormat::bullet},
    {"kerning", Member::Bool, nullptr, nullptr, &TextFormat::kerning},
    {"letterSpacing", Member::Number, nullptr, &TextFormat::letterSpacing},
};
// Counts the rows from font to leading, which the constructor fills by position; the four rows
// after them can be set by name only. A row added or moved among the first 13 shifts the meaning
// of script arguments.
constexpr size_t kConstructorArgs = 13;

// An empty optional becomes null, while 0, false and an empty string count as set and are passed
// on as they are.
Value ValueOf(const FormatMember& m, const TextFormat& f) {
    switch (m.kind) {
        case Member::Text:
            return (f.*m.text) ? Value::Str(*(f.*m.text)) : Value::Null();
        case Member::Number:
            return (f.*m.number) ? Value::Number(*(f.*m.number)) : Value::Null();
        case Member::Bool:
            return (f.*m.flag) ? Value::Bool(*(f.*m.flag)) : Value::Null();
    }
    return Value::Null();
}

// Writes null for the unset members too, so a new object has each name of the table from the
// start.
void Fill(Vm& vm, Object* o, const TextFormat& f, bool known) {
    for (const FormatMember& m : kMembers) vm.SetOf(o, m.name, ValueOf(m, f));
    // A format that describes text has no tab stops rather than unknown ones.
    vm.SetOf(o, "tabStops", known ? Value::Obj(vm.NewArray()) : Value::Null());
    vm.SetOf(o, "display", Value::Str("block"));
}

Value Construct(Vm& vm, const Value& self, Args args) {
    if (!self.IsObject()) return {};
    Fill(vm, self.object, TextFormat{}, false);
    for (size_t i = 0; i < kConstructorArgs && i < args.size(); ++i) {
        // An undefined argument leaves the null that Fill wrote. With ("Arial", undefined, 255),
        // size stays null and color becomes 255.
        if (args[i].IsUndefined()) continue;
        // The raw argument is stored; conversion waits until ReadTextFormatObject.
        vm.SetOf(self.object, kMembers[i].name, args[i]);
    }
    return {};
}

}  // namespace

Object* NewTextFormatObject(Vm& vm, const TextFormat& format) {
    Object* proto = nullptr;
    if (Object* ctor = vm.Lookup("TextFormat")) {
        const Value p = vm.GetOf(ctor, "prototype");
        if (p.IsObject()) proto = p.object;
    }
    Object* o = vm.Allocate(ObjectKind::Plain, proto ? proto : vm.ObjectProto());
    // A known font is taken as the sign that the format describes text, which decides between an
    // empty tabStops array and null.
    Fill(vm, o, format, format.font.has_value());
    return o;
}

// The way back from script object to record. A null or undefined member leaves its optional empty,
// and tabStops and display are not read.
TextFormat ReadTextFormatObject(Vm& vm, Object* object) {
    TextFormat f;
    for (const FormatMember& m : kMembers) {
        const Value v = vm.GetOf(object, m.name);
        if (v.IsNullish()) continue;
        switch (m.kind) {
            case Member::Text: {
                std::string s = vm.ToString(v);
                if (m.text == &TextFormat::align) {
                    // ASCII letters are lowered first, so "CENTER" is taken as "center"; any other
                    // word leaves align unset.
                    for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
                    if (s != "left" && s != "right" && s != "center" && s != "justify") continue;
                }
                f.*m.text = s;
                break;
            }
            case Member::Number: {
                const double n = vm.ToNumber(v);
                if (!std::isfinite(n)) break;
                // A color keeps its low 24 bits, so 0x1FF0000 becomes 0xFF0000 and -1 becomes
                // 0xFFFFFF. Other numbers lose their fraction toward zero: 12.7 gives 12 and -3.5
                // gives -3.
                f.*m.number = m.number == &TextFormat::color
                                  ? static_cast<double>(ToUint32(n) & 0xFFFFFFu)
                                  : std::trunc(n);
                break;
            }
            case Member::Bool:
                f.*m.flag = vm.ToBool(v);
                break;
        }
    }
    return f;
}

void InstallTextFormatBuiltins(Vm& vm) {
    Object* proto = vm.NewObject();
    Object* ctor = vm.NewClass(Construct, proto);
    vm.Hidden(vm.Global(), "TextFormat", Value::Obj(ctor));
}

}  // namespace movie::script
