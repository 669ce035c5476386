// Running movie code: a frame's action block, and calls of functions the movie defined.

#include <algorithm>
#include <string>

#include "movie/script/interpreter.h"
#include "movie/script/vm.h"

namespace movie::script {

namespace {

// Under AddressSanitizer every local sits between red zones and the tests' build is not
// optimised, so a level takes two to three times the stack it takes in the programs we ship
// (a call about 3.8 KB against 1.5 KB); the bound grows with it, so that the same 256 levels
// run there too.
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kStackScale = 3;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr size_t kStackScale = 3;
#else
constexpr size_t kStackScale = 1;
#endif
#else
constexpr size_t kStackScale = 1;
#endif

enum FunctionFlag : uint16_t {
    kPreloadThis = 1 << 0,
    kSuppressThis = 1 << 1,
    kPreloadArguments = 1 << 2,
    kSuppressArguments = 1 << 3,
    kPreloadSuper = 1 << 4,
    kSuppressSuper = 1 << 5,
    kPreloadRoot = 1 << 6,
    kPreloadParent = 1 << 7,
    kPreloadGlobal = 1 << 8,
};

}  // namespace

Value Vm::CallScript(Object* fn, const Value& self, Args args, Object* home) {
    const ScriptFunction& f = *fn->script;
    Activation act;
    act.version = f.version;
    act.isFunction = true;
    act.thisIsLocal = f.v2;
    act.self = self;
    act.callee = fn;
    act.caller = running_;
    act.pool = f.pool;
    act.scope = f.scope;
    act.baseClip = f.baseClip;
    act.target = f.baseClip;
    if (act.target && (act.target->kind == ObjectKind::Clip) &&
        !host_.ClipAlive(act.target->clipId))
        act.target = nullptr;
    Object* locals = Allocate(ObjectKind::Plain, nullptr);
    act.locals = locals;
    act.scope.push_back(locals);

    std::vector<Value> registers(f.v2 ? std::max<size_t>(f.registerCount, 1) : 4);
    act.registers = registers.data();
    act.registerCount = registers.size();

    Preload(f, fn, self, args, home, act.target, locals, registers);
    std::vector<Value> stack;
    Interpreter interpreter(*this, act, f.code, stack);
    return interpreter.Run(f.begin, f.end);
}

// The function's registers and locals before its first action: this, arguments, super and the
// clips a function of the second kind asks for, and its parameters. Apart from CallScript, so
// that none of this stays on the stack while the function runs.
void Vm::Preload(const ScriptFunction& f, Object* fn, const Value& self, Args args, Object* home,
                 Object* clip, Object* locals, std::vector<Value>& registers) {
    auto makeArguments = [&]() {
        Object* a = NewArray(std::vector<Value>(args.begin(), args.end()));
        Hidden(a, "callee", Value::Obj(fn));
        Hidden(a, "caller", Value::Null());
        return Value::Obj(a);
    };
    auto makeSuper = [&]() {
        // Methods are looked up above the prototype the running one came from; the super
        // object inherits from there too, so it serves as a prototype itself. A clip there
        // is not a script object: nothing is found above it.
        const bool clip = home != nullptr && home->kind == ObjectKind::Clip;
        Object* above = home != nullptr && !clip ? home->proto : nullptr;
        Object* s = Allocate(ObjectKind::SuperRef, above);
        s->superProto = home;
        s->superThis = self;
        return Value::Obj(s);
    };
    if (f.v2) {
        size_t r = 1;
        auto preload = [&](Value v) {
            if (r < registers.size()) registers[r] = std::move(v);
            ++r;
        };
        if (f.flags & kPreloadThis) preload(self);
        if ((f.flags & kPreloadArguments)) preload(makeArguments());
        if (f.flags & kPreloadSuper) preload(makeSuper());
        auto isClip = [&](Object* o) { return o && o->kind == ObjectKind::Clip; };
        if (f.flags & kPreloadRoot)
            preload(isClip(clip) ? Value::Obj(host_.Root(clip->clipId)) : Value{});
        // A clip without a parent takes no register for it: the next preload moves up.
        if (f.flags & kPreloadParent) {
            Object* parent = isClip(clip) ? host_.Parent(clip->clipId) : nullptr;
            if (parent) preload(Value::Obj(parent));
        }
        if (f.flags & kPreloadGlobal) preload(Value::Obj(global_));
        if (!(f.flags & kSuppressArguments) && !(f.flags & kPreloadArguments))
            Hidden(locals, "arguments", makeArguments(), 0);
        if (!(f.flags & kSuppressSuper) && !(f.flags & kPreloadSuper))
            Hidden(locals, "super", makeSuper(), 0);
        if (!(f.flags & kSuppressThis) && !(f.flags & kPreloadThis))
            Hidden(locals, "this", self, 0);
    } else {
        Hidden(locals, "arguments", makeArguments(), 0);
        Hidden(locals, "super", makeSuper(), 0);
    }
    for (size_t i = 0; i < f.params.size(); ++i) {
        const Value v = i < args.size() ? args[i] : Value{};
        const auto& p = f.params[i];
        if (f.v2 && p.reg != 0) {
            if (p.reg < registers.size()) registers[p.reg] = v;
        } else {
            locals->Ensure(p.name).value = v;
        }
    }
}

void Vm::RunBlock(std::shared_ptr<const std::vector<uint8_t>> code, Object* clip) {
    if (aborted_ || !code) return;
    Activation act;
    act.version = version_;
    act.target = clip;
    act.baseClip = clip;
    act.self = Value::Obj(clip);
    // Every block starts with four empty registers of its own.
    Value registers[4];
    act.registers = registers;
    act.registerCount = 4;
    Handled([&] {
        const Nesting level(*this);
        Interpreter interpreter(*this, act, code, sharedStack);
        interpreter.Run(0, code->size());
        return Value{};
    });
}

Nesting::Nesting(Vm& vm, Kind kind) : vm_(vm), kind_(kind) {
    const auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    if (vm.nesting_ == 0) vm.stackBase_ = here;
    // The stack grows down on every machine the suite runs on.
    const uintptr_t used = vm.stackBase_ > here ? vm.stackBase_ - here : 0;
    const uint32_t levels = vm.limits_.maxCallDepth;
    if ((kind == kLevel && vm.nesting_ >= levels) ||
        used > vm.limits_.maxNestingStack * kStackScale) {
        vm.aborted_ = true;
        throw ScriptAbort{std::to_string(levels) +
                          " levels of recursion were exceeded in one action list.\n"
                          "This is probably an infinite loop.\n"
                          "Further execution of actions has been disabled in this movie."};
    }
    if (kind == kLevel) ++vm.nesting_;
}

Nesting::~Nesting() {
    if (kind_ == kLevel) --vm_.nesting_;
}

}  // namespace movie::script
