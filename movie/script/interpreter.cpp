#include "movie/script/interpreter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <random>

namespace movie::script {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Action codes, named as the file format names them.
enum : uint8_t {
    kEnd = 0x00,
    kNextFrame = 0x04, kPrevFrame = 0x05, kPlay = 0x06, kStop = 0x07, kToggleQuality = 0x08,
    kStopSounds = 0x09, kAdd = 0x0a, kSubtract = 0x0b, kMultiply = 0x0c, kDivide = 0x0d,
    kEquals = 0x0e, kLess = 0x0f, kAnd = 0x10, kOr = 0x11, kNot = 0x12, kStringEquals = 0x13,
    kStringLength = 0x14, kStringExtract = 0x15, kPop = 0x17, kToInteger = 0x18,
    kGetVariable = 0x1c, kSetVariable = 0x1d, kSetTarget2 = 0x20, kStringAdd = 0x21,
    kGetProperty = 0x22, kSetProperty = 0x23, kCloneSprite = 0x24, kRemoveSprite = 0x25,
    kTrace = 0x26, kStartDrag = 0x27, kEndDrag = 0x28, kStringLess = 0x29, kThrow = 0x2a,
    kCastOp = 0x2b, kImplementsOp = 0x2c, kRandomNumber = 0x30, kMBStringLength = 0x31,
    kCharToAscii = 0x32, kAsciiToChar = 0x33, kGetTime = 0x34, kMBStringExtract = 0x35,
    kMBCharToAscii = 0x36, kMBAsciiToChar = 0x37, kDelete = 0x3a, kDelete2 = 0x3b,
    kDefineLocal = 0x3c, kCallFunction = 0x3d, kReturn = 0x3e, kModulo = 0x3f,
    kNewObject = 0x40, kDefineLocal2 = 0x41, kInitArray = 0x42, kInitObject = 0x43,
    kTypeOf = 0x44, kTargetPath = 0x45, kEnumerate = 0x46, kAdd2 = 0x47, kLess2 = 0x48,
    kEquals2 = 0x49, kToNumber = 0x4a, kToString = 0x4b, kPushDuplicate = 0x4c,
    kStackSwap = 0x4d, kGetMember = 0x4e, kSetMember = 0x4f, kIncrement = 0x50,
    kDecrement = 0x51, kCallMethod = 0x52, kNewMethod = 0x53, kInstanceOf = 0x54,
    kEnumerate2 = 0x55, kBitAnd = 0x60, kBitOr = 0x61, kBitXor = 0x62, kBitLShift = 0x63,
    kBitRShift = 0x64, kBitURShift = 0x65, kStrictEquals = 0x66, kGreater = 0x67,
    kStringGreater = 0x68, kExtends = 0x69,
    kGotoFrame = 0x81, kGetUrl = 0x83, kStoreRegister = 0x87, kConstantPool = 0x88,
    kWaitForFrame = 0x8a, kSetTarget = 0x8b, kGoToLabel = 0x8c, kWaitForFrame2 = 0x8d,
    kDefineFunction2 = 0x8e, kTry = 0x8f, kWith = 0x94, kPush = 0x96, kJump = 0x99,
    kGetUrl2 = 0x9a, kDefineFunction = 0x9b, kIf = 0x9d, kCall = 0x9e, kGotoFrame2 = 0x9f,
};

uint16_t U16(const std::vector<uint8_t>& c, size_t at) {
    return static_cast<uint16_t>(c[at] | (c[at + 1] << 8));
}

std::mt19937& Random() {
    static std::mt19937 generator(12345);
    return generator;
}

}  // namespace

std::string Interpreter::ReadString(size_t& at, size_t limit) const {
    const auto& c = *code_;
    const size_t start = at;
    while (at < limit && c[at] != 0) ++at;
    std::string s(reinterpret_cast<const char*>(c.data() + start), at - start);
    if (at < limit) ++at;
    return s;
}

SharedString Interpreter::Constant(size_t index) const {
    if (act_.pool && index < act_.pool->size()) return (*act_.pool)[index];
    return nullptr;
}

Value Interpreter::Pop() {
    if (stack_.empty()) return {};
    Value v = std::move(stack_.back());
    stack_.pop_back();
    return v;
}

Value& Interpreter::Top() {
    if (stack_.empty()) stack_.emplace_back();
    return stack_.back();
}

void Interpreter::Push(Value v) {
    if (stack_.size() >= vm_.Limits().maxStack) throw ScriptAbort{"the stack overflowed"};
    stack_.push_back(std::move(v));
}

std::vector<Value> Interpreter::PopArgs() {
    const double n = vm_.ToNumber(Pop());
    size_t count = 0;
    if (n > 0) count = static_cast<size_t>(std::min<double>(n, static_cast<double>(stack_.size())));
    std::vector<Value> args;
    args.reserve(count);
    for (size_t i = 0; i < count; ++i) args.push_back(Pop());
    return args;
}

Value Interpreter::Run(size_t begin, size_t end) {
    // Booleans print by the rules of the code running, not of the movie.
    const int outer = vm_.codeVersion_;
    vm_.codeVersion_ = act_.version;
    Activation* const outerAct = vm_.running_;
    vm_.running_ = &act_;
    struct Restore {
        Vm& vm;
        int version;
        Activation* act;
        ~Restore() {
            vm.codeVersion_ = version;
            vm.running_ = act;
        }
    } restore{vm_, outer, outerAct};
    // Code that starts on a clip already gone (its unload handlers) runs to its end.
    baseAliveAtStart_ = !BaseClipGone();
    clipsRemovedSeen_ = vm_.clipsRemoved_;
    Completion c = Block(begin, end);
    return c.kind == Completion::Kind::Return ? c.value : Value{};
}

