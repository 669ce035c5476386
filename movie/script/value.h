#pragma once
// The values ActionScript 1 and 2 scripts work with, and the conversions between them. Several
// conversions depend on the version of the movie that runs the script, so they take it.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace movie::script {

class Object;

// Strings are shared and never changed once made, so copying a value stays cheap.
using SharedString = std::shared_ptr<const std::string>;

struct Value {
    enum class Type : uint8_t { Undefined, Null, Boolean, Number, String, Object };

    Type type = Type::Undefined;
    bool boolean = false;
    double number = 0;
    Object* object = nullptr;
    SharedString string;

    Value() = default;
    static Value Null() {
        Value v;
        v.type = Type::Null;
        return v;
    }
    static Value Bool(bool b) {
        Value v;
        v.type = Type::Boolean;
        v.boolean = b;
        return v;
    }
    static Value Number(double n) {
        Value v;
        v.type = Type::Number;
        v.number = n;
        return v;
    }
    static Value Str(std::string s) {
        Value v;
        v.type = Type::String;
        v.string = std::make_shared<const std::string>(std::move(s));
        return v;
    }
    static Value Str(SharedString s) {
        Value v;
        v.type = Type::String;
        v.string = std::move(s);
        return v;
    }
    static Value Obj(Object* o) {
        if (o == nullptr) return Null();
        Value v;
        v.type = Type::Object;
        v.object = o;
        return v;
    }

    bool IsUndefined() const { return type == Type::Undefined; }
    bool IsNull() const { return type == Type::Null; }
    bool IsNullish() const { return type == Type::Undefined || type == Type::Null; }
    bool IsNumber() const { return type == Type::Number; }
    bool IsString() const { return type == Type::String; }
    bool IsObject() const { return type == Type::Object; }
    bool IsBool() const { return type == Type::Boolean; }
    const std::string& Text() const;  // the string of a string value ("" otherwise)
};

// Number to text the way the player prints numbers: up to 15 significant digits, exponent form
// for very large and very small magnitudes.
std::string NumberToString(double n);
// Number to text in a radix 2..36 (Number.prototype.toString with an argument).
std::string NumberToRadix(double n, int radix);

// Text to number. Before version 5 (SWF 4 rules) a text that is not a number gives 0.
double StringToNumber(std::string_view text, int version);

// Whether two names are the same, ignoring case (the player's case tables) unless
// `caseSensitive`.
bool SameName(std::string_view a, std::string_view b, bool caseSensitive);
// Frame labels and linkage names: the same ignoring the case of ASCII letters only.
bool SameLabel(std::string_view a, std::string_view b);
// A name with every letter made lower case, the key names without case are kept under.
std::string FoldCase(std::string_view name);

// ECMA ToInt32 / ToUint32 of a number already converted.
int32_t ToInt32(double n);
uint32_t ToUint32(double n);

// The UTF-8 code points of a string (bytes that are not valid UTF-8 are taken one for one).
std::u32string DecodeUtf8(std::string_view text);
std::string EncodeUtf8(std::u32string_view text);
// UTF-16 code units, as String methods count characters; a lone surrogate comes back as U+FFFD.
std::u16string DecodeUtf16(std::string_view text);
std::string EncodeUtf16(std::u16string_view text);
void AppendUtf8(std::string& out, char32_t c);

}  // namespace movie::script
