/*
 * Executes a byte range of action code against an Activation, using a value stack the caller
 * supplies. Run sets up the VM state and enters Block, which decodes one record at a time, moves
 * pc past it and hands it to Step. Step does the work or passes it to a family function, and
 * reports through a Completion whether the block ends normally, jumps or returns. With and Try
 * carry their bodies inline and run them by calling Block again, so a jump or return inside a body
 * travels outwards through these completions, while a script's throw travels as the C++ exception
 * ScriptThrow.
 */
#include "movie/script/interpreter.h"

#include "movie/script/action_codes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <random>

namespace movie::script {

// The version only matters once the conversion has given NaN: such a value counts as 0 in version
// 4 code and stays NaN in version 5 code. A value that is already a number skips the check.
double Interpreter::Number(const Value& v) const {
    if (v.IsNumber()) return v.number;
    const double n = vm_.ToNumber(v);
    // Version 4 reads what is not a number as 0; numbers keep NaN and infinities.
    return act_.version < 5 && std::isnan(n) ? 0.0 : n;
}

void Interpreter::PushBool(bool b) {
    Push(Value::Bool(b));
}

// Stricter than IsClip further down: text fields and buttons give null here, and so does a null
// argument.
Object* Interpreter::ClipOf(Object* o) {
    return o && o->kind == ObjectKind::Clip ? o : nullptr;
}

// Reads up to a zero byte or `limit`, whichever comes first, and leaves `at` behind the
// terminator. A string cut off by the limit is returned as far as it goes, with `at` equal to
// `limit`, so callers can compare the two to see whether anything follows.
std::string Interpreter::ReadString(size_t& at, size_t limit) const {
    const auto& c = *code_;
    const size_t start = at;
    while (at < limit && c[at] != 0) ++at;
    std::string s(reinterpret_cast<const char*>(c.data() + start), at - start);
    if (at < limit) ++at;
    return s;
}

// Null stands for an index outside the pool, or for code that has set no pool; the push action
// turns it into undefined.
SharedString Interpreter::Constant(size_t index) const {
    if (act_.pool && index < act_.pool->size()) return (*act_.pool)[index];
    return nullptr;
}

// Popping an empty stack is allowed and gives undefined, so actions need not check how many
// operands are there.
Value Interpreter::Pop() {
    if (stack_.empty()) return {};
    Value v = std::move(stack_.back());
    stack_.pop_back();
    return v;
}

// On an empty stack this adds an undefined value, because it must return a reference to something.
// The added value stays on the stack.
Value& Interpreter::Top() {
    if (stack_.empty()) stack_.emplace_back();
    return stack_.back();
}

// The only push that checks the limit; actions that add values go through it so that a runaway
// script ends with ScriptAbort.
void Interpreter::Push(Value v) {
    if (stack_.size() >= vm_.Limits().maxStack) throw ScriptAbort{"the stack overflowed"};
    stack_.push_back(std::move(v));
}

// Takes the count from the top, then that many values. The value nearest the top becomes args[0],
// so scripts push their arguments last to first.
std::vector<Value> Interpreter::PopArgs() {
    const double n = vm_.ToNumber(Pop());
    size_t count = 0;
    // A negative or NaN count fails the test and leaves no arguments, a fraction is cut (2.7 takes
    // 2), and a count above the stack's size takes what is there. The clamp happens before the
    // cast, since converting an oversized double to size_t is undefined.
    if (n > 0) count = static_cast<size_t>(std::min<double>(n, static_cast<double>(stack_.size())));
    std::vector<Value> args;
    args.reserve(count);
    for (size_t i = 0; i < count; ++i) args.push_back(Pop());
    return args;
}

// Runs can nest, because a script may call a function whose body is run in turn. The VM's record
// of the running code is therefore saved here and put back by a destructor, which also covers
// leaving through ScriptThrow or ScriptAbort.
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
    // Starts from the present count, so that only removals made from here on make Block recheck
    // the target.
    clipsRemovedSeen_ = vm_.clipsRemoved_;
    Completion c = Block(begin, end);
    // A jump that left the outermost block simply ends the code, with undefined as its value.
    return c.kind == Completion::Kind::Return ? c.value : Value{};
}

