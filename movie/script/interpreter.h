#pragma once
// The loop that runs one action block, or one function's body, against an Activation.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "movie/script/vm.h"

namespace movie::script {

class Interpreter {
  public:
    // `stack` is the frame scripts' shared stack, or a function's own.
    Interpreter(Vm& vm, Activation& act, std::shared_ptr<const std::vector<uint8_t>> code,
                std::vector<Value>& stack)
        : vm_(vm), act_(act), code_(std::move(code)), stack_(stack) {}

    // Runs [begin, end) of the code; the value a Return action gave, if any.
    Value Run(size_t begin, size_t end);

  private:
    struct Completion {
        enum class Kind : uint8_t { Normal, Jump, Return } kind = Kind::Normal;
        size_t target = 0;
        Value value;
    };

    Completion Block(size_t begin, size_t end);
    // One action at `pc` (its header already read); may move pc. Each family of actions runs
    // in a function of its own, so that a script calling back into the interpreter holds only
    // the locals of the action it is in on the stack, not those of every action.
    bool Step(uint8_t code, size_t payload, size_t length, size_t& pc, size_t end, Completion& out);
    void ValueAction(uint8_t code);
    void Add2();
    void StringAction(uint8_t code);
    void VariableAction(uint8_t code);
    void ObjectAction(uint8_t code);
    void GetMember();
    void SetMember();
    // The calls: false when the clip the code belongs to went during the call.
    bool CallFunction();
    bool CallMethod();
    bool NewObject();
    bool NewMethod();
    bool CallFrame();
    void TimelineAction(uint8_t code, size_t payload, size_t length, size_t& pc, size_t end);

    // A number as the code's version reads it.
    double Number(const Value& v) const;
    void PushBool(bool b);
    static Object* ClipOf(Object* o);

    Value Pop();
    Value& Top();
    void Push(Value v);
    std::vector<Value> PopArgs();

    void DefineFunction(size_t payload, size_t length, size_t& pc, size_t end, bool v2);
    void Push(size_t payload, size_t length);
    void ConstantPool(size_t payload, size_t length);
    Completion Try(size_t payload, size_t length, size_t& pc, size_t end);
    Completion With(size_t payload, size_t length, size_t& pc, size_t end);
    void GotoFrame2(uint8_t flags, double bias);
    // WaitForFrame: whether the frame (numbered from 1, or a label) of `clip` is loaded.
    bool FrameLoaded(Object* clip, const Value& frame);
    Object* Target(const Value& path);
    // The clip a SetTarget path names, or null.
    Object* TellTarget(const std::string& path);
    // The clip timeline actions and variables go to: the target, or without one the root of
    // the base clip's movie.
    Object* Acting();
    // After clips were removed: a target that went falls back to the base clip, then to the
    // root of level 0.
    void CheckTarget();
    // After a call: whether the clip the code belongs to went meanwhile, which ends the code.
    bool BaseClipGone() const;
    // Ends the code as if it returned nothing.
    static bool Halt(Completion& out);
    void GetUrl(const std::string& url, const std::string& target);

    std::string ReadString(size_t& at, size_t limit) const;
    SharedString Constant(size_t index) const;

    Vm& vm_;
    Activation& act_;
    std::shared_ptr<const std::vector<uint8_t>> code_;
    std::vector<Value>& stack_;
    uint64_t clipsRemovedSeen_ = 0;
    bool baseAliveAtStart_ = false;
};

}  // namespace movie::script
