// The smaller built-ins: AsBroadcaster, Key, Mouse, Stage and System.capabilities.

#include <cmath>

#include "movie/script/builtins/builtins.h"

namespace movie::script {

namespace {

// The list is an ordinary script property, read afresh on each call, so a script may have replaced
// or removed it. The callers therefore test for an object before using it.
Value Listeners(Vm& vm, const Value& self) {
    return self.IsObject() ? vm.GetOf(self.object, "_listeners") : Value{};
}

// A listener already in the list, by strict equality, is not added again, yet the call still
// reports true. False means that self has no listener list.
Value AddListener(Vm& vm, const Value& self, Args args) {
    Value list = Listeners(vm, self);
    if (!list.IsObject()) return Value::Bool(false);
    const Value l = Arg(args, 0);
    const double n = vm.ToNumber(vm.GetOf(list.object, "length"));
    for (int i = 0; i < static_cast<int>(n); ++i) {
        if (vm.StrictEquals(vm.GetOf(list.object, std::to_string(i)), l)) return Value::Bool(true);
    }
    // Passes on at most the first argument, because push would append the extra ones as listeners
    // as well.
    vm.CallMethod(list, "push", args.first(std::min<size_t>(1, args.size())));
    return Value::Bool(true);
}

Value RemoveListener(Vm& vm, const Value& self, Args args) {
    Value list = Listeners(vm, self);
    if (!list.IsObject()) return Value::Bool(false);
    const Value l = Arg(args, 0);
    const double n = vm.ToNumber(vm.GetOf(list.object, "length"));
    for (int i = 0; i < static_cast<int>(n); ++i) {
        if (vm.StrictEquals(vm.GetOf(list.object, std::to_string(i)), l)) {
            // Cuts one entry out at the match: removing b from [a, b, c] calls splice(1, 1) and
            // leaves [a, c]. The return right after it matters, since the later entries have moved
            // down and n is out of date.
            Value splice[] = {Value::Number(i), Value::Number(1)};
            vm.CallMethod(list, "splice", splice);
            return Value::Bool(true);
        }
    }
    return Value::Bool(false);
}

// The first argument names the method to call, and the rest are handed to each listener.
Value BroadcastMessage(Vm& vm, const Value& self, Args args) {
    Value list = Listeners(vm, self);
    if (!list.IsObject() || args.empty()) return {};
    const std::string name = vm.ToString(args[0]);
    // The targets are copied before any call, because a listener may change the list while it
    // runs. If a removes itself from [a, b] during the message, b is still called.
    std::vector<Value> targets;
    const double n = vm.ToNumber(vm.GetOf(list.object, "length"));
    for (int i = 0; i < static_cast<int>(std::min(n, 100000.0)); ++i)
        targets.push_back(vm.GetOf(list.object, std::to_string(i)));
    for (const Value& t : targets) vm.CallMethod(t, name, args.subspan(1));
    // Tells whether there were listeners, not whether one of them had the method.
    return Value::Bool(!targets.empty());
}

// Copies the three methods from the AsBroadcaster object as own properties of the argument and
// gives it a new, empty list. A second call on the same object thus drops the listeners it had.
Value Initialize(Vm& vm, const Value&, Args args) {
    const Value o = Arg(args, 0);
    if (!o.IsObject()) return {};
    Object* b = vm.Lookup("AsBroadcaster");
    if (b == nullptr) return {};
    for (const char* name : {"addListener", "removeListener", "broadcastMessage"})
        vm.Hidden(o.object, name, vm.GetOf(b, name));
    vm.Hidden(o.object, "_listeners", Value::Obj(vm.NewArray()));
    return {};
}

Value False(Vm&, const Value&, Args) {
    return Value::Bool(false);
}

Value Zero(Vm&, const Value&, Args) {
    return Value::Number(0);
}

Value KeyIsDown(Vm& vm, const Value&, Args args) {
    const double code = vm.ToNumber(Arg(args, 0));
    // The range test runs before the cast and keeps the index within 0 to 255. NaN fails the
    // comparison and gives false, and a fraction is cut off, so 65.9 asks about key 65.
    return Value::Bool(code >= 0 && code < 256 && vm.input.keyDown[static_cast<size_t>(code)]);
}

Value KeyCode(Vm& vm, const Value&, Args) {
    return Value::Number(vm.input.lastCode);
}

Value KeyAscii(Vm& vm, const Value&, Args) {
    return Value::Number(vm.input.lastAscii);
}

Value Nothing(Vm&, const Value&, Args) {
    return {};
}

// The stage is never really full screen here; only the state scripts see changes.
struct StageData final : NativeData {
    // Starting as false makes a first request for "normal" no change, so it sends no message.
    bool fullScreen = false;
};

Value GetDisplayState(Vm&, const Value& self, Args) {
    // The cast recognises the Stage object by its attached data. Called on another object, the
    // getter gives undefined.
    const auto* d = self.IsObject() ? dynamic_cast<StageData*>(self.object->data.get()) : nullptr;
    if (d == nullptr) return {};
    return Value::Str(d->fullScreen ? "fullScreen" : "normal");
}

Value SetDisplayState(Vm& vm, const Value& self, Args args) {
    auto* d = self.IsObject() ? dynamic_cast<StageData*>(self.object->data.get()) : nullptr;
    if (d == nullptr) return {};
    std::string state = vm.ToString(Arg(args, 0));
    // Lowers ASCII letters only, so "fullScreen", as the getter returns it, and "FULLSCREEN" are
    // both accepted. Other words are ignored below.
    for (char& c : state) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    if (state != "normal" && state != "fullscreen") return {};
    const bool full = state == "fullscreen";
    if (full == d->fullScreen) return {};
    // Stored before the broadcast, so a listener that reads displayState sees the new state.
    d->fullScreen = full;
    // Laid out as BroadcastMessage expects: the method name first, then the argument for the
    // listeners.
    Value message[] = {Value::Str("onFullScreen"), Value::Bool(full)};
    vm.CallMethod(self, "broadcastMessage", message);
    return {};
}

}  // namespace

void InstallMiscBuiltins(Vm& vm) {
    Object* g = vm.Global();
    Object* broadcaster = vm.NewObject();
    vm.Method(broadcaster, "initialize", Initialize);
    vm.Method(broadcaster, "addListener", AddListener);
    vm.Method(broadcaster, "removeListener", RemoveListener);
    vm.Method(broadcaster, "broadcastMessage", BroadcastMessage);
    // Has to be registered before Key, Mouse and Stage are set up, because Initialize looks it up
    // by name and leaves the object untouched when it is not found.
    vm.Hidden(g, "AsBroadcaster", Value::Obj(broadcaster));

    // Input objects: they read what the host passed on (nothing in a headless run).
    Object* key = vm.NewObject();
    Value init = Value::Obj(key);
    // Calls the native function directly, with init serving as a one-element argument list.
    Initialize(vm, {}, Args(&init, 1));
    vm.Method(key, "isDown", KeyIsDown);
    vm.Method(key, "isToggled", False);
    vm.Method(key, "getCode", KeyCode);
    vm.Method(key, "getAscii", KeyAscii);
    const std::pair<const char*, int> keys[] = {
        {"BACKSPACE", 8}, {"CAPSLOCK", 20}, {"CONTROL", 17}, {"DELETEKEY", 46}, {"DOWN", 40},
        {"END", 35},      {"ENTER", 13},    {"ESCAPE", 27},  {"HOME", 36},      {"INSERT", 45},
        {"LEFT", 37},     {"PGDN", 34},     {"PGUP", 33},    {"RIGHT", 39},     {"SHIFT", 16},
        {"SPACE", 32},    {"TAB", 9},       {"UP", 38}};
    // The key codes are fixed constants: hidden from enumeration, and neither deletable nor
    // writable.
    for (const auto& [name, code] : keys)
        vm.Hidden(key, name, Value::Number(code), kDontEnum | kDontDelete | kReadOnly);
    vm.Hidden(g, "Key", Value::Obj(key));

    Object* mouse = vm.NewObject();
    init = Value::Obj(mouse);
    Initialize(vm, {}, Args(&init, 1));
    // Both calls return 0 and have no effect on a pointer.
    vm.Method(mouse, "show", Zero);
    vm.Method(mouse, "hide", Zero);
    vm.Hidden(g, "Mouse", Value::Obj(mouse));

    Object* stage = vm.NewObject();
    init = Value::Obj(stage);
    Initialize(vm, {}, Args(&init, 1));
    // The explicit 0 sets none of the protection flags on these three, unlike displayState below.
    vm.Hidden(stage, "scaleMode", Value::Str("showAll"), 0);
    vm.Hidden(stage, "align", Value::Str(""), 0);
    vm.Hidden(stage, "showMenu", Value::Bool(true), 0);
    // Both displayState accessors depend on this data and return undefined without it.
    stage->data = std::make_unique<StageData>();
    Property& displayState = stage->Ensure("displayState");
    displayState.getter = vm.NewNative(GetDisplayState);
    displayState.setter = vm.NewNative(SetDisplayState);
    // Not marked read-only, since assignments are meant to reach the setter.
    displayState.flags = kDontEnum | kDontDelete;
    vm.Hidden(g, "Stage", Value::Obj(stage));

    // This player, described as it is: a headless engine without sound, video or network.
    Object* system = vm.NewObject();
    Object* caps = vm.NewObject();
    // The capabilities are fixed values set here; none is asked of the host.
    vm.SetOf(caps, "hasAudio", Value::Bool(false));
    vm.SetOf(caps, "hasVideoEncoder", Value::Bool(false));
    vm.SetOf(caps, "hasStreamingAudio", Value::Bool(false));
    vm.SetOf(caps, "os", Value::Str("Varnex"));
    vm.SetOf(caps, "playerType", Value::Str("StandAlone"));
    vm.SetOf(caps, "manufacturer", Value::Str("Varnex Flash suite"));
    vm.SetOf(caps, "version", Value::Str("VNX 10,0,0,0"));
    vm.SetOf(caps, "language", Value::Str("en"));
    vm.SetOf(caps, "screenResolutionX", Value::Number(1920));
    vm.SetOf(caps, "screenResolutionY", Value::Number(1080));
    vm.SetOf(system, "capabilities", Value::Obj(caps));
    vm.Method(system, "setClipboard", Nothing);
    vm.Hidden(g, "System", Value::Obj(system));
}

}  // namespace movie::script