Interpreter::Completion Interpreter::Block(size_t begin, size_t end) {
    const auto& c = *code_;
    end = std::min(end, c.size());
    size_t pc = begin;
    uint64_t counted = 0;
    Completion out;
    while (pc < end) {
        const uint8_t code = c[pc];
        if (code == kEnd) break;
        size_t payload = pc + 1;
        size_t length = 0;
        if (code >= 0x80) {
            if (pc + 3 > end) break;
            length = U16(c, pc + 1);
            payload = pc + 3;
            if (payload + length > end) break;  // runs past its block
        }
        pc = payload + length;
        if (vm_.clipsRemoved_ != clipsRemovedSeen_) {
            clipsRemovedSeen_ = vm_.clipsRemoved_;
            CheckTarget();
        }
        if (++counted == 4096) {
            vm_.Count(counted);
            counted = 0;
        }
        if (!Step(code, payload, length, pc, end, out)) {
            vm_.Count(counted);
            counted = 0;
            if (out.kind == Completion::Kind::Jump) {
                // A jump inside this block goes on here; one outside it ends the block.
                if (out.target >= begin && out.target < end) {
                    pc = out.target;
                    out = {};
                    continue;
                }
                if (out.target == end) {
                    out = {};
                    return out;
                }
            }
            return out;
        }
    }
    vm_.Count(counted);
    return {};
}

void Interpreter::Push(size_t payload, size_t length) {
    const auto& c = *code_;
    size_t at = payload;
    const size_t limit = payload + length;
    while (at < limit) {
        const uint8_t type = c[at++];
        auto need = [&](size_t n) { return at + n <= limit; };
        switch (type) {
            case 0:
                Push(Value::Str(ReadString(at, limit)));
                break;
            case 1: {
                if (!need(4)) return;
                uint32_t bits = c[at] | (c[at + 1] << 8) | (c[at + 2] << 16) |
                                (static_cast<uint32_t>(c[at + 3]) << 24);
                float f;
                std::memcpy(&f, &bits, 4);
                at += 4;
                Push(Value::Number(f));
                break;
            }
            case 2:
                Push(Value::Null());
                break;
            case 3:
                Push(Value{});
                break;
            case 4: {
                if (!need(1)) return;
                const uint8_t r = c[at++];
                const Value* reg = act_.Register(r);
                Push(reg ? *reg : Value{});
                break;
            }
            case 5:
                if (!need(1)) return;
                Push(Value::Bool(c[at++] != 0));
                break;
            case 6: {
                if (!need(8)) return;
                // The high word comes first, each word little-endian.
                uint64_t hi = c[at] | (c[at + 1] << 8) | (c[at + 2] << 16) |
                              (static_cast<uint64_t>(c[at + 3]) << 24);
                uint64_t lo = c[at + 4] | (c[at + 5] << 8) | (c[at + 6] << 16) |
                              (static_cast<uint64_t>(c[at + 7]) << 24);
                uint64_t bits = (hi << 32) | lo;
                double d;
                std::memcpy(&d, &bits, 8);
                at += 8;
                Push(Value::Number(d));
                break;
            }
            case 7: {
                if (!need(4)) return;
                int32_t v = static_cast<int32_t>(c[at] | (c[at + 1] << 8) | (c[at + 2] << 16) |
                                                 (static_cast<uint32_t>(c[at + 3]) << 24));
                at += 4;
                Push(Value::Number(v));
                break;
            }
            case 8:
            case 9: {
                size_t index = 0;
                if (type == 8) {
                    if (!need(1)) return;
                    index = c[at++];
                } else {
                    if (!need(2)) return;
                    index = U16(c, at);
                    at += 2;
                }
                SharedString s = Constant(index);
                Push(s ? Value::Str(s) : Value{});
                break;
            }
            default:
                return;  // an unknown type: the rest of the record cannot be read
        }
    }
}

void Interpreter::DefineFunction(size_t payload, size_t length, size_t& pc, size_t end,
                                 bool v2) {
    auto fn = std::make_unique<ScriptFunction>();
    size_t at = payload;
    const size_t limit = payload + length;
    const auto& c = *code_;
    fn->name = ReadString(at, limit);
    if (at + 2 > limit) return;
    const uint16_t count = U16(c, at);
    at += 2;
    if (v2) {
        if (at + 3 > limit) return;
        fn->registerCount = c[at];
        fn->flags = U16(c, at + 1);
        at += 3;
    }
    for (uint16_t i = 0; i < count && at < limit; ++i) {
        ScriptFunction::Param p;
        if (v2) p.reg = c[at++];
        p.name = ReadString(at, limit);
        fn->params.push_back(std::move(p));
    }
    if (at + 2 > limit) return;
    const size_t size = U16(c, at);
    fn->v2 = v2;
    fn->code = code_;
    fn->begin = pc;
    fn->end = std::min(pc + size, end);
    // Functions came with version 5: their bodies never follow the version 4 rules.
    fn->version = std::max(act_.version, 5);
    fn->scope = act_.scope;
    if (act_.target) fn->scope.insert(fn->scope.begin(), act_.target);
    fn->baseClip = act_.baseClip;
    pc = fn->end;

    fn->pool = act_.pool;
    Object* f = vm_.Allocate(ObjectKind::Function, vm_.FunctionProto());
    const std::string name = fn->name;
    f->script = std::move(fn);
    Object* proto = vm_.NewObject();
    vm_.Hidden(proto, "constructor", Value::Obj(f));
    vm_.Hidden(f, "prototype", Value::Obj(proto), kDontEnum | kDontDelete);
    if (name.empty()) {
        Push(Value::Obj(f));
    } else if (act_.isFunction && act_.locals) {
        vm_.SetOf(act_.locals, name, Value::Obj(f));
    } else if (name.find_first_of(":/.") != std::string::npos) {
        vm_.SetVariable(act_, name, Value::Obj(f));
    } else if (act_.target) {
        vm_.SetOf(act_.target, name, Value::Obj(f));
    }
}