// Runs [begin, end) and tells the caller how it finished. Running off the end, meeting kEnd or
// finding a cut-off record all count as a normal finish, so after a nested body the enclosing
// block goes on behind it.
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
        // Codes from 0x80 up carry a 16-bit payload length; lower ones are a single byte. A record
        // at 10 with length 5 has its payload at 13 and the next action at 18.
        if (code >= 0x80) {
            if (pc + 3 > end) break;
            length = U16(c, pc + 1);
            payload = pc + 3;
            if (payload + length > end) break;  // runs past its block
        }
        // Must move on before Step runs: jump offsets count from the following action, and
        // function, with and try bodies start there.
        pc = payload + length;
        // Any earlier action may have removed clips, here or in a script it called. Comparing the
        // counter keeps the common case cheap, and the check comes before Step so that the action
        // never starts on a removed target clip.
        if (vm_.clipsRemoved_ != clipsRemovedSeen_) {
            clipsRemovedSeen_ = vm_.clipsRemoved_;
            CheckTarget();
        }
        // Actions are reported in batches to spare a call for each one. The remainder is also
        // reported whenever Step stops the flow, so a short loop that jumps back every ten actions
        // is still counted in full.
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
                // Jumping exactly to the end is the same as finishing: a with body that does so
                // continues behind the with. Any other outside target is handed up until a block
                // contains it.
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

