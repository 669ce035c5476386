#pragma once
// The ActionScript 1/2 virtual machine: the heap of script objects, the global object and its
// built-ins, property access with prototypes, getters, setters and watches, calls, and the
// interpreter that runs action blocks. Display objects are reached through ClipHost, so this
// layer knows nothing of how the timeline keeps them.

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "movie/script/object.h"
#include "movie/script/value.h"

namespace movie::script {

// Bounds on what one movie's scripts may do: a script past them is stopped, the movie goes on.
struct ScriptLimits {
    uint64_t maxActionsPerFrame = 50'000'000;  // actions run in one frame, all scripts together
    // Time the scripts of one frame may take, all together; zero for no bound. A host that must
    // keep a window answering sets one: the count of actions alone lets a slow machine spend
    // seconds on one frame, and input waits until the frame is done.
    std::chrono::microseconds maxTimePerFrame{0};
    // Levels of scripts running inside scripts, the outermost action list counted: calls,
    // handlers, frames a script runs. The player stops a runaway recursion at 256; a movie
    // may ask for fewer.
    uint32_t maxCallDepth = 256;
    // Native stack the nesting may take, whatever its levels (with and try blocks, heavy
    // builtins between levels): half the 1 MB of a Windows program's main thread, the rest
    // left to the host beneath and to the work of the innermost level. Optimised, a level
    // takes 1 to 2 KB, so the 256 levels fit; a sanitizing build's heavier levels stop sooner.
    size_t maxNestingStack = size_t{512} << 10;
    size_t maxObjects = 2'000'000;             // live script objects
    size_t maxStringBytes = size_t{16} << 20;  // one string
    size_t maxStack = 1'000'000;               // values on one block's stack
    size_t maxArrayFill = 1'000'000;           // elements an Array method may write in one call
};

// A thrown script value travelling up to its catch.
struct ScriptThrow {
    Value value;
};
// Ends every running script of the frame: a limit was reached.
struct ScriptAbort {
    std::string reason;
};

class Vm;

// What the machine needs of the display list. The engine that drives the timeline implements it.
class ClipHost {
  public:
    virtual ~ClipHost() = default;
    // The object standing for the clip with this handle, or null once it is gone.
    virtual Object* ClipObject(uint64_t clipId) = 0;
    virtual bool ClipAlive(uint64_t clipId) const = 0;
    // Named child of a clip (instance names), or null.
    virtual Object* Child(uint64_t clipId, std::string_view name) = 0;
    virtual Object* Parent(uint64_t clipId) = 0;
    virtual Object* Root(uint64_t clipId) = 0;
    virtual Object* Level(int level) = 0;
    virtual std::string TargetPath(uint64_t clipId, bool slashes) = 0;
    // _x, _alpha ... by the GetProperty index (0.._ymouse); false when it is not one.
    virtual bool GetClipProperty(uint64_t clipId, int index, Value& out) = 0;
    virtual bool SetClipProperty(uint64_t clipId, int index, const Value& value) = 0;
    // Timeline control.
    virtual void GotoFrame(uint64_t clipId, int64_t frame, bool play) = 0;  // frame from 0
    virtual bool GotoLabel(uint64_t clipId, std::string_view label, bool play) = 0;
    virtual void SetPlaying(uint64_t clipId, bool playing) = 0;
    // Every sound the movie plays, event sounds and soundtracks alike, ends.
    virtual void StopAllSounds() = 0;
    virtual uint32_t CurrentFrame(uint64_t clipId) = 0;  // from 0
    virtual uint32_t TotalFrames(uint64_t clipId) = 0;
    virtual uint32_t LoadedFrames(uint64_t clipId) = 0;
    // URL and host requests are recorded, never carried out.
    virtual void Request(const std::string& url, const std::string& target) = 0;
    virtual void Trace(const std::string& line) = 0;
    // What the player writes to its log beside traces: why it stopped the scripts.
    virtual void Report(const std::string&) {}
    virtual double Timer() = 0;  // ms since the movie started
    // Runs the actions of a frame of the clip now (the Call action); frame by number from 0
    // or by label.
    virtual void CallFrame(uint64_t clipId, const Value& frame) = 0;
    // duplicateMovieClip / removeMovieClip.
    virtual Object* Duplicate(uint64_t clipId, const std::string& name, int32_t depth,
                              Object* init) = 0;
    virtual void RemoveClip(uint64_t clipId) = 0;
};

// One level of scripts running inside scripts, held while it runs. Every road back into the
// interpreter takes one: a call of any function (getters, setters, watchers, toString and
// valueOf, comparators, constructors and handlers are all calls), an action list run by a
// script or by the engine, and the with and try blocks that nest within one list. A level
// past the movie's limit, or past the native stack the nesting may take, ends the frame's
// scripts as the player ends a runaway recursion.
class Nesting {
  public:
    // A with or try block nests the interpreter without being a level of recursion to the
    // player: only the native stack bounds it.
    enum Kind : uint8_t { kLevel, kBlock };
    explicit Nesting(Vm& vm, Kind kind = kLevel);
    ~Nesting();
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;

