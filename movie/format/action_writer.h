#pragma once
// Writes action bytecode: the body of a DoAction, DoInitAction or clip event, for movies built
// by hand (tests, samples, benchmarks). Jumps name labels, resolved when the code is finished.

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace movie {

// Action codes as the file format numbers them.
namespace action {
inline constexpr uint8_t kNextFrame = 0x04, kPrevFrame = 0x05, kPlay = 0x06, kStop = 0x07;
inline constexpr uint8_t kAdd = 0x0a, kSubtract = 0x0b, kMultiply = 0x0c, kDivide = 0x0d;
inline constexpr uint8_t kEquals = 0x0e, kLess = 0x0f, kAnd = 0x10, kOr = 0x11, kNot = 0x12;
inline constexpr uint8_t kStringEquals = 0x13, kStringLength = 0x14, kStringAdd = 0x21;
inline constexpr uint8_t kStringExtract = 0x15, kCharToAscii = 0x32, kAsciiToChar = 0x33;
inline constexpr uint8_t kPop = 0x17, kToInteger = 0x18, kGetVariable = 0x1c;
inline constexpr uint8_t kSetVariable = 0x1d, kGetProperty = 0x22, kSetProperty = 0x23;
inline constexpr uint8_t kCloneSprite = 0x24, kRemoveSprite = 0x25, kTrace = 0x26;
inline constexpr uint8_t kThrow = 0x2a, kDefineLocal = 0x3c, kCallFunction = 0x3d;
inline constexpr uint8_t kReturn = 0x3e, kModulo = 0x3f, kNewObject = 0x40;
inline constexpr uint8_t kDefineLocal2 = 0x41, kInitArray = 0x42, kInitObject = 0x43;
inline constexpr uint8_t kTypeOf = 0x44, kEnumerate2 = 0x55, kAdd2 = 0x47, kLess2 = 0x48;
inline constexpr uint8_t kEquals2 = 0x49, kToNumber = 0x4a, kToString = 0x4b;
inline constexpr uint8_t kPushDuplicate = 0x4c, kGetMember = 0x4e, kSetMember = 0x4f;
inline constexpr uint8_t kIncrement = 0x50, kDecrement = 0x51, kCallMethod = 0x52;
inline constexpr uint8_t kNewMethod = 0x53, kInstanceOf = 0x54, kBitAnd = 0x60;
inline constexpr uint8_t kBitLShift = 0x63, kBitURShift = 0x65, kStrictEquals = 0x66;
inline constexpr uint8_t kGreater = 0x67, kExtends = 0x69;
}  // namespace action

class ActionWriter {
  public:
    struct Null {};
    struct Undefined {};
    struct Register {
        uint8_t index = 0;
    };
    struct Constant {
        uint16_t index = 0;
    };
    using PushValue = std::variant<std::string, double, bool, Null, Undefined, Register, Constant>;

    ActionWriter& Op(uint8_t code);
    // One Push action holding all the values, first pushed first.
    ActionWriter& Push(const std::vector<PushValue>& values);
    ActionWriter& ConstantPool(const std::vector<std::string>& strings);
    ActionWriter& StoreRegister(uint8_t index);
    ActionWriter& GotoFrame(uint16_t frame);
    ActionWriter& GetUrl(const std::string& url, const std::string& target);
    ActionWriter& Label(const std::string& name);
    ActionWriter& Jump(const std::string& label);
    ActionWriter& If(const std::string& label);
    // A function whose body is `body`'s code (without its end action).
    ActionWriter& DefineFunction(const std::string& name, const std::vector<std::string>& params,
                                 const ActionWriter& body);
    struct Param {
        uint8_t reg = 0;
        std::string name;
    };
    ActionWriter& DefineFunction2(const std::string& name, uint8_t registerCount, uint16_t flags,
                                  const std::vector<Param>& params, const ActionWriter& body);
    ActionWriter& With(const ActionWriter& body);
    // try { body } catch (name) { handler }
    ActionWriter& TryCatch(const ActionWriter& body, const std::string& name,
                           const ActionWriter& handler);
    // Writes an action as given, however odd (for hostile-input tests).
    ActionWriter& Raw(const std::vector<uint8_t>& bytes);

    // The code with jumps resolved; `withEnd` adds the end action a block closes with.
    std::vector<uint8_t> Finish(bool withEnd = true) const;

  private:
    ActionWriter& Record(uint8_t code, const std::vector<uint8_t>& data);

    std::vector<uint8_t> code_;
    std::map<std::string, size_t> labels_;
    struct Fixup {
        size_t at;      // where the 16-bit offset goes
        size_t after;   // the position the offset counts from
        std::string label;
    };
    std::vector<Fixup> fixups_;
};

}  // namespace movie
