// String: methods count characters (code points), as players of version 6 and later do.

#include <algorithm>
#include <cmath>

#include "movie/script/case_map.h"
#include "movie/script/builtins/builtins.h"

namespace movie::script {

namespace {

// Positions are 32-bit integers; anything that is not a number reads as 0.
double Index(Vm& vm, const Value& v) {
    // The value wraps to 32 bits, so 4294967295 becomes -1. It is handed back as a double so
    // callers can compare it with lengths and add it to them without mixing signed and unsigned
    // integers.
    return static_cast<double>(ToInt32(vm.ToNumber(v)));
}

std::u16string Chars(Vm& vm, const Value& self) {
    // A String object is read straight from its primitive, while other receivers are converted, so
    // these methods also work when borrowed by another object. Positions index the UTF-16 units of
    // the result, not the bytes of the stored text.
    if (self.IsObject() && self.object->kind == ObjectKind::String)
        return DecodeUtf16(self.object->primitive.Text());
    return DecodeUtf16(vm.ToString(self));
}

Value Text(std::u16string_view s) {
    return Value::Str(EncodeUtf16(s));
}

Value StringCall(Vm& vm, const Value&, Args args) {
    // The argument count decides, not its value: String() is empty, while String(undefined) still
    // goes through the conversion.
    return Value::Str(args.empty() ? std::string() : vm.ToString(args[0]));
}

Value StringConstruct(Vm& vm, const Value&, Args args) {
    // Returns a wrapper of its own instead of filling in the receiver, because Chars and ValueOf
    // recognise a String by its kind and read its primitive.
    Object* o = vm.Wrap(Value::Str(args.empty() ? std::string() : vm.ToString(args[0])));
    return Value::Obj(o);
}

Value ValueOf(Vm& vm, const Value& self, Args) {
    // Serves as both toString and valueOf. A String object answers with its primitive directly.
    if (self.IsObject() && self.object->kind == ObjectKind::String) return self.object->primitive;
    return Value::Str(vm.ToString(self));
}

Value CharAt(Vm& vm, const Value& self, Args args) {
    const std::u16string s = Chars(vm, self);
    const double i = Index(vm, Arg(args, 0));
    // The range is checked before the cast, since turning a negative double into size_t is
    // undefined. "abc".charAt(3) gives an empty string.
    if (!(i >= 0) || i >= static_cast<double>(s.size())) return Value::Str("");
    return Text(s.substr(static_cast<size_t>(i), 1));
}

Value CharCodeAt(Vm& vm, const Value& self, Args args) {
    const std::u16string s = Chars(vm, self);
    const double i = Index(vm, Arg(args, 0));
    // Before version 6 a position past the end reads as the character 0.
    if (vm.Version() < 6 && i >= static_cast<double>(s.size())) return Value::Number(0);
    // Negative positions end here in every version; those past the end do so from version 6 on.
    // For "abc", position -1 gives NaN in version 5 too, but position 5 gives 0 there.
    if (!(i >= 0) || i >= static_cast<double>(s.size())) return Value::Number(NAN);
    return Value::Number(s[static_cast<size_t>(i)]);
}

Value Concat(Vm& vm, const Value& self, Args args) {
    std::string s = vm.ToString(self);
    for (const Value& v : args) {
        s += vm.ToString(v);
        // Checked after each append, so a long argument list stops at the piece that crosses the
        // limit.
        if (vm.StringTooLong(s.size())) throw ScriptAbort{"a string grew too long"};
    }
    return Value::Str(s);
}

Value IndexOf(Vm& vm, const Value& self, Args args) {
    if (args.empty()) return {};  // called with nothing to search for or cut at
    const std::u16string s = Chars(vm, self);
    const std::u16string what = DecodeUtf16(vm.ToString(Arg(args, 0)));
    double from = args.size() > 1 ? Index(vm, args[1]) : 0;
    if (std::isnan(from) || from < 0) from = 0;
    // A start equal to the length is still searched, so an empty string is found there:
    // "abc".indexOf("", 3) gives 3, and a start of 4 gives -1.
    if (from > static_cast<double>(s.size())) return Value::Number(-1);
    const auto at = s.find(what, static_cast<size_t>(from));
    return Value::Number(at == std::u16string::npos ? -1 : static_cast<double>(at));
}

Value LastIndexOf(Vm& vm, const Value& self, Args args) {
    if (args.empty()) return {};  // called with nothing to search for or cut at
    const std::u16string s = Chars(vm, self);
    const std::u16string what = DecodeUtf16(vm.ToString(Arg(args, 0)));
    // Without a usable start the search covers the whole string.
    size_t from = std::u16string::npos;
    if (args.size() > 1 && !args[1].IsUndefined()) {
        const double f = Index(vm, args[1]);
        if (f < 0) return Value::Number(-1);
        if (!std::isnan(f)) from = static_cast<size_t>(std::min(f, 4e9));
    }
    // rfind takes the last match that begins at or before from: "abcabc".lastIndexOf("abc", 2)
    // gives 0.
    const auto at = s.rfind(what, from);
    return Value::Number(at == std::u16string::npos ? -1 : static_cast<double>(at));
}

Value Slice(Vm& vm, const Value& self, Args args) {
    if (args.empty()) return {};  // called with nothing to search for or cut at
    const std::u16string s = Chars(vm, self);
    const double len = static_cast<double>(s.size());
    auto pos = [&](const Value& v, double fallback) {
        if (v.IsUndefined()) return fallback;
        double n = Index(vm, v);
        if (std::isnan(n)) n = 0;
        // A negative position counts from the end and stops at 0. "hello".slice(-3, -1) becomes 2
        // to 4 and gives "ll".
        if (n < 0) n = std::max(0.0, len + n);
        return std::min(n, len);
    };
    const double from = pos(Arg(args, 0), 0);
    const double to = pos(Arg(args, 1), len);
    // Reversed ends give an empty string here; Substring swaps them instead.
    if (to <= from) return Value::Str("");
    return Text(s.substr(static_cast<size_t>(from), static_cast<size_t>(to - from)));
}

Value Substring(Vm& vm, const Value& self, Args args) {
    if (args.empty()) return {};  // called with nothing to search for or cut at
    const std::u16string s = Chars(vm, self);
    const double len = static_cast<double>(s.size());
    auto pos = [&](const Value& v, double fallback) {
        if (v.IsUndefined()) return fallback;
        double n = Index(vm, v);
        // Negative positions become 0 rather than counting from the end. "hello".substring(3, -1)
        // becomes 3 to 0, is swapped, and gives "hel".
        if (std::isnan(n) || n < 0) n = 0;
        return std::min(n, len);
    };
    double from = pos(Arg(args, 0), 0);
    double to = pos(Arg(args, 1), len);
    if (to < from) std::swap(from, to);
    return Text(s.substr(static_cast<size_t>(from), static_cast<size_t>(to - from)));
}

Value Substr(Vm& vm, const Value& self, Args args) {
    if (args.empty()) return {};  // called with nothing to search for or cut at
    const std::u16string s = Chars(vm, self);
    const double len = static_cast<double>(s.size());
    double from = Index(vm, Arg(args, 0));
    if (std::isnan(from)) from = 0;
    // A negative start counts from the end, so "hello".substr(-3, 2) starts at 2 and gives "ll".
    if (from < 0) from = std::max(0.0, len + from);
    from = std::min(from, len);
    double count = len - from;
    if (args.size() > 1 && !args[1].IsUndefined()) {
        count = Index(vm, args[1]);
        if (std::isnan(count)) count = 0;
        // A negative count is counted back from the end of the whole string, and a part that
        // would reach the end gives nothing.
        if (count < 0) {
            // With "hello", substr(1, -2) makes the count 3 and ends at 4, giving "ell"; substr(2,
            // -2) also makes it 3 but would end at 5, the length, so it gives nothing.
            count += len;
            if (count < 0 || from + count >= len) count = 0;
        }
        count = std::min(count, len - from);
    }
    return Text(s.substr(static_cast<size_t>(from), static_cast<size_t>(count)));
}

Value Split(Vm& vm, const Value& self, Args args) {
    const std::u16string s = Chars(vm, self);
    std::vector<Value> parts;
    const bool v5 = vm.Version() < 6;
    const bool noSeparator = args.empty() || args[0].IsUndefined();
    // Without a separator the string comes back whole, whatever the limit; players before
    // version 6 split at commas instead, and give an empty separator the whole string.
    if (noSeparator && !v5) {
        parts.push_back(Text(s));
        return Value::Obj(vm.NewArray(std::move(parts)));
    }
    size_t limit = SIZE_MAX;
    if (args.size() > 1 && !args[1].IsUndefined()) {
        const double l = vm.ToNumber(args[1]);
        // A limit that is negative or not a number gives an empty array; the upper bound keeps the
        // cast in range.
        limit = std::isnan(l) || l < 0 ? 0 : static_cast<size_t>(std::min(l, 1e9));
    }
    const std::u16string sep = noSeparator ? u"," : DecodeUtf16(vm.ToString(args[0]));
    if (sep.empty() && v5) {
        parts.push_back(Text(s));
    } else if (sep.empty()) {
        // An empty separator from version 6 on cuts the string into single UTF-16 units.
        for (size_t i = 0; i < s.size() && parts.size() < limit; ++i)
            parts.push_back(Text(s.substr(i, 1)));
    } else {
        size_t start = 0;
        while (parts.size() < limit) {
            const auto at = s.find(sep, start);
            if (at == std::u16string::npos) {
                // The rest after the last separator is a part even when it is empty: "a,b," split
                // at commas gives "a", "b" and "".
                parts.push_back(Text(s.substr(start)));
                break;
            }
            parts.push_back(Text(s.substr(start, at - start)));
            start = at + sep.size();
        }
    }
    // Both loops already respect the limit; this matters for the whole-string part above, which is
    // added without looking at it.
    if (parts.size() > limit) parts.resize(limit);
    return Value::Obj(vm.NewArray(std::move(parts)));
}

Value ToLower(Vm& vm, const Value& self, Args) {
    std::u16string s = Chars(vm, self);
    // Each unit maps to exactly one unit, so the length stays the same and a letter can't expand
    // into two.
    for (char16_t& c : s) c = ToLowerChar(c);
    return Text(s);
}

Value ToUpper(Vm& vm, const Value& self, Args) {
    std::u16string s = Chars(vm, self);
    for (char16_t& c : s) c = ToUpperChar(c);
    return Text(s);
}

Value FromCharCode(Vm& vm, const Value&, Args args) {
    std::u16string out16;
    for (const Value& v : args) {
        // Codes wrap to 16 bits, so 65601 gives "A".
        const uint32_t c = ToUint32(vm.ToNumber(v)) & 0xffff;
        // A zero ends the string and drops the codes after it: 72, 0, 73 gives "H". So does 65536,
        // which wraps to 0.
        if (c == 0) break;
        out16.push_back(static_cast<char16_t>(c));
    }
    return Value::Str(EncodeUtf16(out16));
}

}  // namespace

void InstallStringBuiltins(Vm& vm) {
    // The prototype is itself a String object holding an empty string, so a method called on it
    // reads "".
    Object* proto = vm.Allocate(ObjectKind::String, vm.ObjectProto());
    proto->primitive = Value::Str("");
    // A plain call uses StringCall and gives a primitive, while new uses StringConstruct and gives
    // a wrapper object.
    Object* ctor = vm.NewClass(StringCall, proto, StringConstruct);
    vm.Method(proto, "toString", ValueOf);
    vm.Method(proto, "valueOf", ValueOf);
    vm.Method(proto, "charAt", CharAt);
    vm.Method(proto, "charCodeAt", CharCodeAt);
    vm.Method(proto, "concat", Concat);
    vm.Method(proto, "indexOf", IndexOf);
    vm.Method(proto, "lastIndexOf", LastIndexOf);
    vm.Method(proto, "slice", Slice);
    vm.Method(proto, "substring", Substring);
    vm.Method(proto, "substr", Substr);
    vm.Method(proto, "split", Split);
    vm.Method(proto, "toLowerCase", ToLower);
    vm.Method(proto, "toUpperCase", ToUpper);
    vm.Method(ctor, "fromCharCode", FromCharCode);
    vm.Hidden(vm.Global(), "String", Value::Obj(ctor));
}

}  // namespace movie::script