// One push record holds a run of values, each a type byte followed by its data. A value whose
// fixed-size data is cut off ends the record, and the values before it stay pushed.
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
                // The top byte is widened to unsigned first, because shifting a byte of 0x80 or
                // more by 24 would reach the sign bit of an int. The bits are then copied, not
                // converted, into the float.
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
                // A register the activation does not have reads as undefined, so the record still
                // pushes one value for it.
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
                // The widening to 64 bits matters here: a negative int would be sign-extended and
                // spill into the high word when the two are joined. As an example, 1.0 is stored
                // as 00 00 F0 3F 00 00 00 00, which gives a high word of 3FF00000 and a low word
                // of 0.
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
                // Assembled unsigned and then read as signed, so FF FF FF FF becomes -1.
                int32_t v = static_cast<int32_t>(c[at] | (c[at + 1] << 8) | (c[at + 2] << 16) |
                                                 (static_cast<uint32_t>(c[at + 3]) << 24));
                at += 4;
                Push(Value::Number(v));
                break;
            }
            case 8:
            case 9: {
                size_t index = 0;
                // Both types index the constant pool; type 8 has a one-byte index and type 9 a
                // two-byte one for larger pools.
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

// Builds a function object from a header in the payload and a body that follows the record inline.
// The body is not run here: pc is moved behind it. The header holds the name, the parameter count,
// for `v2` a register count and flags, then the parameters and the body size.
void Interpreter::DefineFunction(size_t payload, size_t length, size_t& pc, size_t end, bool v2) {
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
        // In the `v2` form each parameter name is preceded by a register number.
        if (v2) p.reg = c[at++];
        p.name = ReadString(at, limit);
        fn->params.push_back(std::move(p));
    }
    if (at + 2 > limit) return;
    const size_t size = U16(c, at);
    fn->v2 = v2;
    fn->code = code_;
    fn->begin = pc;
    // The body may not reach past the block that contains the definition, whatever size the header
    // gives.
    fn->end = std::min(pc + size, end);
    // Functions came with version 5: their bodies never follow the version 4 rules.
    fn->version = std::max(act_.version, 5);
    fn->scope = act_.scope;
    // The scope chain is searched from its back, so inserting the target at the front makes it the
    // last object tried, after any with-objects open at the definition.
    if (act_.target) fn->scope.insert(fn->scope.begin(), act_.target);
    fn->baseClip = act_.baseClip;
    pc = fn->end;

    // The pool is captured with the function, so its constant indexes keep their meaning if the
    // surrounding code sets another pool later.
    fn->pool = act_.pool;
    Object* f = vm_.Allocate(ObjectKind::Function, vm_.FunctionProto());
    // Copied because `fn` is moved into the object before the name is needed.
    const std::string name = fn->name;
    f->script = std::move(fn);
    Object* proto = vm_.NewObject();
    vm_.Hidden(proto, "constructor", Value::Obj(f));
    vm_.Hidden(f, "prototype", Value::Obj(proto), kDontEnum | kDontDelete);
    // Only an unnamed function is pushed as a value. A named one is stored instead and leaves the
    // stack as it was: in the locals inside a function, along the path if the name is one, else on
    // the target.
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

// An object is taken as it is, whatever its kind, so callers that need a clip must check. An empty
// path means the current target.
Object* Interpreter::Target(const Value& path) {
    if (path.IsObject()) return path.object;
    const std::string p = vm_.ToString(path);
    if (p.empty()) return act_.target;
    return vm_.ResolvePath(act_, act_.target, p);
}

void Interpreter::GetUrl(const std::string& url, const std::string& target) {
    vm_.Host().Request(url, target);
}

// Frame numbers in scripts start at 1 and the host's at 0, hence the 1 taken off after adding
// `bias`. Bit 0 of `flags` says whether the clip plays on from there.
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
        // The last colon separates clip path from frame: "menu:3" goes to frame 3 of "menu". The
        // target is replaced before it is checked, so a path can work even when the current target
        // is no clip.
        const auto colon = text.rfind(':');
        if (colon != std::string::npos) {
            target = vm_.ResolvePath(act_, act_.target, text.substr(0, colon));
            text = text.substr(colon + 1);
        }
        if (target == nullptr || target->kind != ObjectKind::Clip) return;
        // Text that reads as a whole number is a frame number: "12" with a bias of 10 gives index
        // 21. All other text is a label.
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
    // Frame 5 with no bias is index 4, which needs at least five frames; a number past the end
    // leaves the clip where it is.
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
        // The subtraction is done unsigned so that it wraps instead of overflowing. Frame 0
        // becomes -1 and counts as loaded, while frame 20000 becomes 19999, lies above the limit
        // and does not.
        const int32_t index = static_cast<int32_t>(static_cast<uint32_t>(ToInt32(n)) - 1u);
        return index <= kMostFrames;
    }
    const std::string text = vm_.ToString(frame);
    const double n = StringToNumber(text, vm_.Version());
    // Numeric text goes round once more as a number, so "20000" and 20000 get the same answer.
    if (!std::isnan(n)) return FrameLoaded(clip, Value::Number(n));
    return true;
}

// Runs the inline body with the popped object as the innermost scope.
Interpreter::Completion Interpreter::With(size_t payload, size_t length, size_t& pc, size_t end) {
    Completion out;
    if (length < 2) return out;
    const size_t size = U16(*code_, payload);
    Value scopeValue = Pop();
    const size_t bodyEnd = std::min(pc + size, end);
    const size_t bodyBegin = pc;
    // Set before the object is looked at, so a value that converts to no object skips the body,
    // though it has already been popped.
    pc = bodyEnd;
    Object* o = vm_.ToObject(scopeValue);
    if (o == nullptr) return out;
    const Nesting block(vm_, Nesting::kBlock);
    act_.scope.push_back(o);
    // Cuts the scope chain back to its length before the push, also when the body throws.
    // Otherwise later code would still look names up in this object.
    struct Restore {
        std::vector<Object*>& scope;
        size_t size;
        ~Restore() { scope.resize(size); }
    } restore{act_.scope, act_.scope.size() - 1};
    out = Block(bodyBegin, bodyEnd);
    return out;
}

