// The actions that compute: arithmetic, comparison, logic, bits, conversions and strings.

#include "movie/script/action_codes.h"
#include "movie/script/interpreter.h"

#include <cmath>
#include <limits>
#include <string>

namespace movie::script {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace

// Operands are taken off the stack once for all the actions of a kind, so that the function
// holds a few values whatever the action: conversions can call back into scripts, and this
// frame stays on the stack for the level.
void Interpreter::ValueAction(uint8_t code) {
    switch (code) {
        case kNot:
            PushBool(!vm_.ToBool(Pop()));
            return;
        case kToInteger:
            Push(Value::Number(ToInt32(Number(Pop()))));
            return;
        case kToNumber:
            Push(Value::Number(Number(Pop())));
            return;
        case kToString:
            Push(Value::Str(vm_.ToString(Pop())));
            return;
        case kIncrement:
            Push(Value::Number(Number(Pop()) + 1));
            return;
        case kDecrement:
            Push(Value::Number(Number(Pop()) - 1));
            return;
        case kAdd2:
            Add2();
            return;
        default:
            break;
    }
    // The rest take two operands, the second on top.
    const Value bv = Pop(), av = Pop();
    switch (code) {
        case kLess2:
            Push(vm_.Less(av, bv));
            return;
        case kGreater:
            Push(vm_.Less(bv, av));
            return;
        case kEquals2:
            PushBool(vm_.LooseEquals(av, bv));
            return;
        case kStrictEquals:
            PushBool(vm_.StrictEquals(av, bv));
            return;
        case kAnd:
            PushBool(vm_.ToBool(av) && vm_.ToBool(bv));
            return;
        case kOr:
            PushBool(vm_.ToBool(av) || vm_.ToBool(bv));
            return;
        case kEquals: {
            // The one numeric action that converts its second operand first.
            const double b = Number(bv);
            PushBool(Number(av) == b);
            return;
        }
        default:
            break;
    }
    const double a = Number(av), b = Number(bv);
    // Only the bit actions need the operands as 32-bit integers.
    auto bits = [&](auto op) { Push(Value::Number(op(ToInt32(a), ToInt32(b)))); };
    switch (code) {
        case kAdd:
            Push(Value::Number(a + b));
            break;
        case kSubtract:
            Push(Value::Number(a - b));
            break;
        case kMultiply:
            Push(Value::Number(a * b));
            break;
        case kDivide:
            if (b == 0 && act_.version < 5)
                Push(Value::Str("#ERROR#"));
            else
                Push(Value::Number(a / b));
            break;
        case kModulo:
            Push(Value::Number(std::fmod(a, b)));
            break;
        case kLess:
            PushBool(a < b);
            break;
        case kBitAnd:
            bits([](int32_t x, int32_t y) { return x & y; });
            break;
        case kBitOr:
            bits([](int32_t x, int32_t y) { return x | y; });
            break;
        case kBitXor:
            bits([](int32_t x, int32_t y) { return x ^ y; });
            break;
        case kBitLShift:
            bits([](int32_t x, int32_t y) {
                return static_cast<int32_t>(static_cast<uint32_t>(x) << (y & 31));
            });
            break;
        case kBitRShift:
            bits([](int32_t x, int32_t y) { return x >> (y & 31); });
            break;
        case kBitURShift: {
            const uint32_t u = static_cast<uint32_t>(ToInt32(a)) >> (ToInt32(b) & 31);
            // Players before version 9 hand the result back as a signed integer.
            Push(Value::Number(act_.version >= 9 ? static_cast<double>(u)
                                                 : static_cast<int32_t>(u)));
            break;
        }
        default:
            break;
    }
}

void Interpreter::Add2() {
    const Value bv = Pop();
    const Value av = Pop();
    // The right operand is made a primitive first. One whose valueOf gave an object is
    // converted again from the start, as a string or as a number.
    const Value b = vm_.ToPrimitive(bv);
    const Value a = vm_.ToPrimitive(av);
    auto again = [](const Value& primitive, const Value& original) {
        return primitive.IsObject() ? original : primitive;
    };
    if (a.IsString() || b.IsString()) {
        std::string s = vm_.ToString(again(a, av));
        const std::string t = vm_.ToString(again(b, bv));
        if (vm_.StringTooLong(s.size() + t.size())) throw ScriptAbort{"a string grew too long"};
        Push(Value::Str(s + t));
    } else {
        const double x = Number(again(a, av));
        Push(Value::Number(x + Number(again(b, bv))));
    }
}

void Interpreter::StringAction(uint8_t code) {
    const int version = act_.version;
    switch (code) {
        case kStringEquals: {
            const Value b = Pop(), a = Pop();
            PushBool(vm_.ToString(a) == vm_.ToString(b));
            break;
        }
        case kStringLess: {
            const Value b = Pop(), a = Pop();
            PushBool(vm_.ToString(a) < vm_.ToString(b));
            break;
        }
        case kStringGreater: {
            const Value b = Pop(), a = Pop();
            PushBool(vm_.ToString(a) > vm_.ToString(b));
            break;
        }
        case kStringLength:
        case kMBStringLength: {
            const std::string s = vm_.ToString(Pop());
            Push(Value::Number(static_cast<double>(
                code == kMBStringLength || version >= 6 ? DecodeUtf16(s).size() : s.size())));
            break;
        }
        case kStringExtract:
        case kMBStringExtract: {
            // Both count UTF-16 units from 1, with the index and count wrapped to 32 bits.
            const int32_t count = ToInt32(Number(Pop()));
            const int32_t index = ToInt32(Number(Pop()));
            const std::u16string s = DecodeUtf16(vm_.ToString(Pop()));
            const auto from = static_cast<size_t>(std::max<int64_t>(0, int64_t{index} - 1));
            const size_t n = count < 0 ? std::u16string::npos : static_cast<size_t>(count);
            std::u16string part;
            if (from < s.size()) part = s.substr(from, n);
            Push(Value::Str(EncodeUtf16(part)));
            break;
        }
        case kStringAdd: {
            const Value b = Pop(), a = Pop();
            std::string s = vm_.ToString(a);
            const std::string t = vm_.ToString(b);
            if (vm_.StringTooLong(s.size() + t.size())) throw ScriptAbort{"a string grew too long"};
            Push(Value::Str(s + t));
            break;
        }
        case kCharToAscii:
        case kMBCharToAscii: {
            const std::string s = vm_.ToString(Pop());
            if (s.empty()) {
                Push(Value::Number(version >= 7 ? kNaN : 0));
            } else if (code == kMBCharToAscii || version >= 6) {
                // A character outside the 16-bit plane reads as its first unit, a lone
                // surrogate, which the player gives as the replacement character.
                const char16_t first = DecodeUtf16(s)[0];
                Push(Value::Number(first >= 0xd800 && first <= 0xdfff ? 0xfffd : first));
            } else {
                Push(Value::Number(static_cast<unsigned char>(s[0])));
            }
            break;
        }
        case kAsciiToChar:
        case kMBAsciiToChar: {
            const double n = Number(Pop());
            const uint32_t cp = ToUint32(n) & (code == kAsciiToChar && version < 6 ? 0xff : 0xffff);
            std::string s;
            if (cp != 0) {
                if (code == kAsciiToChar && version < 6)
                    s.push_back(static_cast<char>(cp));
                else
                    AppendUtf8(s, cp >= 0xd800 && cp <= 0xdfff ? 0xfffd : cp);
            }
            Push(Value::Str(s));
            break;
        }
        default:
            break;
    }
}

}  // namespace movie::script