Object* Interpreter::Target(const Value& path) {
    if (path.IsObject()) return path.object;
    const std::string p = vm_.ToString(path);
    if (p.empty()) return act_.target;
    return vm_.ResolvePath(act_, act_.target, p);
}

void Interpreter::GetUrl(const std::string& url, const std::string& target) {
    vm_.Host().Request(url, target);
}

void Interpreter::GotoFrame2(uint8_t flags, double bias) {
    Value frame = Pop();
    const bool play = (flags & 1) != 0;
    Object* target = Acting();
    // Only a whole number is a frame number; anything else (a fraction, undefined, false, an
    // object) is read as text, so it names a label ("undefined", "4.123").
    if (frame.IsNumber()) {
        const double n = frame.number;
        if (std::isfinite(n) && n != std::trunc(n)) frame = Value::Str(vm_.ToString(frame));
    } else if (!frame.IsString()) {
        frame = Value::Str(vm_.ToString(frame));
    }
    if (frame.IsString()) {
        std::string text = frame.Text();
        const auto colon = text.rfind(':');
        if (colon != std::string::npos) {
            target = vm_.ResolvePath(act_, act_.target, text.substr(0, colon));
            text = text.substr(colon + 1);
        }
        if (target == nullptr || target->kind != ObjectKind::Clip) return;
        const double n = StringToNumber(text, vm_.Version());
        if (std::isfinite(n) && n == std::trunc(n)) {
            vm_.Host().GotoFrame(target->clipId, static_cast<int64_t>(n + bias) - 1, play);
        } else {
            vm_.Host().GotoLabel(target->clipId, text, play);
        }
        return;
    }
    if (target == nullptr || target->kind != ObjectKind::Clip) return;
    const double n = vm_.ToNumber(frame);
    if (std::isnan(n)) return;
    const int64_t index = static_cast<int64_t>(ToInt32(n + bias)) - 1;
    if (index >= vm_.Host().TotalFrames(target->clipId)) return;
    vm_.Host().GotoFrame(target->clipId, index, play);
}

bool Interpreter::FrameLoaded(Object* clip, const Value& frame) {
    // Every movie here is loaded whole, so a frame waits only when it lies past the most frames
    // a timeline can have (16000). The number goes through the player's 32-bit arithmetic, so
    // 0, NaN and numbers that wrap below 0 name no frame to wait for. A string or a fraction is
    // a label, and a label the timeline lacks has nothing to wait for either.
    constexpr int32_t kMostFrames = 16000;
    if (clip == nullptr) return true;
    if (frame.IsNumber() || frame.IsUndefined() || frame.IsNull() || frame.IsBool()) {
        const double n = vm_.ToNumber(frame);
        if (std::isfinite(n) && n != std::trunc(n)) return true;
        const int32_t index = static_cast<int32_t>(static_cast<uint32_t>(ToInt32(n)) - 1u);
        return index <= kMostFrames;
    }
    const std::string text = vm_.ToString(frame);
    const double n = StringToNumber(text, vm_.Version());
    if (!std::isnan(n)) return FrameLoaded(clip, Value::Number(n));
    return true;
}

Interpreter::Completion Interpreter::With(size_t payload, size_t length, size_t& pc,
                                          size_t end) {
    Completion out;
    if (length < 2) return out;
    const size_t size = U16(*code_, payload);
    Value scopeValue = Pop();
    const size_t bodyEnd = std::min(pc + size, end);
    const size_t bodyBegin = pc;
    pc = bodyEnd;
    Object* o = vm_.ToObject(scopeValue);
    if (o == nullptr) return out;
    const Nesting block(vm_, Nesting::kBlock);
    act_.scope.push_back(o);
    struct Restore {
        std::vector<Object*>& scope;
        size_t size;
        ~Restore() { scope.resize(size); }
    } restore{act_.scope, act_.scope.size() - 1};
    out = Block(bodyBegin, bodyEnd);
    return out;
}

Interpreter::Completion Interpreter::Try(size_t payload, size_t length, size_t& pc,
                                         size_t end) {
    Completion out;
    if (length < 7) return out;
    const auto& c = *code_;
    const uint8_t flags = c[payload];
    const size_t trySize = U16(c, payload + 1);
    const size_t catchSize = U16(c, payload + 3);
    const size_t finallySize = U16(c, payload + 5);
    size_t at = payload + 7;
    std::string catchName;
    uint8_t catchRegister = 0;
    const bool inRegister = (flags & 4) != 0;
    if (inRegister) {
        if (at < payload + length) catchRegister = c[at];
    } else {
        catchName = ReadString(at, payload + length);
    }
    const size_t tryBegin = pc;
    const size_t tryEnd = std::min(tryBegin + trySize, end);
    const size_t catchEnd = std::min(tryEnd + catchSize, end);
    const size_t finallyEnd = std::min(catchEnd + finallySize, end);
    pc = finallyEnd;
    const bool hasCatch = (flags & 1) != 0;
    const bool hasFinally = (flags & 2) != 0;

    const Nesting block(vm_, Nesting::kBlock);
    std::optional<ScriptThrow> pending;
    const size_t depth = stack_.size();
    try {
        out = Block(tryBegin, tryEnd);
    } catch (const ScriptThrow& thrown) {
        stack_.resize(std::min(stack_.size(), depth));
        if (hasCatch) {
            if (inRegister) {
                if (Value* reg = act_.Register(catchRegister)) *reg = thrown.value;
            } else if (act_.isFunction && act_.locals) {
                vm_.SetOf(act_.locals, catchName, thrown.value);
            } else {
                vm_.SetVariable(act_, catchName, thrown.value);
            }
            try {
                out = Block(tryEnd, catchEnd);
            } catch (const ScriptThrow& again) {
                if (!hasFinally) throw;
                pending = again;
            }
        } else {
            pending = thrown;
        }
    }
    if (hasFinally) {
        Completion fin = Block(catchEnd, finallyEnd);
        // A finally block that returns or jumps away replaces what was pending.
        if (fin.kind != Completion::Kind::Normal) return fin;
    }
    if (pending) throw *pending;
    return out;
}