// The try, catch and finally bodies follow the record back to back. With pc at 100 and sizes 20,
// 10 and 5 they are [100, 120), [120, 130) and [130, 135), and pc moves to 135. Each end is held
// within the enclosing block.
Interpreter::Completion Interpreter::Try(size_t payload, size_t length, size_t& pc, size_t end) {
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
    // Flag 4 decides how the last header field is read: as a register number, or as the name of
    // the variable that receives the thrown value.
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
    // Holds a copy of an exception that must wait for the finally body, since the caught object
    // does not outlive its handler.
    std::optional<ScriptThrow> pending;
    const size_t depth = stack_.size();
    try {
        out = Block(tryBegin, tryEnd);
    } catch (const ScriptThrow& thrown) {
        // Drops what the try body left on the stack before it threw. Values it popped from below
        // that depth are not brought back.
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
                // With a finally body the new exception has to wait; without one it can leave at
                // once.
                if (!hasFinally) throw;
                pending = again;
            }
        } else {
            pending = thrown;
        }
    }
    // Reached after a normal end, and equally when `out` holds a return or jump, which then takes
    // effect once the finally body ends normally. If the try returns 1 and the finally returns 2,
    // the result is 2.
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

// An empty path goes back to the base clip without asking whether it is still alive.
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
    // A null target is left alone, since Acting finds a substitute for it on each use. Only a
    // clip, text field or button that the host reports as gone is replaced.
    if (!IsClip(act_.target) || host.ClipAlive(act_.target->clipId)) return;
    if (act_.target != act_.baseClip && IsClip(act_.baseClip) &&
        host.ClipAlive(act_.baseClip->clipId)) {
        act_.target = act_.baseClip;
        return;
    }
    act_.target = host.Level(0);
}

// Always returns false, so Step can fill in `out` and stop the block in one statement.
bool Interpreter::Halt(Completion& out) {
    out.kind = Completion::Kind::Return;
    out.value = {};
    return false;
}

bool Interpreter::BaseClipGone() const {
    return IsClip(act_.baseClip) && !vm_.Host().ClipAlive(act_.baseClip->clipId);
}

// Builds a new pool and swaps it in whole. Functions defined earlier share the old one, so
// changing that in place would alter their constants.
void Interpreter::ConstantPool(size_t payload, size_t length) {
    const auto& c = *code_;
    if (length < 2) return;
    const size_t count = U16(c, payload);
    auto pool = std::make_shared<std::vector<SharedString>>();
    size_t at = payload + 2;
    // Stops at the end of the payload even if the count promises more; the indexes left over then
    // read as undefined.
    for (size_t i = 0; i < count && at < payload + length; ++i)
        pool->push_back(std::make_shared<const std::string>(ReadString(at, payload + length)));
    act_.pool = std::move(pool);
}

