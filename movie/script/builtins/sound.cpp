// Sound: a script's hold on the movie's sounds. Made for a clip, it controls the sounds that
// clip's timeline starts and those it starts itself; made for nothing, the whole movie's. The
// volume and the transform belong to the clip (or the movie), not to the object: two Sound
// objects made for one clip share them.

#include <algorithm>
#include <cmath>

#include "movie/script/builtins/builtins.h"

namespace movie::script {

namespace {

constexpr const char* kTarget = "\x01target";
constexpr const char* kSoundId = "\x01sound";
constexpr const char* kVoice = "\x01voice";
constexpr const char* kStoppedAt = "\x01stoppedAt";
constexpr const char* kSides[4] = {"ll", "lr", "rl", "rr"};

MovieSound* SoundOf(Vm& vm) {
    return EngineOf(vm).Sound();
}

// The timeline whose sounds the object controls: its clip's, or 0 for the whole movie.
uint64_t OwnerOf(Vm& vm, const Value& self) {
    if (!self.IsObject()) return 0;
    const Value target = vm.GetOf(self.object, kTarget);
    if (!target.IsObject() || target.object->kind != ObjectKind::Clip) return 0;
    return target.object->clipId;
}

uint16_t AttachedOf(Vm& vm, const Value& self) {
    if (!self.IsObject()) return 0;
    const Value id = vm.GetOf(self.object, kSoundId);
    return id.IsNumber() ? static_cast<uint16_t>(id.number) : 0;
}

uint64_t VoiceOf(Vm& vm, const Value& self) {
    if (!self.IsObject()) return 0;
    const Value voice = vm.GetOf(self.object, kVoice);
    return voice.IsNumber() ? static_cast<uint64_t>(voice.number) : 0;
}

SoundTransform TransformOf(Vm& vm, const Value& self) {
    MovieSound* sound = SoundOf(vm);
    return sound ? sound->Voices().TransformOf(OwnerOf(vm, self)) : SoundTransform{};
}

void SetTransformOf(Vm& vm, const Value& self, const SoundTransform& t) {
    if (MovieSound* sound = SoundOf(vm)) sound->Voices().SetTransform(OwnerOf(vm, self), t);
}

// A number a script passed, or nothing when it is not a finite one.
std::optional<double> Finite(Vm& vm, const Value& v) {
    if (v.IsUndefined()) return std::nullopt;
    const double n = vm.ToNumber(v);
    if (!std::isfinite(n)) return std::nullopt;
    return n;
}

Value SoundConstruct(Vm& vm, const Value& self, Args args) {
    if (self.IsObject()) vm.Hidden(self.object, kTarget, Arg(args, 0));
    return {};
}

Value AttachSound(Vm& vm, const Value& self, Args args) {
    if (!self.IsObject() || args.empty()) return {};
    const std::string name = vm.ToString(args[0]);
    const Movie& movie = EngineOf(vm).LoadedMovie();
    for (const auto& [linkage, id] : movie.exports) {
        if (!SameLabel(linkage, name) || !movie.sounds.contains(id)) continue;
        vm.Hidden(self.object, kSoundId, Value::Number(id));
        return {};
    }
    return {};
}

Value Start(Vm& vm, const Value& self, Args args) {
    MovieSound* sound = SoundOf(vm);
    const uint16_t id = AttachedOf(vm, self);
    if (sound == nullptr || id == 0) return {};
    SoundInfo info;
    // The offset in seconds becomes an in point, which counts samples at 44.1 kHz.
    const double offset = Finite(vm, Arg(args, 0)).value_or(0);
    if (offset > 0) info.inPoint = static_cast<uint32_t>(std::min(offset * kMixRate, 4.0e9));
    const double loops = Finite(vm, Arg(args, 1)).value_or(1);
    info.loops = static_cast<uint16_t>(std::clamp(loops, 1.0, 65535.0));
    const uint64_t voice = sound->Play(id, info, OwnerOf(vm, self));
    vm.Hidden(self.object, kVoice, Value::Number(static_cast<double>(voice)));
    vm.Hidden(self.object, kStoppedAt, Value{});
    if (voice != 0) EngineOf(vm).WatchSoundEnd(voice, self.object);
    return {};
}

Value Stop(Vm& vm, const Value& self, Args args) {
    MovieSound* sound = SoundOf(vm);
    if (sound == nullptr || !self.IsObject()) return {};
    if (const uint64_t voice = VoiceOf(vm, self)) {
        if (auto at = sound->Voices().PositionMs(voice))
            vm.Hidden(self.object, kStoppedAt, Value::Number(std::round(*at)));
    }
    const uint64_t owner = OwnerOf(vm, self);
    if (!args.empty()) {
        // One sound, by its linkage name.
        const std::string name = vm.ToString(args[0]);
        for (const auto& [linkage, id] : EngineOf(vm).LoadedMovie().exports)
            if (SameLabel(linkage, name))
                sound->Voices().StopSound(id, owner ? std::optional(owner) : std::nullopt);
        return {};
    }
    if (owner == 0) {
        sound->StopAll();
    } else {
        sound->Voices().StopOwner(owner);
    }
    return {};
}

Value SetVolume(Vm& vm, const Value& self, Args args) {
    const auto volume = Finite(vm, Arg(args, 0));
    if (!volume) return {};
    SoundTransform t = TransformOf(vm, self);
    t.volume = std::trunc(*volume);
    SetTransformOf(vm, self, t);
    return {};
}

Value GetVolume(Vm& vm, const Value& self, Args) {
    return Value::Number(TransformOf(vm, self).volume);
}

// A pan takes from the far side only: -100 silences the right, 100 the left.
Value SetPan(Vm& vm, const Value& self, Args args) {
    const auto pan = Finite(vm, Arg(args, 0));
    if (!pan) return {};
    const double p = std::trunc(*pan);
    SoundTransform t = TransformOf(vm, self);
    t.lr = t.rl = 0;
    t.ll = p > 0 ? 100 - p : 100;
    t.rr = p < 0 ? 100 + p : 100;
    SetTransformOf(vm, self, t);
    return {};
}

Value GetPan(Vm& vm, const Value& self, Args) {
    const SoundTransform t = TransformOf(vm, self);
    return Value::Number(t.rr - t.ll);
}

Value SetTransform(Vm& vm, const Value& self, Args args) {
    const Value from = Arg(args, 0);
    if (!from.IsObject()) return {};
    SoundTransform t = TransformOf(vm, self);
    double* sides[4] = {&t.ll, &t.lr, &t.rl, &t.rr};
    // Only the fields the object has change.
    for (int i = 0; i < 4; ++i) {
        if (!vm.Has(from.object, kSides[i])) continue;
        if (auto v = Finite(vm, vm.GetOf(from.object, kSides[i]))) *sides[i] = std::trunc(*v);
    }
    SetTransformOf(vm, self, t);
    return {};
}

Value GetTransform(Vm& vm, const Value& self, Args) {
    const SoundTransform t = TransformOf(vm, self);
    Object* o = vm.NewObject();
    const double sides[4] = {t.ll, t.lr, t.rl, t.rr};
    for (int i = 0; i < 4; ++i) vm.SetOf(o, kSides[i], Value::Number(sides[i]));
    return Value::Obj(o);
}

// Milliseconds into the sound: where the voice is while it plays, where it was stopped, its
// whole length once it played to its end, 0 before it started.
Value Position(Vm& vm, const Value& self, Args) {
    MovieSound* sound = SoundOf(vm);
    const uint64_t voice = VoiceOf(vm, self);
    if (sound == nullptr || voice == 0) return Value::Number(0);
    if (auto at = sound->Voices().PositionMs(voice)) return Value::Number(std::round(*at));
    const Value stopped = vm.GetOf(self.object, kStoppedAt);
    if (stopped.IsNumber()) return stopped;
    return Value::Number(std::round(sound->DurationMs(AttachedOf(vm, self)).value_or(0)));
}

Value Duration(Vm& vm, const Value& self, Args) {
    MovieSound* sound = SoundOf(vm);
    const uint16_t id = AttachedOf(vm, self);
    if (sound == nullptr || id == 0) return {};
    const auto ms = sound->DurationMs(id);
    return ms ? Value::Number(std::round(*ms)) : Value{};
}

// Loading from outside is recorded, never carried out.
Value LoadSound(Vm& vm, const Value&, Args args) {
    if (!args.empty()) vm.Host().Request(vm.ToString(args[0]), "");
    return {};
}

Value Nothing(Vm&, const Value&, Args) {
    return {};
}

}  // namespace

void InstallSoundBuiltins(Vm& vm) {
    Object* proto = vm.NewObject();
    Object* ctor = vm.NewClass(SoundConstruct, proto);
    vm.Method(proto, "attachSound", AttachSound, 1);
    vm.Method(proto, "start", Start);
    vm.Method(proto, "stop", Stop);
    vm.Method(proto, "setVolume", SetVolume, 1);
    vm.Method(proto, "getVolume", GetVolume);
    vm.Method(proto, "setPan", SetPan, 1);
    vm.Method(proto, "getPan", GetPan);
    vm.Method(proto, "setTransform", SetTransform, 1);
    vm.Method(proto, "getTransform", GetTransform);
    vm.Method(proto, "loadSound", LoadSound, 2);
    const std::pair<const char*, NativeFunction> properties[] = {{"position", Position},
                                                                 {"duration", Duration}};
    for (const auto& [name, get] : properties) {
        Property& p = proto->Ensure(name);
        p.getter = vm.NewNative(get);
        p.setter = vm.NewNative(Nothing);
        p.flags = kDontEnum;
    }
    vm.Hidden(vm.Global(), "Sound", Value::Obj(ctor));
}

}  // namespace movie::script