  private:
    Vm& vm_;
    Kind kind_;
};

// A place the interpreter reads variables from and writes them to: one action block's run.
struct Activation {
    std::vector<Object*> scope;  // with-objects and activation objects, innermost last
    Object* target = nullptr;    // the clip variables without a path belong to
    Object* baseClip = nullptr;  // the clip the code came from
    Value self;                  // `this`
    Object* callee = nullptr;
    Value* registers = nullptr;
    size_t registerCount = 0;
    std::shared_ptr<std::vector<SharedString>> pool;
    int version = 0;
    bool isFunction = false;
    // DefineFunction2 bodies find `this` as a local variable, which the function may leave out.
    bool thisIsLocal = false;
    Object* locals = nullptr;  // the function's activation object
    // The block that was running when this function was called: a register past the
    // function's own count is that block's register.
    Activation* caller = nullptr;

    Value* Register(size_t r) {
        for (Activation* a = this; a != nullptr; a = a->caller)
            if (r < a->registerCount) return &a->registers[r];
        return nullptr;
    }
};

class Vm {
  public:
    Vm(int version, ClipHost& host, ScriptLimits limits = {});
    ~Vm();
    Vm(const Vm&) = delete;
    Vm& operator=(const Vm&) = delete;

    int Version() const { return version_; }
    ClipHost& Host() { return host_; }
    // The host tells of each clip it takes away, so running code can find its target gone.
    void ClipRemoved() { ++clipsRemoved_; }
    // Where names without a path go: the target, or after a tellTarget that named nothing the
    // root of the movie the code's clip is in (none once that clip was removed).
    Object* TargetOf(const Activation& act);
    const ScriptLimits& Limits() const { return limits_; }

    // --- objects ------------------------------------------------------------------------
    Object* Allocate(ObjectKind kind, Object* proto);
    Object* NewObject() { return Allocate(ObjectKind::Plain, objectProto_); }
    Object* NewArray(std::vector<Value> items = {});
    Object* NewNative(NativeFunction fn, int length = 0, NativeFunction construct = nullptr);
    // A native constructor with its prototype (whose `constructor` points back).
    Object* NewClass(NativeFunction fn, Object* prototype, NativeFunction construct = nullptr);
    Object* NewError(const std::string& message);
    Object* Global() const { return global_; }
    Object* ObjectProto() const { return objectProto_; }
    Object* FunctionProto() const { return functionProto_; }
    Object* ArrayProto() const { return arrayProto_; }
    Object* ClipProto() const { return clipProto_; }
    Object* TextFieldProto() const { return textFieldProto_; }
    void SetClipProto(Object* p) { clipProto_ = p; }
    void SetTextFieldProto(Object* p) { textFieldProto_ = p; }
    Object* Lookup(std::string_view globalName);  // a built-in by its global name

    // Defines a native method (hidden from enumeration, as built-ins are).
    void Method(Object* on, std::string_view name, NativeFunction fn, int length = 0);
    void Hidden(Object* on, std::string_view name, Value value, uint32_t flags = kDontEnum);

