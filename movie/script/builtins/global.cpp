// Global functions: number parsing, escaping, ASSetPropFlags, timers.

#include <cmath>
#include <cstdlib>

#include "movie/script/builtins/builtins.h"

namespace movie::script {

namespace {

// Six ASCII blanks count as space, and a no-break space does not. ParseFloat passes raw bytes,
// which it casts to unsigned char first so that a high byte does not sign-extend into a huge code
// point.
bool IsSpace(char32_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Letters count on from 10 in either case, so 'f' and 'F' both give 15. The 99 for other
// characters lies above the largest radix, 36, so callers need one comparison to reject both
// foreign characters and digits too large for the base.
int DigitValue(char32_t c) {
    if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
    if (c >= 'a' && c <= 'z') return static_cast<int>(c - 'a' + 10);
    if (c >= 'A' && c <= 'Z') return static_cast<int>(c - 'A' + 10);
    return 99;
}

Value ParseInt(Vm& vm, const Value&, Args args) {
    if (args.empty()) return {};
    const std::u32string s = DecodeUtf8(vm.ToString(args[0]));
    // A radix given at all must be 2..36; undefined, true and NaN are not.
    int radix = 0;
    if (args.size() > 1) {
        radix = ToInt32(vm.ToNumber(args[1]));
        if (radix < 2 || radix > 36) return Value::Number(NAN);
    }
    // Reading past the end yields a zero character, so the prefix tests below need no length
    // checks on short or empty text.
    auto at = [&](size_t k) { return k < s.size() ? s[k] : U'\0'; };
    auto isX = [](char32_t c) { return c == 'x' || c == 'X'; };
    size_t i = 0;
    // The player looks for "0x" at the very start, or after a sign there, and steps over the
    // first two characters either way (so a sign before the prefix is lost, and its '0' read
    // as the prefix's). Whatever the radix, the prefix is passed over; without one it makes
    // the number hexadecimal.
    const bool sign0 = at(0) == '-' || at(0) == '+';
    if ((at(0) == '0' && isX(at(1))) || (sign0 && at(1) == '0' && isX(at(2)))) {
        i = 2;
        if (radix == 0) radix = 16;
    }
    // Reached only with no radix given and no hex prefix found. "017" is octal and gives 15,
    // "-017" gives -15, while "019" and " 017" stay decimal and give 19 and 17. A lone "0" has no
    // digit after it and is decimal too.
    if (radix == 0) {
        // Octal only when the whole text is a sign, a zero and octal digits: no blanks around
        // it and nothing after it.
        size_t p = sign0 ? 1 : 0;
        bool octal = at(p) == '0' && p + 1 < s.size();
        for (size_t k = p + 1; octal && k < s.size(); ++k) octal = s[k] >= '0' && s[k] <= '7';
        radix = octal ? 8 : 10;
    }
    while (i < s.size() && IsSpace(s[i])) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    double value = 0;
    size_t digits = 0;
    for (; i < s.size(); ++i) {
        const int d = DigitValue(s[i]);
        // The first character that is no digit in this radix ends the number without an error:
        // "12px" gives 12, and "19" in radix 8 gives 1.
        if (d >= radix) break;
        value = value * radix + d;
        ++digits;
    }
    // Tells text without digits, such as "" or "-", from a real zero, since value is 0 in both
    // cases.
    if (digits == 0) return Value::Number(NAN);
    return Value::Number(negative ? -value : value);
}

// Scans the longest decimal prefix by hand and passes just that slice to strtod. Left to itself,
// strtod would also take "inf", "nan" and hex text; here "0x1F" stops at the x and gives 0.
Value ParseFloat(Vm& vm, const Value&, Args args) {
    const std::string s = vm.ToString(Arg(args, 0));
    size_t i = 0;
    while (i < s.size() && IsSpace(static_cast<unsigned char>(s[i]))) ++i;
    size_t p = i;
    if (p < s.size() && (s[p] == '-' || s[p] == '+')) ++p;
    size_t digits = 0;
    while (p < s.size() && s[p] >= '0' && s[p] <= '9') ++p, ++digits;
    if (p < s.size() && s[p] == '.') {
        ++p;
        while (p < s.size() && s[p] >= '0' && s[p] <= '9') ++p, ++digits;
    }
    // Digits on both sides of the point share one count, so "5." and ".5" are numbers while "."
    // and "-." are not.
    if (digits == 0) return Value::Number(NAN);
    if (p < s.size() && (s[p] == 'e' || s[p] == 'E')) {
        // The exponent is scanned with a second index and accepted only if it has a digit. "2e3"
        // gives 2000, but "2e" and "2e+" keep p before the e and give 2.
        size_t q = p + 1;
        if (q < s.size() && (s[q] == '-' || s[q] == '+')) ++q;
        size_t e = 0;
        while (q < s.size() && s[q] >= '0' && s[q] <= '9') ++q, ++e;
        if (e > 0) p = q;
    }
    return Value::Number(std::strtod(s.substr(i, p - i).c_str(), nullptr));
}

Value IsNaN(Vm& vm, const Value&, Args args) {
    if (args.empty()) return Value::Bool(true);
    return Value::Bool(std::isnan(vm.ToNumber(args[0])));
}

Value IsFinite(Vm& vm, const Value&, Args args) {
    if (args.empty()) return Value::Bool(false);
    return Value::Bool(std::isfinite(vm.ToNumber(args[0])));
}

// Works byte by byte, so a character of several UTF-8 bytes becomes several escapes: é is written
// %C3%A9. Everything but ASCII letters and digits is escaped, including '+' as %2B, which keeps it
// apart from the '+' that Unescape turns into a space.
Value Escape(Vm& vm, const Value&, Args args) {
    const std::string s = vm.ToString(Arg(args, 0));
    std::string out;
    for (unsigned char c : s) {
        if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            out.push_back(static_cast<char>(c));
        } else {
            static const char* hex = "0123456789ABCDEF";
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return Value::Str(out);
}

Value Unescape(Vm& vm, const Value&, Args args) {
    const std::string s = vm.ToString(Arg(args, 0));
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // Both hex digits must lie inside the string. In "%41" the last index is 2, so the test
        // passes at i = 0; in "%4" it fails and the percent sign is copied as it stands.
        if (s[i] == '%' && i + 2 < s.size() + 0 && i + 2 <= s.size() - 1 + 0) {
            const int hi = DigitValue(static_cast<unsigned char>(s[i + 1]));
            const int lo = DigitValue(static_cast<unsigned char>(s[i + 2]));
            if (hi < 16 && lo < 16) {
                out.push_back(static_cast<char>(hi * 16 + lo));
                // Two here and one from the loop step pass over the whole escape. A malformed one
                // such as "%zz" skips nothing and comes out unchanged.
                i += 2;
                continue;
            }
        }
        if (s[i] == '+') {
            out.push_back(' ');
            continue;
        }
        out.push_back(s[i]);
    }
    return Value::Str(out);
}

Value SetPropFlags(Vm& vm, const Value&, Args args) {
    const Value target = Arg(args, 0);
    if (!target.IsObject()) return {};
    Object* o = target.object;
    const Value names = Arg(args, 1);
    const uint32_t set = ToUint32(vm.ToNumber(Arg(args, 2)));
    const uint32_t clear = args.size() > 3 ? ToUint32(vm.ToNumber(args[3])) : 0;
    // Bits are cleared before others are set, so a bit named in both masks ends up set. With flags
    // 5, clear 1 and set 2 the result is 6.
    auto apply = [&](Property& p) { p.flags = (p.flags & ~clear) | set; };
    // The prototype link keeps its flags in the object itself and not in a Property, so it needs
    // its own update.
    auto applyToLink = [&] { o->protoFlags = (o->protoFlags & ~clear) | set; };
    if (names.IsNull()) {
        o->ForEachMutable(apply);
        applyToLink();
        return {};
    }
    std::vector<std::string> list;
    if (names.IsObject() && names.object->kind == ObjectKind::Array) {
        const double n = vm.ToNumber(vm.GetOf(names.object, "length"));
        // Caps the walk at 65536 names whatever length the script reports. A NaN length passes
        // through min and comes out of max as 0, so the cast to size_t stays defined.
        for (size_t i = 0; i < static_cast<size_t>(std::max(0.0, std::min(n, 65536.0))); ++i)
            list.push_back(vm.ToString(vm.GetOf(names.object, std::to_string(i))));
    } else {
        const std::string text = vm.ToString(names);
        size_t start = 0;
        for (;;) {
            const auto comma = text.find(',', start);
            // Names are not trimmed: "a, b" gives "a" and " b". Text without a comma gives a
            // single name.
            list.push_back(text.substr(start, comma == std::string::npos ? std::string::npos
                                                                          : comma - start));
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
    }
    for (const auto& name : list) {
        // Names that match no property are skipped, apart from the prototype link.
        if (Property* p = o->Find(name)) apply(*p);
        else if (SameName(name, "__proto__", vm.Version() >= 7)) applyToLink();
    }
    return {};
}

// Accepts (function, delay, args...) or (object, method name, delay, args...); next ends up as the
// index of the delay. Functions are tested first because they are objects too, and their delay
// would otherwise be taken for a method name.
Value AddTimer(Vm& vm, Args args, bool once) {
    Vm::Timer t;
    size_t next = 0;
    const Value first = Arg(args, 0);
    if (first.IsObject() && first.object->IsFunction()) {
        t.function = first;
        next = 1;
    } else if (first.IsObject() && args.size() >= 2) {
        t.function = first;
        t.method = vm.ToString(args[1]);
        next = 2;
    } else {
        return {};
    }
    // Without a delay no timer is made. The check also guarantees that next + 1 is at most
    // args.size(), which the iterator arithmetic below relies on.
    if (args.size() <= next) return {};
    const double ms = vm.ToNumber(args[next]);
    // Negative, NaN and infinite delays become 0, so due is a usable time.
    t.interval = std::isfinite(ms) && ms > 0 ? ms : 0;
    t.args.assign(args.begin() + static_cast<ptrdiff_t>(next + 1), args.end());
    t.due = vm.Host().Timer() + t.interval;
    t.once = once;
    t.id = vm.nextTimerId++;
    // At the limit of 10000 timers the call returns undefined. The id was already taken from the
    // counter by then, so ids can have gaps.
    if (vm.timers.size() >= 10000) return {};
    vm.timers.push_back(std::move(t));
    // The id is read back from the list because t has been moved from.
    return Value::Number(vm.timers.back().id);
}

Value SetInterval(Vm& vm, const Value&, Args args) {
    return AddTimer(vm, args, false);
}

Value SetTimeout(Vm& vm, const Value&, Args args) {
    return AddTimer(vm, args, true);
}

// Compares ids as doubles, so NaN from an unusable argument matches no timer and nothing is
// removed.
Value ClearTimer(Vm& vm, const Value&, Args args) {
    const double id = vm.ToNumber(Arg(args, 0));
    std::erase_if(vm.timers, [&](const Vm::Timer& t) { return t.id == id; });
    return {};
}

Value GetTimer(Vm& vm, const Value&, Args) {
    return Value::Number(std::floor(vm.Host().Timer()));
}

Value Nothing(Vm&, const Value&, Args) {
    return {};
}

Value TraceFunction(Vm& vm, const Value&, Args args) {
    const Value v = Arg(args, 0);
    // Undefined is spelled out here and not left to the conversion in vm.ToString.
    vm.Trace(v.IsUndefined() ? "undefined" : vm.ToString(v));
    return {};
}

}  // namespace

void InstallGlobalFunctions(Vm& vm) {
    Object* g = vm.Global();
    vm.Method(g, "parseInt", ParseInt);
    vm.Method(g, "parseFloat", ParseFloat);
    vm.Method(g, "isNaN", IsNaN);
    vm.Method(g, "isFinite", IsFinite);
    vm.Method(g, "escape", Escape);
    vm.Method(g, "unescape", Unescape);
    vm.Method(g, "ASSetPropFlags", SetPropFlags);
    vm.Method(g, "setInterval", SetInterval);
    vm.Method(g, "setTimeout", SetTimeout);
    // One function serves both names, since intervals and timeouts share one list and one id
    // counter.
    vm.Method(g, "clearInterval", ClearTimer);
    vm.Method(g, "clearTimeout", ClearTimer);
    vm.Method(g, "getTimer", GetTimer);
    vm.Method(g, "updateAfterEvent", Nothing);
    vm.Method(g, "trace", TraceFunction);
    vm.Hidden(g, "NaN", Value::Number(NAN));
    vm.Hidden(g, "Infinity", Value::Number(INFINITY));
}

}  // namespace movie::script
