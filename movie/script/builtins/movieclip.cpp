// MovieClip: the methods scripts call on clips, carried out by the engine on the display list.

#include <cmath>

#include "movie/script/builtins/builtins.h"

namespace movie::script {

namespace {

// A frame number from 1 to an index from 0, in the player's 32-bit arithmetic: 0 wraps to -1
// (ignored), and a number past 2^31 wraps to a large index (the last frame).
int64_t FrameIndex(double number) {
    // Subtracting as unsigned makes the wrap well defined. Frame 1 gives 0; 2147483648 becomes the
    // lowest int32 and, less one, 2147483647.
    return static_cast<int32_t>(static_cast<uint32_t>(ToInt32(number)) - 1u);
}

// Turns a script argument into a frame index or a label. Test isLabel first: the 0 returned along
// with a label is a placeholder, not the first frame. The string "5" gives index 4, while "intro"
// is not numeric and becomes a label.
int64_t FrameArg(Vm& vm, uint64_t clip, const Value& v, bool& isLabel, std::string& label) {
    isLabel = false;
    if (v.IsString()) {
        const double n = StringToNumber(v.Text(), vm.Version());
        if (std::isnan(n)) {
            isLabel = true;
            label = v.Text();
            return 0;
        }
        return FrameIndex(n);
    }
    (void)clip;
    // An object is judged by its text, so one that prints as a label works as a label. The
    // recursion goes one level deep, as the new value is a string.
    if (v.IsObject()) {
        const Value text = Value::Str(vm.ToString(v));
        return FrameArg(vm, clip, text, isLabel, label);
    }
    // NaN becomes 0 in ToInt32 and then index -1, which GotoAnd ignores.
    return FrameIndex(vm.ToNumber(v));
}

template <bool Play>
Value GotoAnd(Vm& vm, const Value& self, Args args) {
    uint64_t clip = ClipOf(vm, self);
    if (!clip || args.empty()) return {};
    Value where = args[0];
    // "path:frame" names a frame of another timeline, the path read from this clip.
    if (where.IsString()) {
        const std::string& text = where.Text();
        // Splits at the last colon, so the path may contain colons itself: "a:b:3" is path "a:b"
        // and frame "3".
        const auto colon = text.rfind(':');
        if (colon != std::string::npos) {
            // A minimal activation, just enough for ResolvePath to start from this clip and not
            // from the code that is running.
            Activation act;
            act.target = act.baseClip = self.object;
            act.self = self;
            act.version = vm.Version();
            Object* target = vm.ResolvePath(act, self.object, std::string_view(text).substr(0, colon));
            clip = ClipOf(vm, target ? Value::Obj(target) : Value{});
            // A path that leads to no clip ends the call; it does not fall back to moving this
            // clip.
            if (!clip) return {};
            where = Value::Str(text.substr(colon + 1));
        }
    }
    bool isLabel = false;
    std::string label;
    const int64_t frame = FrameArg(vm, clip, where, isLabel, label);
    if (isLabel) {
        // Labels go to the host by name, together with the clip that may have been replaced by the
        // path above.
        vm.Host().GotoLabel(clip, label, Play);
    } else if (frame >= 0) {
        vm.Host().GotoFrame(clip, frame, Play);
    }
    return {};
}

template <bool Play>
Value PlayStop(Vm& vm, const Value& self, Args) {
    if (const uint64_t clip = ClipOf(vm, self)) vm.Host().SetPlaying(clip, Play);
    return {};
}

template <int Step>
Value StepFrame(Vm& vm, const Value& self, Args) {
    // The current frame is made signed before the step is added, so stepping back from frame 0
    // gives -1, which is clamped to 0, where an unsigned value would wrap. The last argument,
    // false, leaves the clip stopped.
    if (const uint64_t clip = ClipOf(vm, self))
        vm.Host().GotoFrame(
            clip, std::max<int64_t>(0, static_cast<int64_t>(vm.Host().CurrentFrame(clip)) + Step),
            false);
    return {};
}

// Wraps to 32 bits first and clamps afterwards, so 3000000000 becomes -1294967296 and then -16384.
// NaN gives depth 0. Both limits are exact as doubles, so the cast back loses nothing.
int32_t DepthArg(Vm& vm, const Value& v) {
    const double n = static_cast<double>(ToInt32(vm.ToNumber(v)));
    return static_cast<int32_t>(std::clamp(n, -16384.0, 2130690044.0));
}

// Needs a name and a depth. The third argument counts only if it is an object, whose properties
// are meant for the new clip; other values are passed on as null.
Value Duplicate(Vm& vm, const Value& self, Args args) {
    const uint64_t clip = ClipOf(vm, self);
    if (!clip || args.size() < 2) return {};
    const Value init = Arg(args, 2);
    Object* made = vm.Host().Duplicate(clip, vm.ToString(args[0]), DepthArg(vm, args[1]),
                                       init.IsObject() ? init.object : nullptr);
    return made ? Value::Obj(made) : Value{};
}

Value Remove(Vm& vm, const Value& self, Args) {
    if (const uint64_t clip = ClipOf(vm, self)) {
        vm.Host().RemoveClip(clip);
    } else if (self.IsObject() &&
               (self.object->kind == ObjectKind::TextField ||
                self.object->kind == ObjectKind::Button) &&
               vm.Host().ClipAlive(self.object->clipId)) {
        // removeMovieClip.apply(field): text fields and buttons at script depths go the same
        // way as clips.
        vm.Host().RemoveClip(self.object->clipId);
    }
    return {};
}

// Takes the library identifier, the new instance name, the depth and an optional init object, in
// that order. Fewer than three arguments do nothing.
Value Attach(Vm& vm, const Value& self, Args args) {
    const uint64_t clip = ClipOf(vm, self);
    if (!clip || args.size() < 3) return {};
    const Value init = Arg(args, 3);
    Object* made = EngineOf(vm).AttachMovie(clip, vm.ToString(args[0]), vm.ToString(args[1]),
                                            DepthArg(vm, args[2]),
                                            init.IsObject() ? init.object : nullptr);
    return made ? Value::Obj(made) : Value{};
}

Value CreateEmpty(Vm& vm, const Value& self, Args args) {
    const uint64_t clip = ClipOf(vm, self);
    if (!clip || args.size() < 2) return {};
    Object* made = EngineOf(vm).CreateEmpty(clip, vm.ToString(args[0]), DepthArg(vm, args[1]));
    return made ? Value::Obj(made) : Value{};
}

Value GetDepth(Vm& vm, const Value& self, Args) {
    const uint64_t clip = ClipOf(vm, self);
    if (!clip) return {};
    return Value::Number(EngineOf(vm).Depth(clip));
}

Value Swap(Vm& vm, const Value& self, Args args) {
    const uint64_t clip = ClipOf(vm, self);
    // The argument is passed on unconverted, since it may be a depth or another clip. DepthArg and
    // its clamp are therefore not applied here.
    if (clip && !args.empty()) EngineOf(vm).SwapDepths(clip, args[0]);
    return {};
}

Value NextDepth(Vm& vm, const Value& self, Args) {
    const uint64_t clip = ClipOf(vm, self);
    if (!clip) return {};
    return Value::Number(EngineOf(vm).NextHighestDepth(clip));
}

Value AtDepth(Vm& vm, const Value& self, Args args) {
    const uint64_t clip = ClipOf(vm, self);
    if (!clip || args.empty()) return {};
    Object* o = EngineOf(vm).InstanceAtDepth(clip, DepthArg(vm, args[0]));
    return o ? Value::Obj(o) : Value{};
}

Value GetBounds(Vm& vm, const Value& self, Args args) {
    const uint64_t clip = ClipOf(vm, self);
    if (!clip) return {};
    // Bounds are measured in the clip's own coordinates unless another clip is given as the space.
    uint64_t space = clip;
    const Value s = Arg(args, 0);
    if (s.IsObject() && s.object->kind == ObjectKind::Clip) space = s.object->clipId;
    const Rect b = EngineOf(vm).Bounds(clip, space);
    Object* o = vm.NewObject();
    // An xMin of 0x7ffffff marks empty bounds. Coordinates are in twentieths of a pixel, so 150 is
    // reported as 7.5, and the marker, 134217727 / 20, is the 6710886.35 that all four sides get
    // for an empty clip.
    const bool none = b.xMin == 0x7ffffff;
    vm.SetOf(o, "xMin", Value::Number(none ? 6710886.35 : b.xMin / 20.0));
    vm.SetOf(o, "xMax", Value::Number(none ? 6710886.35 : b.xMax / 20.0));
    vm.SetOf(o, "yMin", Value::Number(none ? 6710886.35 : b.yMin / 20.0));
    vm.SetOf(o, "yMax", Value::Number(none ? 6710886.35 : b.yMax / 20.0));
    return Value::Obj(o);
}

// Tests bounding boxes only, not the drawn shape: against a point when there are two or more
// arguments, else against another clip. Both boxes are taken in the same space, 1, so their
// numbers can be compared directly.
Value HitTest(Vm& vm, const Value& self, Args args) {
    const uint64_t clip = ClipOf(vm, self);
    if (!clip || args.empty()) return Value::Bool(false);
    ScriptEngine& engine = EngineOf(vm);
    const Rect a = engine.Bounds(clip, 1);
    // Empty bounds hit nothing. Without this test the marker value would be compared as if it were
    // a position.
    if (a.xMin == 0x7ffffff) return Value::Bool(false);
    if (args.size() >= 2) {
        // The point comes in pixels and is scaled to the twentieths used by the bounds.
        const double x = vm.ToNumber(args[0]) * 20, y = vm.ToNumber(args[1]) * 20;
        return Value::Bool(x >= a.xMin && x <= a.xMax && y >= a.yMin && y <= a.yMax);
    }
    const Value other = args[0];
    if (!other.IsObject() || other.object->kind != ObjectKind::Clip ||
        !vm.Host().ClipAlive(other.object->clipId))
        return Value::Bool(false);
    const Rect b = engine.Bounds(other.object->clipId, 1);
    if (b.xMin == 0x7ffffff) return Value::Bool(false);
    // Edges count as part of the box: ranges 0..200 and 200..400 touch and therefore hit.
    return Value::Bool(a.xMin <= b.xMax && b.xMin <= a.xMax && a.yMin <= b.yMax && b.yMin <= a.yMax);
}

// Rewrites x and y of the given point object in place and returns undefined. Both are read before
// either is written, because each result depends on both.
Value Convert(Vm& vm, const Value& self, Args args, bool toGlobal) {
    const uint64_t clip = ClipOf(vm, self);
    const Value p = Arg(args, 0);
    if (!clip || !p.IsObject()) return {};
    const Matrix m = EngineOf(vm).WorldMatrix(clip);
    const double x = vm.ToNumber(vm.GetOf(p.object, "x")) * 20;
    const double y = vm.ToNumber(vm.GetOf(p.object, "y")) * 20;
    double nx = 0, ny = 0;
    if (toGlobal) {
        // With a = d = 2, b = c = 0 and tx = 100, x = 10 pixels is 200 units, becomes 500 and is
        // written back as 25. The inverse below computes 2 * (500 - 100) / 4 = 200, which is 10
        // pixels again.
        nx = m.a * x + m.c * y + m.tx;
        ny = m.b * x + m.d * y + m.ty;
    } else {
        const double det = m.a * m.d - m.b * m.c;
        // A clip scaled to nothing has no inverse, so the point is left as it was.
        if (det == 0) return {};
        const double dx = x - m.tx, dy = y - m.ty;
        nx = (m.d * dx - m.c * dy) / det;
        ny = (-m.b * dx + m.a * dy) / det;
    }
    vm.SetOf(p.object, "x", Value::Number(nx / 20));
    vm.SetOf(p.object, "y", Value::Number(ny / 20));
    return {};
}

Value LocalToGlobal(Vm& vm, const Value& self, Args args) {
    return Convert(vm, self, args, true);
}

Value GlobalToLocal(Vm& vm, const Value& self, Args args) {
    return Convert(vm, self, args, false);
}

Value BytesTotal(Vm& vm, const Value& self, Args) {
    const uint64_t clip = ClipOf(vm, self);
    if (!clip) return {};
    return Value::Number(EngineOf(vm).ByteSize(clip));
}

Value Nothing(Vm&, const Value&, Args) {
    return {};
}

// Calling MovieClip as a function creates no clip; clips come from the methods that ask the engine
// or host for one.
Value MovieClipCall(Vm&, const Value&, Args) {
    return {};
}

}  // namespace

void InstallMovieClipBuiltins(Vm& vm, ScriptEngine&) {
    Object* proto = vm.NewObject();
    Object* ctor = vm.NewClass(MovieClipCall, proto);
    // The template argument picks the variant at compile time, which gives each script name a
    // plain function of the signature Method takes.
    vm.Method(proto, "gotoAndPlay", GotoAnd<true>);
    vm.Method(proto, "gotoAndStop", GotoAnd<false>);
    vm.Method(proto, "play", PlayStop<true>);
    vm.Method(proto, "stop", PlayStop<false>);
    vm.Method(proto, "nextFrame", StepFrame<1>);
    vm.Method(proto, "prevFrame", StepFrame<-1>);
    vm.Method(proto, "duplicateMovieClip", Duplicate);
    vm.Method(proto, "removeMovieClip", Remove);
    DefineTabIndex(vm, proto, kDontEnum);
    vm.Method(proto, "attachMovie", Attach);
    vm.Method(proto, "createEmptyMovieClip", CreateEmpty);
    vm.Method(proto, "getDepth", GetDepth);
    vm.Method(proto, "swapDepths", Swap);
    vm.Method(proto, "getNextHighestDepth", NextDepth);
    vm.Method(proto, "getInstanceAtDepth", AtDepth);
    vm.Method(proto, "getBounds", GetBounds);
    vm.Method(proto, "getRect", GetBounds);
    vm.Method(proto, "hitTest", HitTest);
    vm.Method(proto, "localToGlobal", LocalToGlobal);
    vm.Method(proto, "globalToLocal", GlobalToLocal);
    vm.Method(proto, "getBytesTotal", BytesTotal);
    // Loaded and total share one function, so a preloader comparing them finds the clip complete
    // at once.
    vm.Method(proto, "getBytesLoaded", BytesTotal);
    // These names exist so that a script finds a method to call, but the calls do nothing and
    // return undefined.
    for (const char* name : {"startDrag", "stopDrag", "setMask", "loadMovie", "loadVariables",
                             "unloadMovie"})
        vm.Method(proto, name, Nothing);
    vm.Hidden(vm.Global(), "MovieClip", Value::Obj(ctor));
    // Publishes the prototype through the Vm; InstallPlayerBuiltins later fetches it with
    // ClipProto to add the drawing methods.
    vm.SetClipProto(proto);
}

}  // namespace movie::script