namespace {

bool IsClip(const Object* o) {
    return o != nullptr && (o->kind == ObjectKind::Clip || o->kind == ObjectKind::TextField ||
                            o->kind == ObjectKind::Button);
}

}  // namespace

Object* Interpreter::TellTarget(const std::string& path) {
    ClipHost& host = vm_.Host();
    const bool baseAlive = IsClip(act_.baseClip) && host.ClipAlive(act_.baseClip->clipId);
    if (path.empty()) return act_.baseClip;
    // A path that names nothing leaves no target (see Acting); nor does any path read from a
    // base clip that was removed.
    return baseAlive ? vm_.ResolvePath(act_, act_.baseClip, path) : nullptr;
}

Object* Interpreter::Acting() {
    return act_.target ? act_.target : vm_.TargetOf(act_);
}

void Interpreter::CheckTarget() {
    ClipHost& host = vm_.Host();
    if (!IsClip(act_.target) || host.ClipAlive(act_.target->clipId)) return;
    if (act_.target != act_.baseClip && IsClip(act_.baseClip) &&
        host.ClipAlive(act_.baseClip->clipId)) {
        act_.target = act_.baseClip;
        return;
    }
    act_.target = host.Level(0);
}

bool Interpreter::Halt(Completion& out) {
    out.kind = Completion::Kind::Return;
    out.value = {};
    return false;
}

bool Interpreter::BaseClipGone() const {
    return IsClip(act_.baseClip) && !vm_.Host().ClipAlive(act_.baseClip->clipId);
}