    // --- properties ---------------------------------------------------------------------
    Value Get(const Value& target, std::string_view name);
    Value GetOf(Object* object, std::string_view name);
    void Set(const Value& target, std::string_view name, const Value& value);
    void SetOf(Object* object, std::string_view name, const Value& value);
    // Own or inherited, visible to this movie's version.
    bool Has(Object* object, std::string_view name);
    bool HasOwn(Object* object, std::string_view name);
    bool Delete(Object* object, std::string_view name);
    bool Visible(const Property& p) const;
    // An array's length, dropping the elements from the new length up to the old one.
    void SetArrayLength(Object* array, int32_t length);
    // Names a for-in loop gives, in the order it gives them.
    std::vector<std::string> EnumerableNames(Object* object);

    // --- conversions --------------------------------------------------------------------
    double ToNumber(const Value& v);
    std::string ToString(const Value& v);
    SharedString ToSharedString(const Value& v);
    bool ToBool(const Value& v) const;
    Value ToPrimitive(const Value& v, bool preferString = false);
    Object* ToObject(const Value& v);  // null for undefined and null
    // The wrapper object of a primitive as the built-in constructors make it.
    Object* Wrap(const Value& v);
    std::string TypeOf(const Value& v);
    bool LooseEquals(const Value& a, const Value& b);
    bool StrictEquals(const Value& a, const Value& b) const;
    // The Less2 rule: true, false, or undefined (a NaN took part).
    Value Less(const Value& a, const Value& b);
    bool InstanceOf(const Value& v, Object* ctor);

    // --- calls --------------------------------------------------------------------------
    // `home` is the prototype the method was found on (what `super` starts from).
    Value Call(const Value& fn, const Value& self, Args args, Object* home = nullptr);
    // The object on `object`'s prototype chain that holds `name` itself.
    Object* HolderOf(Object* object, std::string_view name);
    Value Construct(const Value& ctor, Args args);
    Value CallMethod(const Value& target, std::string_view name, Args args);

    // Runs an action block of the movie with `clip` as its timeline. Uncaught throws are
    // reported the way the player reports them.
    void RunBlock(std::shared_ptr<const std::vector<uint8_t>> code, Object* clip);
    // Runs a function as an event handler: nothing thrown escapes.
    Value CallHandler(const Value& fn, const Value& self, Args args);
    // An event the host saw (a key, the pointer, a sound that finished) told to a script
    // object: its method, if it has one, runs as a handler.
    Value RaiseEvent(const Value& target, std::string_view method, Args args);
    void Trace(const std::string& text);
    // Starts the count of actions for a new frame. What the last frame's scripts left on the
    // stack is not there for the next.
    void NewFrame() {
        actionsThisFrame_ = 0;
        frameStart_ = std::chrono::steady_clock::now();
        aborted_ = false;
        sharedStack.clear();
    }
    bool Aborted() const { return aborted_; }

    // --- variables and paths ------------------------------------------------------------
    Value GetVariable(Activation& act, std::string_view name);
    void SetVariable(Activation& act, std::string_view name, const Value& value);
    // A target path ("/a/b", "_root.a", "..") from `base`; null when it names nothing.
    Object* ResolvePath(Activation& act, Object* base, std::string_view path);
    // The object a dotted variable path ("a.b" of "a.b.c") names, looked for along the scope
    // chain, preferring a place where it holds `member`; null when no place holds it.
    Object* ResolveDotPath(Activation& act, std::string_view path, std::string_view member = {});

    // --- the heap -----------------------------------------------------------------------
    size_t ObjectCount() const { return objects_.size(); }
    // Frees what nothing reachable from the roots (the global object, the clips, `extra`)
    // still uses. Only between scripts.
    void Collect(const std::vector<Object*>& extraRoots);
    // Objects the engine keeps for later (timers, listeners): kept alive by Collect.
    std::vector<Value> pinned;

