// The actions on timelines and clips: frames, targets, properties, copies, drags and requests.

#include "movie/script/action_codes.h"
#include "movie/script/interpreter.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

namespace movie::script {

namespace {

// One generator serves all callers and starts from a fixed seed, so the same series of draws gives
// the same numbers in each run of the program.
std::mt19937& Random() {
    static std::mt19937 generator(12345);
    return generator;
}

}  // namespace

// Runs one action. `payload` and `length` mark its immediate bytes in the code, while `pc` already
// stands at the next action and is moved here by the wait-for-frame cases alone. Operands come off
// the stack last pushed first, so the order of the Pop calls is part of each action's format and
// must not change.
void Interpreter::TimelineAction(uint8_t code, size_t payload, size_t length, size_t& pc,
                                 size_t end) {
    const auto& c = *code_;
    switch (code) {
        case kNextFrame:
        case kPrevFrame:
            if (Object* t = ClipOf(Acting())) {
                // Stepping off either end stays on the frame, stopped.
                const int64_t frame = vm_.Host().CurrentFrame(t->clipId);
                // The sums are signed, so stepping back from frame 0 gives -1, which clamps to 0.
                // With 5 frames, stepping on from frame 4 gives 5, which clamps to 4.
                const int64_t last = static_cast<int64_t>(vm_.Host().TotalFrames(t->clipId)) - 1;
                vm_.Host().GotoFrame(
                    t->clipId,
                    std::clamp<int64_t>(code == kNextFrame ? frame + 1 : frame - 1, 0, last),
                    false);
            }
            break;
        case kPlay:
        case kStop:
            if (Object* t = ClipOf(Acting())) vm_.Host().SetPlaying(t->clipId, code == kPlay);
            break;
        case kToggleQuality:
            break;
        case kStopSounds:
            vm_.Host().StopAllSounds();
            break;
        case kSetTarget2: {
            // The target is found by its path, even when given as a clip (so a clip whose
            // name a sibling shares leads to the first of them); other objects give theirs by
            // toString. A path that names nothing leaves no target at all.
            const Value t = Pop();
            const bool clip = t.IsObject() && (t.object->kind == ObjectKind::Clip ||
                                               t.object->kind == ObjectKind::TextField ||
                                               t.object->kind == ObjectKind::Button);
            std::string path;
            if (!clip)
                path = vm_.ToString(t);
            else if (vm_.Host().ClipAlive(t.object->clipId))
                path = vm_.Host().TargetPath(t.object->clipId, false);
            else
                path = vm_.ToString(t);
            act_.target = TellTarget(path);
            CheckTarget();
            break;
        }
        case kGetProperty: {
            // Fractions are cut toward zero before the range test: 7.9 reads property 7 and -0.5
            // reads property 0. NaN passes through trunc, so it needs its own test before the cast
            // to int.
            const double index = std::trunc(Number(Pop()));
            Object* t = Target(Pop());
            Value result;
            if (t &&
                (t->kind == ObjectKind::Clip || t->kind == ObjectKind::TextField ||
                 t->kind == ObjectKind::Button) &&
                !std::isnan(index) && index >= 0 && index < 22) {
                // A host that does not know the property may have touched `result`, so it is put
                // back to undefined. One value is pushed on every path, which keeps the stack
                // level for the code that follows.
                if (!vm_.Host().GetClipProperty(t->clipId, static_cast<int>(index), result))
                    result = {};
            }
            Push(result);
            break;
        }
        case kSetProperty: {
            // The value is on top, then the index, then the target. All three are popped before
            // any test, so a bad target or index still leaves the stack level.
            const Value value = Pop();
            const double index = std::trunc(Number(Pop()));
            Object* t = Target(Pop());
            if (t &&
                (t->kind == ObjectKind::Clip || t->kind == ObjectKind::TextField ||
                 t->kind == ObjectKind::Button) &&
                !std::isnan(index) && index >= 0 && index < 22)
                vm_.Host().SetClipProperty(t->clipId, static_cast<int>(index), value);
            break;
        }
        case kCloneSprite: {
            const double depth = Number(Pop());
            const std::string name = vm_.ToString(Pop());
            Object* source = Target(Pop());
            // The depth on the stack is 16384 above the one the host takes: 16384 becomes 0 and
            // 16389 becomes 5. NaN is turned away first because it has no integer to cast to.
            if (ClipOf(source) && !std::isnan(depth))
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
            // ToString can run script code and throw. It finishes before Trace is entered, so a
            // throw from it leaves nothing traced yet and the catch writes the single line.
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
            // Four more operands are popped only when this one is true; taking them otherwise
            // would eat values meant for later actions.
            if (vm_.ToBool(Pop())) {
                for (int i = 0; i < 4; ++i) Pop();
            }
            break;
        }
        case kEndDrag:
            break;
        case kRandomNumber: {
            const double max = Number(Pop());
            const int32_t m = ToInt32(max);
            // A limit of 6 gives 0 to 5. Zero, negative and NaN limits give 0 without a draw,
            // which also keeps the modulo from dividing by zero.
            Push(Value::Number(m > 0 ? static_cast<double>(Random()() % static_cast<uint32_t>(m))
                                     : 0));
            break;
        }
        case kGetTime:
            Push(Value::Number(std::floor(vm_.Host().Timer())));
            break;
        case kGotoFrame:
            if (length >= 2) {
                // A frame past the timeline's end is no frame to go to.
                Object* t = ClipOf(Acting());
                // Frames count from 0 here, so with 10 frames 9 is taken and 10 is ignored.
                if (t && U16(c, payload) < vm_.Host().TotalFrames(t->clipId))
                    vm_.Host().GotoFrame(t->clipId, U16(c, payload), false);
            }
            break;
        case kGetUrl: {
            // ReadString moves `at` past the string it read, so the url must be read before the
            // target.
            size_t at = payload;
            const std::string url = ReadString(at, payload + length);
            const std::string target = ReadString(at, payload + length);
            GetUrl(url, target);
            break;
        }
        case kWaitForFrame:
        case kWaitForFrame2: {
            size_t skip = 0;
            Value frame;
            if (code == kWaitForFrame) {
                if (length < 3) break;
                // The immediate frame counts from 0 and is raised by one to match the number the
                // stack form supplies: 4 in the payload becomes 5.
                frame = Value::Number(U16(c, payload) + 1.0);
                skip = c[payload + 2];
            } else {
                // Leaving before the Pop keeps the operand on the stack when the skip count is
                // missing.
                if (length < 1) break;
                skip = c[payload];
                frame = Pop();
            }
            const bool loaded = FrameLoaded(ClipOf(Acting()), frame);
            if (!loaded) {
                // Skip the next `skip` actions.
                for (size_t i = 0; i < skip && pc < end; ++i) {
                    const uint8_t k = c[pc];
                    pc += 1;
                    // Codes from 0x80 up carry a two-byte length and that many bytes, the rest are
                    // a single byte. A code of 0x96 with length 5 moves pc by 1 + 2 + 5 = 8.
                    if (k >= 0x80) {
                        // A length field cut off by the end of the block cannot be read, so
                        // skipping stops there.
                        if (pc + 2 > end) {
                            pc = end;
                            break;
                        }
                        pc += 2 + U16(c, pc);
                    }
                }
                // The last skipped action may claim more bytes than the block has, and pc must not
                // pass `end`.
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
            if (Object* t = ClipOf(Acting())) vm_.Host().GotoLabel(t->clipId, label, false);
            break;
        }
        case kGetUrl2: {
            // The target is on top here, whereas the immediate form stores the url first.
            const std::string target = vm_.ToString(Pop());
            const std::string url = vm_.ToString(Pop());
            GetUrl(url, target);
            break;
        }
        case kGotoFrame2: {
            if (length < 1) break;
            const uint8_t flags = c[payload];
            double bias = 0;
            // The bias takes two bytes after the flags, hence the three-byte test; without them it
            // stays 0.
            if ((flags & 2) && length >= 3) bias = U16(c, payload + 1);
            GotoFrame2(flags, bias);
            break;
        }
        default:
            break;
    }
}

}  // namespace movie::script