bool Interpreter::Step(uint8_t code, size_t payload, size_t length, size_t& pc, size_t end,
                       Completion& out) {
    const auto& c = *code_;
    const int version = act_.version;
    auto number = [&](const Value& v) {
        if (v.IsNumber()) return v.number;
        const double n = vm_.ToNumber(v);
        // Version 4 reads what is not a number as 0; numbers keep NaN and infinities.
        return version < 5 && std::isnan(n) ? 0.0 : n;
    };
    auto boolResult = [&](bool b) {
        Push(Value::Bool(b));
    };
    auto clipOf = [&](Object* o) -> Object* {
        return o && o->kind == ObjectKind::Clip ? o : nullptr;
    };
    switch (code) {
        case kNextFrame:
        case kPrevFrame:
            if (Object* t = clipOf(Acting())) {
                // Stepping off either end stays on the frame, stopped.
                const int64_t frame = vm_.Host().CurrentFrame(t->clipId);
                const int64_t last = static_cast<int64_t>(vm_.Host().TotalFrames(t->clipId)) - 1;
                vm_.Host().GotoFrame(
                    t->clipId, std::clamp<int64_t>(code == kNextFrame ? frame + 1 : frame - 1, 0, last),
                    false);
            }
            break;
        case kPlay:
        case kStop:
            if (Object* t = clipOf(Acting())) vm_.Host().SetPlaying(t->clipId, code == kPlay);
            break;
        case kToggleQuality:
            break;
        case kStopSounds:
            vm_.Host().StopAllSounds();
            break;
        case kAdd: {
            const Value bv = Pop(), av = Pop();
            const double a = number(av), b = number(bv);
            Push(Value::Number(a + b));
            break;
        }
        case kSubtract: {
            const Value bv = Pop(), av = Pop();
            const double a = number(av), b = number(bv);
            Push(Value::Number(a - b));
            break;
        }
        case kMultiply: {
            const Value bv = Pop(), av = Pop();
            const double a = number(av), b = number(bv);
            Push(Value::Number(a * b));
            break;
        }
        case kDivide: {
            const Value bv = Pop(), av = Pop();
            const double a = number(av), b = number(bv);
            if (b == 0 && version < 5) {
                Push(Value::Str("#ERROR#"));
            } else {
                Push(Value::Number(a / b));
            }
            break;
        }
        case kEquals: {
            const Value bv = Pop(), av = Pop();
            const double b = number(bv), a = number(av);
            boolResult(a == b);
            break;
        }
        case kLess: {
            const Value bv = Pop(), av = Pop();
            const double a = number(av), b = number(bv);
            boolResult(a < b);
            break;
        }
        case kAnd: {
            const Value b = Pop(), a = Pop();
            boolResult(vm_.ToBool(a) && vm_.ToBool(b));
            break;
        }
        case kOr: {
            const Value b = Pop(), a = Pop();
            boolResult(vm_.ToBool(a) || vm_.ToBool(b));
            break;
        }
        case kNot:
            boolResult(!vm_.ToBool(Pop()));
            break;
        case kStringEquals: {
            const Value b = Pop(), a = Pop();
            boolResult(vm_.ToString(a) == vm_.ToString(b));
            break;
        }
        case kStringLess: {
            const Value b = Pop(), a = Pop();
            boolResult(vm_.ToString(a) < vm_.ToString(b));
            break;
        }
        case kStringGreater: {
            const Value b = Pop(), a = Pop();
            boolResult(vm_.ToString(a) > vm_.ToString(b));
            break;
        }
        case kStringLength:
        case kMBStringLength: {
            const std::string s = vm_.ToString(Pop());
            Push(Value::Number(static_cast<double>(code == kMBStringLength || version >= 6
                                                       ? DecodeUtf16(s).size()
                                                       : s.size())));
            break;
        }
        case kStringExtract:
        case kMBStringExtract: {
            // Both count UTF-16 units from 1, with the index and count wrapped to 32 bits.
            const int32_t count = ToInt32(number(Pop()));
            const int32_t index = ToInt32(number(Pop()));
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
        case kPop:
            Pop();
            break;
        case kToInteger: {
            Push(Value::Number(ToInt32(number(Pop()))));
            break;
        }
        case kGetVariable: {
            const Value name = Pop();
            Push(vm_.GetVariable(act_, vm_.ToString(name)));
            break;
        }
        case kSetVariable: {
            const Value value = Pop();
            const Value name = Pop();
            vm_.SetVariable(act_, vm_.ToString(name), value);
            break;
        }
        case kSetTarget2: {
            // The target is found by its path, even when given as a clip (so a clip whose
            // name a sibling shares leads to the first of them); other objects give theirs by
            // toString. A path that names nothing leaves no target at all.
            const Value t = Pop();
            const bool clip = t.IsObject() && (t.object->kind == ObjectKind::Clip ||
                                               t.object->kind == ObjectKind::TextField ||
                                               t.object->kind == ObjectKind::Button);
            std::string path;
            if (!clip) path = vm_.ToString(t);
            else if (vm_.Host().ClipAlive(t.object->clipId))
                path = vm_.Host().TargetPath(t.object->clipId, false);
            else path = vm_.ToString(t);
            act_.target = TellTarget(path);
            CheckTarget();
            break;
        }
        case kGetProperty: {
            const double index = std::trunc(number(Pop()));
            Object* t = Target(Pop());
            Value result;
            if (t &&
                (t->kind == ObjectKind::Clip || t->kind == ObjectKind::TextField ||
                 t->kind == ObjectKind::Button) &&
                !std::isnan(index) && index >= 0 && index < 22) {
                if (!vm_.Host().GetClipProperty(t->clipId, static_cast<int>(index), result))
                    result = {};
            }
            Push(result);
            break;
        }
        case kSetProperty: {
            const Value value = Pop();
            const double index = std::trunc(number(Pop()));
            Object* t = Target(Pop());
            if (t &&
                (t->kind == ObjectKind::Clip || t->kind == ObjectKind::TextField ||
                 t->kind == ObjectKind::Button) &&
                !std::isnan(index) && index >= 0 && index < 22)
                vm_.Host().SetClipProperty(t->clipId, static_cast<int>(index), value);
            break;
        }
        case kCloneSprite: {
            const double depth = number(Pop());
            const std::string name = vm_.ToString(Pop());
            Object* source = Target(Pop());
            if (clipOf(source) && !std::isnan(depth))
                vm_.Host().Duplicate(source->clipId, name, static_cast<int32_t>(depth) - 16384,
                                     nullptr);
            break;
        }
        case kRemoveSprite: {
            // Text fields and buttons at script depths go the same way as clips.
            Object* t = Target(Pop());
            if (t && (t->kind == ObjectKind::Clip || t->kind == ObjectKind::TextField ||
                      t->kind == ObjectKind::Button))
                vm_.Host().RemoveClip(t->clipId);
            break;
        }
        case kTrace: {
            const Value v = Pop();
            try {
                vm_.Trace(v.IsUndefined() ? "undefined" : vm_.ToString(v));
            } catch (const ScriptThrow&) {
                // An object whose toString throws is traced by its kind; the throw goes on.
                const bool function = v.IsObject() && v.object->IsFunction();
                vm_.Trace(function ? "[type Function]" : "[type Object]");
                throw;
            }
            break;
        }
        case kStartDrag: {
            Pop();
            const bool lock = vm_.ToBool(Pop());
            (void)lock;
            if (vm_.ToBool(Pop())) {
                for (int i = 0; i < 4; ++i) Pop();
            }
            break;
        }
        case kEndDrag:
            break;
        case kThrow:
            throw ScriptThrow{Pop()};
        case kCastOp: {
            const Value object = Pop();
            const Value ctor = Pop();
            const bool is = ctor.IsObject() && vm_.InstanceOf(object, ctor.object);
            Push(is ? object : Value::Null());
            break;
        }
        case kImplementsOp: {
            const Value ctor = Pop();
            std::vector<Value> interfaces = PopArgs();
            if (ctor.IsObject()) {
                Value proto = vm_.GetOf(ctor.object, "prototype");
                if (proto.IsObject()) {
                    for (const Value& i : interfaces)
                        if (i.IsObject()) proto.object->interfaces.push_back(i.object);
                }
            }
            break;
        }
        case kRandomNumber: {
            const double max = number(Pop());
            const int32_t m = ToInt32(max);
            Push(Value::Number(m > 0 ? static_cast<double>(Random()() % static_cast<uint32_t>(m))
                                     : 0));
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
            const double n = number(Pop());
            const uint32_t cp = ToUint32(n) & (code == kAsciiToChar && version < 6 ? 0xff : 0xffff);
            std::string s;
            if (cp != 0) {
                if (code == kAsciiToChar && version < 6) s.push_back(static_cast<char>(cp));
                else AppendUtf8(s, cp >= 0xd800 && cp <= 0xdfff ? 0xfffd : cp);
            }
            Push(Value::Str(s));
            break;
        }
        case kGetTime:
            Push(Value::Number(std::floor(vm_.Host().Timer())));
            break;
        case kDelete: {
            const std::string name = vm_.ToString(Pop());
            const Value object = Pop();
            boolResult(object.IsObject() && vm_.Delete(object.object, name));
            break;
        }
        case kDelete2: {
            std::string name = vm_.ToString(Pop());
            bool deleted = false;
            const auto split = name.find_last_of(".:");
            if (split != std::string::npos && split > 0) {
                Object* holder = vm_.ResolvePath(act_, act_.target, name.substr(0, split));
                if (holder == nullptr) {
                    // The player says so when the path leads to a string, number or boolean.
                    const Value v = vm_.GetVariable(act_, name.substr(0, split));
                    if (v.IsString() || v.IsNumber() || v.IsBool())
                        vm_.Trace("Parameters of primitive types are no longer coerced into the "
                                  "required type - Object.");
                }
                boolResult(holder && vm_.Delete(holder, name.substr(split + 1)));
                break;
            }
            for (auto it = act_.scope.rbegin(); it != act_.scope.rend(); ++it) {
                if (vm_.HasOwn(*it, name)) {
                    deleted = vm_.Delete(*it, name);
                    break;
                }
            }
            if (!deleted && act_.target && vm_.HasOwn(act_.target, name))
                deleted = vm_.Delete(act_.target, name);
            else if (!deleted && vm_.HasOwn(vm_.Global(), name))
                deleted = vm_.Delete(vm_.Global(), name);
            boolResult(deleted);
            break;
        }
        case kDefineLocal: {
            const Value value = Pop();
            const std::string name = vm_.ToString(Pop());
            // A function keeps every name as a local of its own, even one that reads as a
            // path. A frame script follows a path; a plain name goes to a with-object that
            // holds it itself (not through its prototypes), else to the timeline.
            if (act_.isFunction && act_.locals) {
                vm_.SetOf(act_.locals, name, value);
                break;
            }
            if (name.find_first_of(":/.") != std::string::npos) {
                vm_.SetVariable(act_, name, value);
                break;
            }
            Object* where = Acting();
            for (auto it = act_.scope.rbegin(); it != act_.scope.rend(); ++it) {
                if (vm_.HasOwn(*it, name)) {
                    where = *it;
                    break;
                }
            }
            vm_.SetOf(where, name, value);
            break;
        }
        case kDefineLocal2: {
            const std::string name = vm_.ToString(Pop());
            const bool local = act_.isFunction && act_.locals;
            if (!local && name.find_first_of(":/.") != std::string::npos) {
                // A path declares the variable where it points, if it is not there yet.
                if (vm_.GetVariable(act_, name).IsUndefined()) vm_.SetVariable(act_, name, Value{});
                break;
            }
            Object* where = local ? act_.locals : Acting();
            if (where && !vm_.HasOwn(where, name)) vm_.SetOf(where, name, Value{});
            break;
        }
        case kCallFunction: {
            const std::string name = vm_.ToString(Pop());
            std::vector<Value> args = PopArgs();
            Value fn = vm_.GetVariable(act_, name);
            // A function found on a with-object or on the timeline is called as its method.
            Value self;
            bool placed = false;
            for (auto it = act_.scope.rbegin(); it != act_.scope.rend() && !placed; ++it) {
                if (vm_.Has(*it, name)) {
                    placed = true;
                    self = Value::Obj(*it);
                }
            }
            if (!placed && act_.target && vm_.Has(act_.target, name)) self = Value::Obj(act_.target);
            Push(vm_.Call(fn, self, args));
            if (baseAliveAtStart_ && BaseClipGone()) return Halt(out);
            break;
        }
        case kCallMethod: {
            const Value nameValue = Pop();
            const Value object = Pop();
            std::vector<Value> args = PopArgs();
            const std::string name = nameValue.IsUndefined() ? std::string() : vm_.ToString(nameValue);
            if (name.empty()) {
                Push(vm_.Call(object, Value{}, args));
                break;
            }
            if (object.IsObject() && object.object->kind == ObjectKind::SuperRef) {
                // super.method(): looked up above the class running now.
                Object* s = object.object;
                Object* start = s->proto;
                Value fn = start ? vm_.GetOf(start, name) : Value{};
                Push(vm_.Call(fn, s->superThis, args, start ? vm_.HolderOf(start, name) : nullptr));
                break;
            }
            Push(vm_.CallMethod(object, name, args));
            if (!object.IsNullish() && baseAliveAtStart_ && BaseClipGone()) return Halt(out);
            break;
        }
        case kReturn:
            out.kind = Completion::Kind::Return;
            out.value = Pop();
            return false;
        case kModulo: {
            const Value bv = Pop(), av = Pop();
            const double a = number(av), b = number(bv);
            Push(Value::Number(std::fmod(a, b)));
            break;
        }
        case kNewObject: {
            const std::string name = vm_.ToString(Pop());
            std::vector<Value> args = PopArgs();
            Push(vm_.Construct(vm_.GetVariable(act_, name), args));
            if (baseAliveAtStart_ && BaseClipGone()) return Halt(out);
            break;
        }
        case kNewMethod: {
            const Value nameValue = Pop();
            const Value object = Pop();
            std::vector<Value> args = PopArgs();
            const std::string name = nameValue.IsUndefined() ? std::string() : vm_.ToString(nameValue);
            Value ctor = name.empty() ? object : vm_.Get(object, name);
            Push(vm_.Construct(ctor, args));
            if (!object.IsNullish() && baseAliveAtStart_ && BaseClipGone()) return Halt(out);
            break;
        }
        case kInitArray: {
            // A count the stack cannot hold makes nothing and takes nothing.
            const double n = number(Top());
            if (n > static_cast<double>(stack_.size() - 1) || n < 0) {
                Pop();
                Push(Value{});
                break;
            }
            std::vector<Value> items = PopArgs();
            Push(Value::Obj(vm_.NewArray(std::move(items))));
            break;
        }
        case kInitObject: {
            const double n = number(Pop());
            if (n > static_cast<double>(stack_.size()) / 2 || n < 0) {
                Push(Value{});
                break;
            }
            size_t count = 0;
            if (n > 0) count = static_cast<size_t>(std::min<double>(n, stack_.size() / 2.0));
            Object* o = vm_.NewObject();
            std::vector<std::pair<std::string, Value>> pairs;
            for (size_t i = 0; i < count; ++i) {
                Value value = Pop();
                std::string name = vm_.ToString(Pop());
                pairs.emplace_back(std::move(name), std::move(value));
            }
            for (const auto& [name, value] : pairs) vm_.SetOf(o, name, value);
            Push(Value::Obj(o));
            break;
        }
        case kTypeOf:
            Push(Value::Str(vm_.TypeOf(Pop())));
            break;
        case kTargetPath: {
            const Value v = Pop();
            if (v.IsObject() && v.object->kind == ObjectKind::Clip &&
                vm_.Host().ClipAlive(v.object->clipId)) {
                Push(Value::Str(vm_.Host().TargetPath(v.object->clipId, false)));
            } else {
                Push(Value{});
            }
            break;
        }
        case kEnumerate:
        case kEnumerate2: {
            const Value v = Pop();
            Object* o = nullptr;
            if (code == kEnumerate) {
                const Value target = vm_.GetVariable(act_, vm_.ToString(v));
                o = target.IsObject() ? target.object : nullptr;
            } else {
                o = v.IsObject() ? v.object : nullptr;
            }
            Push(Value::Null());
            if (o != nullptr) {
                for (const auto& name : vm_.EnumerableNames(o)) Push(Value::Str(name));
            }
            break;
        }
        case kAdd2: {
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
                if (vm_.StringTooLong(s.size() + t.size()))
                    throw ScriptAbort{"a string grew too long"};
                Push(Value::Str(s + t));
            } else {
                const double x = number(again(a, av));
                Push(Value::Number(x + number(again(b, bv))));
            }
            break;
        }
        case kLess2: {
            const Value b = Pop(), a = Pop();
            Push(vm_.Less(a, b));
            break;
        }
        case kGreater: {
            const Value b = Pop(), a = Pop();
            Push(vm_.Less(b, a));
            break;
        }
        case kEquals2: {
            const Value b = Pop(), a = Pop();
            Push(Value::Bool(vm_.LooseEquals(a, b)));
            break;
        }
        case kStrictEquals: {
            const Value b = Pop(), a = Pop();
            Push(Value::Bool(vm_.StrictEquals(a, b)));
            break;
        }
        case kToNumber:
            Push(Value::Number(number(Pop())));
            break;
        case kToString:
            Push(Value::Str(vm_.ToString(Pop())));
            break;
        case kPushDuplicate: {
            Value v = Top();
            Push(v);
            break;
        }
        case kStackSwap: {
            Value a = Pop();
            Value b = Pop();
            Push(a);
            Push(b);
            break;
        }
        case kGetMember: {
            const Value name = Pop();
            const Value object = Pop();
            if (object.IsObject() && object.object->kind == ObjectKind::SuperRef) {
                Object* start = object.object->proto;
                Push(start ? vm_.GetOf(start, vm_.ToString(name)) : Value{});
                break;
            }
            Push(vm_.Get(object, vm_.ToString(name)));
            break;
        }
        case kSetMember: {
            const Value value = Pop();
            const Value name = Pop();
            const Value object = Pop();
            vm_.Set(object, vm_.ToString(name), value);
            break;
        }
        case kIncrement:
            Push(Value::Number(number(Pop()) + 1));
            break;
        case kDecrement:
            Push(Value::Number(number(Pop()) - 1));
            break;
        case kInstanceOf: {
            const Value ctor = Pop();
            const Value object = Pop();
            Push(Value::Bool(ctor.IsObject() && vm_.InstanceOf(object, ctor.object)));
            break;
        }
        case kBitAnd:
        case kBitOr:
        case kBitXor:
        case kBitLShift:
        case kBitRShift:
        case kBitURShift: {
            const Value bv = Pop(), av = Pop();
            const int32_t a = ToInt32(number(av));
            const int32_t b = ToInt32(number(bv));
            double r = 0;
            switch (code) {
                case kBitAnd: r = a & b; break;
                case kBitOr: r = a | b; break;
                case kBitXor: r = a ^ b; break;
                case kBitLShift: r = static_cast<int32_t>(static_cast<uint32_t>(a) << (b & 31)); break;
                case kBitRShift: r = a >> (b & 31); break;
                default: {
                    const uint32_t u = static_cast<uint32_t>(a) >> (b & 31);
                    // Players before version 9 hand the result back as a signed integer.
                    r = version >= 9 ? static_cast<double>(u) : static_cast<int32_t>(u);
                    break;
                }
            }
            Push(Value::Number(r));
            break;
        }
        case kExtends: {
            const Value super = Pop();
            const Value sub = Pop();
            if (!super.IsObject() || !sub.IsObject()) break;
            Value superProto = vm_.GetOf(super.object, "prototype");
            Object* proto = vm_.Allocate(ObjectKind::Plain,
                                         superProto.IsObject() ? superProto.object : nullptr);
            vm_.Hidden(proto, "__constructor__", super);
            if (version < 7) vm_.Hidden(proto, "constructor", super);
            vm_.SetOf(sub.object, "prototype", Value::Obj(proto));
            break;
        }
        case kGotoFrame:
            if (length >= 2) {
                // A frame past the timeline's end is no frame to go to.
                Object* t = clipOf(Acting());
                if (t && U16(c, payload) < vm_.Host().TotalFrames(t->clipId))
                    vm_.Host().GotoFrame(t->clipId, U16(c, payload), false);
            }
            break;
        case kGetUrl: {
            size_t at = payload;
            const std::string url = ReadString(at, payload + length);
            const std::string target = ReadString(at, payload + length);
            GetUrl(url, target);
            break;
        }
        case kStoreRegister:
            if (length >= 1) {
                const uint8_t r = c[payload];
                if (Value* reg = act_.Register(r)) *reg = Top();
            }
            break;
        case kConstantPool: {
            if (length < 2) break;
            const size_t count = U16(c, payload);
            auto pool = std::make_shared<std::vector<SharedString>>();
            size_t at = payload + 2;
            for (size_t i = 0; i < count && at < payload + length; ++i)
                pool->push_back(std::make_shared<const std::string>(ReadString(at, payload + length)));
            act_.pool = std::move(pool);
            break;
        }
        case kWaitForFrame:
        case kWaitForFrame2: {
            size_t skip = 0;
            Value frame;
            if (code == kWaitForFrame) {
                if (length < 3) break;
                frame = Value::Number(U16(c, payload) + 1.0);
                skip = c[payload + 2];
            } else {
                if (length < 1) break;
                skip = c[payload];
                frame = Pop();
            }
            const bool loaded = FrameLoaded(clipOf(Acting()), frame);
            if (!loaded) {
                // Skip the next `skip` actions.
                for (size_t i = 0; i < skip && pc < end; ++i) {
                    const uint8_t k = c[pc];
                    pc += 1;
                    if (k >= 0x80) {
                        if (pc + 2 > end) {
                            pc = end;
                            break;
                        }
                        pc += 2 + U16(c, pc);
                    }
                }
                pc = std::min(pc, end);
            }
            break;
        }
        case kSetTarget: {
            size_t at = payload;
            const std::string path = ReadString(at, payload + length);
            // A path that names nothing leaves the actions on the root of the base clip's movie.
            act_.target = TellTarget(path);
            if (act_.target == nullptr) act_.target = vm_.TargetOf(act_);
            CheckTarget();
            break;
        }
        case kGoToLabel: {
            size_t at = payload;
            const std::string label = ReadString(at, payload + length);
            if (Object* t = clipOf(Acting())) vm_.Host().GotoLabel(t->clipId, label, false);
            break;
        }
        case kDefineFunction:
        case kDefineFunction2:
            DefineFunction(payload, length, pc, end, code == kDefineFunction2);
            break;
        case kTry: {
            Completion r = Try(payload, length, pc, end);
            if (r.kind != Completion::Kind::Normal) {
                out = r;
                return false;
            }
            break;
        }
        case kWith: {
            Completion r = With(payload, length, pc, end);
            if (r.kind != Completion::Kind::Normal) {
                out = r;
                return false;
            }
            break;
        }
        case kPush:
            Push(payload, length);
            break;
        case kJump:
        case kIf: {
            if (length < 2) break;
            const int16_t offset = static_cast<int16_t>(U16(c, payload));
            if (code == kIf && !vm_.ToBool(Pop())) break;
            const int64_t target = static_cast<int64_t>(pc) + offset;
            if (target < 0 || target > static_cast<int64_t>(c.size())) {
                out.kind = Completion::Kind::Jump;
                out.target = c.size();
                return false;
            }
            out.kind = Completion::Kind::Jump;
            out.target = static_cast<size_t>(target);
            return false;
        }
        case kGetUrl2: {
            const std::string target = vm_.ToString(Pop());
            const std::string url = vm_.ToString(Pop());
            GetUrl(url, target);
            break;
        }
        case kCall: {
            const Value frame = Pop();
            Object* t = act_.target;
            Value f = frame;
            if (frame.IsString()) {
                const std::string text = frame.Text();
                const auto colon = text.rfind(':');
                if (colon != std::string::npos) {
                    t = vm_.ResolvePath(act_, act_.target, text.substr(0, colon));
                    f = Value::Str(text.substr(colon + 1));
                }
            }
            if (clipOf(t)) vm_.Host().CallFrame(t->clipId, f);
            if (baseAliveAtStart_ && BaseClipGone()) return Halt(out);
            break;
        }
        case kGotoFrame2: {
            if (length < 1) break;
            const uint8_t flags = c[payload];
            double bias = 0;
            if ((flags & 2) && length >= 3) bias = U16(c, payload + 1);
            GotoFrame2(flags, bias);
            break;
        }
        default:
            break;  // actions of later players, or none at all: skipped by their length
    }
    return true;
}

}  // namespace movie::script