    // Values frame scripts leave on the stack stay there for the next block.
    std::vector<Value> sharedStack;
    // setInterval and setTimeout: run by the engine once their time has come.
    struct Timer {
        int id = 0;
        Value function;  // a function, or the object whose method `method` is called
        std::string method;
        std::vector<Value> args;
        double interval = 0;  // ms
        double due = 0;       // the Timer() time it runs next
        bool once = false;
    };
    std::vector<Timer> timers;
    int nextTimerId = 1;

    // What the host's pointer and keyboard last did, for Key and _xmouse/_ymouse.
    struct Input {
        std::array<bool, 256> keyDown{};
        int lastCode = 0;   // the virtual-key code of the last key pressed or released
        int lastAscii = 0;  // and its character
        double pointerX = 0, pointerY = 0;  // stage twips
        bool buttonDown = false;
    };
    Input input;

    bool StringTooLong(size_t bytes) const { return bytes > limits_.maxStringBytes; }
    void Count(uint64_t actions);

    // A lower recursion limit the movie asks for; a higher one is not granted.
    void LimitRecursion(uint32_t levels) {
        if (levels > 0) limits_.maxCallDepth = std::min(limits_.maxCallDepth, levels);
    }

    friend class Interpreter;
    friend class Nesting;

  private:
    // Makes the prototypes every object builds on and installs the standard objects; defined
    // with them, in builtins/.
    void InstallBuiltins();
    Value GetProperty(Object* object, const Value& self, std::string_view name, bool& found);
    // What a watcher is told a property held: its value without calling a getter.
    Value KeptValue(Object* object, std::string_view name);
    bool SetWithSetter(Object* object, const Value& self, std::string_view name,
                       const Value& value);
    Object* ResolvePathFrom(Activation& act, Object* base, std::string_view path,
                            bool scopedFirst);
    Value CallScript(Object* fn, const Value& self, Args args, Object* home);
    Value Watched(Object* object, std::string_view name, const Value& value);
    void Preload(const ScriptFunction& f, Object* fn, const Value& self, Args args, Object* home,
                 Object* clip, Object* locals, std::vector<Value>& registers);
    double TextLength(const std::string& text) const;
    Value AdoptBuiltin(Object* ctor, Object* self, Args args);
    // A function call as one level of nesting.
    Value Invoke(Object* f, const Value& self, Args args, Object* home);
    // Runs `run`; what it throws ends here: a throw is reported, a stop ends the frame's
    // scripts. A stop travels on to the outermost level, which alone ends it.
    template <class Run>
    Value Handled(Run&& run) {
        const bool outermost = nesting_ == 0;
        try {
            return run();
        } catch (const ScriptThrow& thrown) {
            ReportUncaught(thrown.value);
        } catch (const ScriptAbort& stop) {
            if (!outermost) throw;
            Stopped(stop);
        }
        return {};
    }
    void ReportUncaught(const Value& thrown);
    void Stopped(const ScriptAbort& stop);
    void Mark(Object* o);
    void MarkValue(const Value& v);

    int version_;
    ClipHost& host_;
    ScriptLimits limits_;
    std::vector<std::unique_ptr<Object>> objects_;
    Object* global_ = nullptr;
    Object* objectProto_ = nullptr;
    Object* functionProto_ = nullptr;
    Object* arrayProto_ = nullptr;
    Object* clipProto_ = nullptr;
    Object* textFieldProto_ = nullptr;
    int codeVersion_ = 0;  // the version of the code running now, set by the interpreter
    Activation* running_ = nullptr;  // the block the interpreter runs now
    uint32_t nesting_ = 0;           // levels held now
    uintptr_t stackBase_ = 0;        // the native stack where the outermost level began
    uint64_t actionsThisFrame_ = 0;
    std::chrono::steady_clock::time_point frameStart_ = std::chrono::steady_clock::now();
    bool aborted_ = false;
    uint64_t clipsRemoved_ = 0;
    std::vector<Value*> tempRoots_;
};

// Argument n, or undefined.
inline Value Arg(Args args, size_t n) {
    return n < args.size() ? args[n] : Value{};
}

}  // namespace movie::script