// True means that the block goes on at `pc`; false means that it ends, or jumps, as `out` says.
bool Interpreter::Step(uint8_t code, size_t payload, size_t length, size_t& pc, size_t end,
                       Completion& out) {
    const auto& c = *code_;
    switch (code) {
        case kAdd:
        case kSubtract:
        case kMultiply:
        case kDivide:
        case kEquals:
        case kLess:
        case kAnd:
        case kOr:
        case kNot:
        case kToInteger:
        case kModulo:
        case kAdd2:
        case kLess2:
        case kGreater:
        case kEquals2:
        case kStrictEquals:
        case kToNumber:
        case kToString:
        case kIncrement:
        case kDecrement:
        case kBitAnd:
        case kBitOr:
        case kBitXor:
        case kBitLShift:
        case kBitRShift:
        case kBitURShift:
            ValueAction(code);
            break;
        case kStringEquals:
        case kStringLess:
        case kStringGreater:
        case kStringLength:
        case kMBStringLength:
        case kStringExtract:
        case kMBStringExtract:
        case kStringAdd:
        case kCharToAscii:
        case kMBCharToAscii:
        case kAsciiToChar:
        case kMBAsciiToChar:
            StringAction(code);
            break;
        case kGetVariable:
        case kSetVariable:
        case kDelete:
        case kDelete2:
        case kDefineLocal:
        case kDefineLocal2:
        case kTypeOf:
        case kEnumerate:
        case kEnumerate2:
            VariableAction(code);
            break;
        case kPop:
        case kCastOp:
        case kImplementsOp:
        case kInitArray:
        case kInitObject:
        case kTargetPath:
        case kPushDuplicate:
        case kStackSwap:
        case kInstanceOf:
        case kExtends:
            ObjectAction(code);
            break;
        case kGetMember:
            GetMember();
            break;
        case kSetMember:
            SetMember();
            break;
        case kCallFunction:
            // The call has pushed its result by now, but if the clip this code belongs to went
            // away meanwhile, the remaining actions must not run.
            if (!CallFunction()) return Halt(out);
            break;
        case kCallMethod:
            if (!CallMethod()) return Halt(out);
            break;
        case kNewObject:
            if (!NewObject()) return Halt(out);
            break;
        case kNewMethod:
            if (!NewMethod()) return Halt(out);
            break;
        case kCall:
            if (!CallFrame()) return Halt(out);
            break;
        case kNextFrame:
        case kPrevFrame:
        case kPlay:
        case kStop:
        case kToggleQuality:
        case kStopSounds:
        case kSetTarget2:
        case kGetProperty:
        case kSetProperty:
        case kCloneSprite:
        case kRemoveSprite:
        case kTrace:
        case kStartDrag:
        case kEndDrag:
        case kRandomNumber:
        case kGetTime:
        case kGotoFrame:
        case kGetUrl:
        case kWaitForFrame:
        case kWaitForFrame2:
        case kSetTarget:
        case kGoToLabel:
        case kGetUrl2:
        case kGotoFrame2:
            TimelineAction(code, payload, length, pc, end);
            break;
        case kThrow:
            // Leaves through every nested Block until a Try catches it or it passes out of Run.
            throw ScriptThrow{Pop()};
        case kReturn:
            out.kind = Completion::Kind::Return;
            out.value = Pop();
            return false;
        case kStoreRegister:
            if (length >= 1) {
                const uint8_t r = c[payload];
                // The value is read and not popped, so an assignment can be stored and still be
                // used by the next action.
                if (Value* reg = act_.Register(r)) *reg = Top();
            }
            break;
        case kConstantPool:
            ConstantPool(payload, length);
            break;
        case kDefineFunction:
        case kDefineFunction2:
            DefineFunction(payload, length, pc, end, code == kDefineFunction2);
            break;
        // A block's completion other than its normal end ends this one too.
        case kTry:
            out = Try(payload, length, pc, end);
            return out.kind == Completion::Kind::Normal;
        case kWith:
            out = With(payload, length, pc, end);
            return out.kind == Completion::Kind::Normal;
        case kPush:
            Push(payload, length);
            break;
        case kJump:
        case kIf: {
            if (length < 2) break;
            const int16_t offset = static_cast<int16_t>(U16(c, payload));
            if (code == kIf && !vm_.ToBool(Pop())) break;
            // The offset is signed and counts from the action after this one. A jump at 20 takes
            // five bytes, so an offset of -25 leads back to 0.
            const int64_t target = static_cast<int64_t>(pc) + offset;
            // A target outside the code is replaced by the end of the code, which lies in no
            // block, so the run ends there.
            if (target < 0 || target > static_cast<int64_t>(c.size())) {
                out.kind = Completion::Kind::Jump;
                out.target = c.size();
                return false;
            }
            out.kind = Completion::Kind::Jump;
            out.target = static_cast<size_t>(target);
            return false;
        }
        default:
            break;  // actions of later players, or none at all: skipped by their length
    }
    return true;
}

}  // namespace movie::script
