#include "movie/script/vm.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace movie::script {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Canonical array index ("0", "17"; not "01" or "-1"), or -1.
int64_t ArrayIndex(std::string_view name) {
    if (name.empty() || name.size() > 10) return -1;
    if (name.size() > 1 && name[0] == '0') return -1;
    int64_t v = 0;
    for (char c : name) {
        if (c < '0' || c > '9') return -1;
        v = v * 10 + (c - '0');
    }
    return v <= 4294967294LL ? v : -1;
}

// The index a name of digits stands for in an array, read the way the player reads it: wrapping
// at 32 bits as it goes.
std::optional<int32_t> NumericName(std::string_view name) {
    const bool negative = !name.empty() && name[0] == '-';
    if (negative) name.remove_prefix(1);
    if (name.empty()) return std::nullopt;
    uint32_t v = 0;
    for (char c : name) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10u + static_cast<uint32_t>(c - '0');
    }
    return static_cast<int32_t>(negative ? 0u - v : v);
}

// A property of a clip the player keeps on the display object, by the GetProperty index.
int ClipPropertyIndex(std::string_view name) {
    static constexpr std::string_view names[] = {
        "_x",         "_y",         "_xscale",    "_yscale",  "_currentframe", "_totalframes",
        "_alpha",     "_visible",   "_width",     "_height",  "_rotation",     "_target",
        "_framesloaded", "_name",   "_droptarget", "_url",    "_highquality",  "_focusrect",
        "_soundbuftime", "_quality", "_xmouse",   "_ymouse"};
    if (name.empty() || name[0] != '_') return -1;
    for (int i = 0; i < 22; ++i) {
        const auto& n = names[i];
        if (n.size() != name.size()) continue;
        bool same = true;
        for (size_t k = 0; k < n.size() && same; ++k) {
            char c = name[k];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            same = c == n[k];
        }
        if (same) return i;
    }
    return -1;
}

// The player runs at most this many of one property's getters, setters and watchers at once;
// past that a read gives the value kept under them and a write stores it there.
constexpr uint32_t kAccessorDepth = 65;

// One getter, setter or watcher call of a property, counted while it runs.
class AccessorCall {
  public:
    AccessorCall(Object* holder, std::string key) : holder_(holder), key_(std::move(key)) {
        allowed_ = ++holder_->busy[key_] <= kAccessorDepth;
    }
    ~AccessorCall() {
        // A property deleted meanwhile took its count with it.
        const auto it = holder_->busy.find(key_);
        if (it != holder_->busy.end() && --it->second == 0) holder_->busy.erase(it);
    }
    AccessorCall(const AccessorCall&) = delete;
    AccessorCall& operator=(const AccessorCall&) = delete;
    bool Allowed() const { return allowed_; }

  private:
    Object* holder_;
    std::string key_;
    bool allowed_ = false;
};

}  // namespace

Vm::Vm(int version, ClipHost& host, ScriptLimits limits)
    : version_(version), host_(host), limits_(limits), codeVersion_(version) {
    InstallBuiltins();
}

Vm::~Vm() = default;

void Vm::Count(uint64_t actions) {
    actionsThisFrame_ += actions;
    // The clock is read once for every few thousand actions, or as a block ends.
    const bool overTime = limits_.maxTimePerFrame.count() > 0 &&
                          std::chrono::steady_clock::now() - frameStart_ > limits_.maxTimePerFrame;
    if (actionsThisFrame_ > limits_.maxActionsPerFrame || overTime) {
        aborted_ = true;
        throw ScriptAbort{"the scripts of this frame ran too long"};
    }
}

Object* Vm::Allocate(ObjectKind kind, Object* proto) {
    // The budget stops scripts that make objects without end. Objects the player makes outside
    // any script (the built-ins, the clips the timeline places, whose own limits bound them)
    // are never refused: there is no script to stop, and the refusal would end the movie.
    if (nesting_ > 0 && objects_.size() >= limits_.maxObjects) {
        aborted_ = true;
        throw ScriptAbort{"the scripts made too many objects"};
    }
    objects_.push_back(std::make_unique<Object>(kind, proto, version_ >= 7));
    return objects_.back().get();
}

Object* Vm::NewArray(std::vector<Value> items) {
    Object* a = Allocate(ObjectKind::Array, arrayProto_);
    a->primitive = Value::Number(static_cast<double>(items.size()));
    for (size_t i = 0; i < items.size(); ++i) a->Ensure(std::to_string(i)).value = items[i];
    return a;
}

Object* Vm::NewNative(NativeFunction fn, int length, NativeFunction construct) {
    Object* f = Allocate(ObjectKind::Function, functionProto_);
    f->native = fn;
    f->nativeConstruct = construct;
    (void)length;
    return f;
}

Object* Vm::NewClass(NativeFunction fn, Object* prototype, NativeFunction construct) {
    Object* f = NewNative(fn, 0, construct);
    Hidden(f, "prototype", Value::Obj(prototype), kDontEnum | kDontDelete);
    Hidden(prototype, "constructor", Value::Obj(f));
    return f;
}

Object* Vm::NewError(const std::string& message) {
    Value ctor = GetOf(global_, "Error");
    Value m = Value::Str(message);
    Value e = Construct(ctor, Args(&m, 1));
    return e.IsObject() ? e.object : NewObject();
}

Object* Vm::Lookup(std::string_view globalName) {
    Value v = GetOf(global_, globalName);
    return v.IsObject() ? v.object : nullptr;
}

void Vm::Method(Object* on, std::string_view name, NativeFunction fn, int length) {
    Hidden(on, name, Value::Obj(NewNative(fn, length)));
}

void Vm::Hidden(Object* on, std::string_view name, Value value, uint32_t flags) {
    Property& p = on->Ensure(name);
    p.value = std::move(value);
    p.flags = flags;
}

bool Vm::Visible(const Property& p) const {
    if ((p.flags & kOnlyFromVersion6) && version_ < 6) return false;
    if ((p.flags & kOnlyFromVersion7) && version_ < 7) return false;
    if ((p.flags & kOnlyFromVersion8) && version_ < 8) return false;
    if ((p.flags & kOnlyFromVersion9) && version_ < 9) return false;
    if ((p.flags & kOnlyFromVersion10) && version_ < 10) return false;
    return true;
}

// --- properties ----------------------------------------------------------------------------

Value Vm::GetProperty(Object* object, const Value& self, std::string_view name, bool& found) {
    found = false;
    if (object == nullptr) return {};
    // The display object's own properties come first, then the clip's variables and children.
    if (object->kind == ObjectKind::Clip || object->kind == ObjectKind::TextField ||
        object->kind == ObjectKind::Button) {
        if (host_.ClipAlive(object->clipId)) {
            const int index = ClipPropertyIndex(name);
            Value out;
            if (index >= 0 && host_.GetClipProperty(object->clipId, index, out)) {
                found = true;
                return out;
            }
            // ... unless a script stored a variable of that name on the clip.
            const Property* own = object->Find(name);
            if (SameName(name, "_parent", false) && own == nullptr) {
                found = true;
                return Value::Obj(host_.Parent(object->clipId));
            }
            if (SameName(name, "_root", false) && own == nullptr) {
                found = true;
                return Value::Obj(host_.Root(object->clipId));
            }
        }
    }
    if (SameName(name, "__proto__", version_ >= 7)) {
        if (const Property* own = object->Find(name); own == nullptr) {
            found = object->proto != nullptr;
            return found ? Value::Obj(object->proto) : Value{};
        }
    }
    if (object->kind == ObjectKind::Array && SameName(name, "length", version_ >= 7)) {
        found = true;
        return object->primitive;
    }
    if (object->kind == ObjectKind::String && SameName(name, "length", version_ >= 7) &&
        object->Find(name) == nullptr) {
        found = true;
        return Get(object->primitive, name);
    }
    Object* o = object;
    for (int hops = 0; o != nullptr && hops < 256; ++hops, o = o->proto) {
        const Property* p = o->Find(name);
        if (p != nullptr && Visible(*p)) {
            found = true;
            if (p->IsVirtual()) {
                AccessorCall call(o, o->Key(name));
                if (!call.Allowed()) return p->value;
                Object* getter = p->getter;
                return Call(Value::Obj(getter), self, {});
            }
            return p->value;
        }
        // A button's children are reached through it, as a clip's are.
        if (o == object && (o->kind == ObjectKind::Clip || o->kind == ObjectKind::Button) &&
            host_.ClipAlive(o->clipId)) {
            if (Object* child = host_.Child(o->clipId, name)) {
                found = true;
                return Value::Obj(child);
            }
        }
    }
    return {};
}

double Vm::TextLength(const std::string& text) const {
    // Characters from version 6, bytes before.
    return static_cast<double>(version_ >= 6 ? DecodeUtf16(text).size() : text.size());
}

Value Vm::Get(const Value& target, std::string_view name) {
    switch (target.type) {
        case Value::Type::Object:
            return GetOf(target.object, name);
        case Value::Type::String: {
            if (SameName(name, "length", version_ >= 7)) {
                // The text is made an object first, which only a String constructor of the
                // movie's own can tell.
                const Property* ctor = global_->Find("String");
                if (ctor == nullptr || ctor->IsVirtual() || !ctor->value.IsObject() ||
                    ctor->value.object->nativeConstruct == nullptr) {
                    if (ToObject(target) == nullptr) return {};
                }
                return Value::Number(TextLength(target.Text()));
            }
            bool found = false;
            Object* box = ToObject(target);
            return box ? GetProperty(box, Value::Obj(box), name, found) : Value{};
        }
        case Value::Type::Number:
        case Value::Type::Boolean: {
            bool found = false;
            Object* box = ToObject(target);
            return box ? GetProperty(box, Value::Obj(box), name, found) : Value{};
        }
        default:
            return {};
    }
}

Value Vm::KeptValue(Object* object, std::string_view name) {
    if (object->kind == ObjectKind::Clip || object->kind == ObjectKind::TextField ||
        object->kind == ObjectKind::Button)
        return GetOf(object, name);
    if (SameName(name, "__proto__", version_ >= 7) && object->Find(name) == nullptr)
        return Value::Obj(object->proto);
    int hops = 0;
    for (Object* o = object; o != nullptr && hops < 256; o = o->proto, ++hops) {
        const Property* p = o->Find(name);
        if (p != nullptr && Visible(*p)) return p->value;
    }
    return {};
}

Value Vm::GetOf(Object* object, std::string_view name) {
    bool found = false;
    Value v = GetProperty(object, Value::Obj(object), name, found);
    if (!found && object != nullptr) {
        // __resolve stands in for missing properties: the nearest one that holds a script
        // object (a primitive or a clip there is passed over), called if it is a function.
        Object* o = object;
        for (int hops = 0; o != nullptr && hops < 256; ++hops, o = o->proto) {
            const Property* p = o->Find("__resolve");
            if (p != nullptr && !p->IsVirtual() && p->value.IsObject() &&
                p->value.object->kind != ObjectKind::Clip) {
                Value n = Value::Str(std::string(name));
                return Call(p->value, Value::Obj(object), Args(&n, 1));
            }
        }
    }
    return v;
}

bool Vm::SetWithSetter(Object* object, const Value& self, std::string_view name,
                       const Value& value) {
    for (Object* o = object; o != nullptr; o = o->proto) {
        const Property* p = o->Find(name);
        if (p == nullptr || !Visible(*p)) continue;
        if (!p->IsVirtual()) return false;
        if (p->setter != nullptr) {
            AccessorCall call(o, o->Key(name));
            if (call.Allowed()) {
                Object* setter = p->setter;
                Call(Value::Obj(setter), self, Args(&value, 1));
            }
        }
        // The value is kept under the accessors too, for reads that come when they are busy.
        if (Property* kept = o->Find(name); kept != nullptr && kept->IsVirtual())
            kept->value = value;
        return true;
    }
    return false;
}

void Vm::Set(const Value& target, std::string_view name, const Value& value) {
    if (target.IsObject()) SetOf(target.object, name, value);
}

// The value a watcher of the property makes of `value`, or `value` itself when none watches.
// Apart from SetOf, so that a watcher setting what it watches nests lightly.
Value Vm::Watched(Object* object, std::string_view name, const Value& value) {
    Value stored = value;
    auto w = object->watches.find(object->Key(name));
    if (w != object->watches.end() && w->second.callback != nullptr) {
        const Object::Watch watch = w->second;
        AccessorCall call(object, w->first);
        if (call.Allowed()) {
            Value args[] = {Value::Str(std::string(name)), KeptValue(object, name), value,
                            watch.data};
            try {
                stored = Call(Value::Obj(watch.callback), Value::Obj(object), args);
            } catch (...) {
                // The watcher gave nothing back: the property is left undefined.
                if (!SetWithSetter(object, Value::Obj(object), name, Value{})) {
                    Property* p = object->Find(name);
                    if (p == nullptr || !(p->flags & kReadOnly))
                        object->Ensure(name).value = Value{};
                }
                throw;
            }
        }
    }
    return stored;
}

void Vm::SetOf(Object* object, std::string_view name, const Value& value) {
    if (object == nullptr) return;
    if ((object->kind == ObjectKind::Clip || object->kind == ObjectKind::TextField ||
         object->kind == ObjectKind::Button) &&
        host_.ClipAlive(object->clipId)) {
        const int index = ClipPropertyIndex(name);
        if (index >= 0 && host_.SetClipProperty(object->clipId, index, value)) return;
    }
    const Value stored = object->watches.empty() ? value : Watched(object, name, value);
    if (SameName(name, "__proto__", version_ >= 7)) {
        // The link follows an object; anything else is kept as a plain value and cuts the link.
        object->proto = stored.IsObject() ? stored.object : nullptr;
        if (stored.IsObject()) {
            object->Remove(name);
        } else {
            Property& p = object->Ensure("__proto__");
            p.value = stored;
            p.flags = kDontEnum;
        }
        return;
    }
    if (SetWithSetter(object, Value::Obj(object), name, stored)) return;
    Property* existing = object->Find(name);
    if (existing != nullptr && (existing->flags & kReadOnly) && Visible(*existing)) return;
    if (object->kind == ObjectKind::Array) {
        if (SameName(name, "length", version_ >= 7)) {
            SetArrayLength(object, ToInt32(ToNumber(stored)));
            return;
        }
        // The player keeps an array's length as a 32-bit integer: any numeric name is an
        // index once wrapped to that range, and the length after it wraps the same way.
        if (std::optional<int32_t> i = NumericName(name)) {
            const auto length = static_cast<int32_t>(object->primitive.number);
            if (*i >= length) SetArrayLength(object, static_cast<int32_t>(static_cast<uint32_t>(*i) + 1u));
        }
    }
    Property& p = existing ? *existing : object->Ensure(name);
    p.value = stored;
    if (!Visible(p)) p.flags = 0;
}

void Vm::SetArrayLength(Object* array, int32_t length) {
    const double old = array->primitive.number;
    const double keep = std::max(0, length);
    if (keep < old) {
        std::vector<std::string> drop;
        array->ForEach([&](const Property& p) {
            const int64_t i = ArrayIndex(p.name);
            if (i >= 0 && static_cast<double>(i) >= keep && static_cast<double>(i) < old)
                drop.push_back(p.name);
        });
        for (const auto& d : drop) array->Remove(d);
    }
    array->primitive = Value::Number(length);
}

bool Vm::Has(Object* object, std::string_view name) {
    if (object && object->kind == ObjectKind::String && SameName(name, "length", version_ >= 7))
        return true;
    bool found = false;
    for (Object* o = object; o != nullptr; o = o->proto) {
        const Property* p = o->Find(name);
        if (p && Visible(*p)) found = true;
        if (found) break;
    }
    if (!found && object && object->kind == ObjectKind::Clip && host_.ClipAlive(object->clipId))
        found = host_.Child(object->clipId, name) != nullptr || ClipPropertyIndex(name) >= 0;
    return found;
}

bool Vm::HasOwn(Object* object, std::string_view name) {
    if (object == nullptr || name.empty()) return false;
    if (object->kind == ObjectKind::Array && SameName(name, "length", version_ >= 7)) return true;
    // The prototype link is a property of the object that holds it.
    if (object->proto != nullptr && SameName(name, "__proto__", version_ >= 7)) return true;
    // A property hidden from this version is hidden from reading only: it is still owned,
    // enumerated and deleted.
    return object->Find(name) != nullptr;
}

bool Vm::Delete(Object* object, std::string_view name) {
    if (object == nullptr) return false;
    Property* p = object->Find(name);
    if (p == nullptr && SameName(name, "__proto__", version_ >= 7)) {
        if (object->proto == nullptr || (object->protoFlags & kDontDelete)) return false;
        object->proto = nullptr;
        return true;
    }
    if (p == nullptr || (p->flags & kDontDelete)) return false;
    // A property made again under the same name starts with none of its accessors running.
    object->busy.erase(object->Key(name));
    return object->Remove(name);
}

std::vector<std::string> Vm::EnumerableNames(Object* object) {
    std::vector<std::string> names;
    std::vector<std::string> seen;
    auto taken = [&](const std::string& n) {
        for (const auto& s : seen)
            if (SameName(s, n, version_ >= 7)) return true;
        return false;
    };
    int hops = 0;
    for (Object* o = object; o != nullptr && hops < 256; o = o->proto, ++hops) {
        std::vector<std::string> own;
        o->ForEach([&](const Property& p) {
            if (!taken(p.name)) {
                seen.push_back(p.name);
                if (!(p.flags & kDontEnum)) own.push_back(p.name);
            }
        });
        names.insert(names.end(), own.begin(), own.end());
    }
    return names;
}

// --- conversions ---------------------------------------------------------------------------

Value Vm::ToPrimitive(const Value& v, bool preferString) {
    if (!v.IsObject()) return v;
    Object* o = v.object;
    // The player calls valueOf (toString for dates and strings wanted) and takes what it gives,
    // even an object; an object with neither method converts to undefined.
    const bool stringFirst = preferString || o->kind == ObjectKind::Date;
    // The methods are looked up without __resolve.
    for (const char* name : {stringFirst ? "toString" : "valueOf", stringFirst ? "valueOf" : "toString"}) {
        bool found = false;
        Value fn = GetProperty(o, v, name, found);
        if (fn.IsObject() && fn.object->IsFunction()) return Call(fn, v, {});
    }
    return {};
}

double Vm::ToNumber(const Value& v) {
    switch (v.type) {
        case Value::Type::Undefined:
            return version_ >= 7 ? kNaN : 0.0;
        case Value::Type::Null:
            return version_ >= 7 ? kNaN : 0.0;
        case Value::Type::Boolean:
            return v.boolean ? 1 : 0;
        case Value::Type::Number:
            return v.number;
        case Value::Type::String:
            return StringToNumber(v.Text(), version_);
        case Value::Type::Object: {
            Value p = ToPrimitive(v);
            if (p.IsObject()) return kNaN;
            return ToNumber(p);
        }
    }
    return kNaN;
}

SharedString Vm::ToSharedString(const Value& v) {
    if (v.IsString() && v.string) return v.string;
    return std::make_shared<const std::string>(ToString(v));
}

std::string Vm::ToString(const Value& v) {
    switch (v.type) {
        case Value::Type::Undefined:
            return version_ >= 7 ? "undefined" : "";
        case Value::Type::Null:
            return "null";
        case Value::Type::Boolean:
            // Version 4 movies know no booleans: they print them as numbers.
            if (codeVersion_ < 5) return v.boolean ? "1" : "0";
            return v.boolean ? "true" : "false";
        case Value::Type::Number:
            return NumberToString(v.number);
        case Value::Type::String:
            return v.Text();
        case Value::Type::Object: {
            Object* o = v.object;
            if (o->kind == ObjectKind::Clip || o->kind == ObjectKind::TextField ||
                o->kind == ObjectKind::Button) {
                // A clip that is gone converts to an empty text, unless its unload handlers run.
                if (!host_.ClipAlive(o->clipId)) return o->lastPath;
                return host_.TargetPath(o->clipId, false);
            }
            Value p = ToPrimitive(v, true);
            if (p.IsObject()) return p.object->IsFunction() ? "[type Function]" : "[type Object]";
            // toString giving nothing, or missing, leaves the object's kind.
            if (p.IsUndefined())
                return o->IsFunction() ? "[type Function]" : "[type Object]";
            return ToString(p);
        }
    }
    return "";
}

bool Vm::ToBool(const Value& v) const {
    switch (v.type) {
        case Value::Type::Undefined:
        case Value::Type::Null:
            return false;
        case Value::Type::Boolean:
            return v.boolean;
        case Value::Type::Number:
            return v.number != 0 && !std::isnan(v.number);
        case Value::Type::String: {
            if (version_ >= 7) return !v.Text().empty();
            const double n = StringToNumber(v.Text(), version_);
            return n != 0 && !std::isnan(n);
        }
        case Value::Type::Object:
            return true;
    }
    return false;
}

namespace {

const char* WrapperName(const Value& v) {
    switch (v.type) {
        case Value::Type::Boolean:
            return "Boolean";
        case Value::Type::Number:
            return "Number";
        case Value::Type::String:
            return "String";
        default:
            return nullptr;
    }
}

}  // namespace

Object* Vm::Wrap(const Value& v) {
    if (v.IsObject()) return v.object;
    const char* ctorName = WrapperName(v);
    if (ctorName == nullptr) return nullptr;
    const ObjectKind kind = v.IsBool()     ? ObjectKind::Boolean
                            : v.IsNumber() ? ObjectKind::Number
                                           : ObjectKind::String;
    Value ctor = GetOf(global_, ctorName);
    Object* proto = nullptr;
    if (ctor.IsObject()) {
        Value p = GetOf(ctor.object, "prototype");
        if (p.IsObject()) proto = p.object;
    }
    Object* o = Allocate(kind, proto);
    o->primitive = v;
    // A String object owns its length, hidden and undeletable but not read-only.
    if (kind == ObjectKind::String)
        Hidden(o, "length", Value::Number(TextLength(v.Text())), kDontEnum | kDontDelete);
    return o;
}

Object* Vm::ToObject(const Value& v) {
    if (v.IsObject()) return v.object;
    const char* ctorName = WrapperName(v);
    if (ctorName == nullptr) return nullptr;
    // A primitive is made an object by whatever _global holds under its wrapper's name now
    // (read through a getter, never through __resolve), constructed with the primitive; a
    // name that holds no function makes none.
    bool found = false;
    const Value ctor = GetProperty(global_, Value::Obj(global_), ctorName, found);
    if (!ctor.IsObject() || !ctor.object->IsFunction()) return nullptr;
    const Value made = Construct(ctor, Args(&v, 1));
    return made.IsObject() ? made.object : nullptr;
}

std::string Vm::TypeOf(const Value& v) {
    switch (v.type) {
        case Value::Type::Undefined:
            return "undefined";
        case Value::Type::Null:
            return "null";
        case Value::Type::Boolean:
            return "boolean";
        case Value::Type::Number:
            return "number";
        case Value::Type::String:
            return "string";
        case Value::Type::Object:
            if (v.object->kind == ObjectKind::Clip) return "movieclip";
            if (v.object->IsFunction()) return "function";
            return "object";
    }
    return "undefined";
}

bool Vm::StrictEquals(const Value& a, const Value& b) const {
    if (a.type != b.type) return false;
    switch (a.type) {
        case Value::Type::Undefined:
        case Value::Type::Null:
            return true;
        case Value::Type::Boolean:
            return a.boolean == b.boolean;
        case Value::Type::Number:
            // The player finds NaN equal to itself.
            return a.number == b.number || (std::isnan(a.number) && std::isnan(b.number));
        case Value::Type::String:
            return a.Text() == b.Text();
        case Value::Type::Object:
            return a.object == b.object;
    }
    return false;
}

bool Vm::LooseEquals(const Value& a, const Value& b) {
    if (a.IsObject() && b.IsObject() && a.object != b.object && version_ < 6) {
        // Before version 6 two objects are equal when their values are (boxed numbers, say).
        Value pa = ToPrimitive(a), pb = ToPrimitive(b);
        if (pa.IsObject() || pb.IsObject()) return pa.IsObject() && pb.IsObject() && pa.object == pb.object;
        return LooseEquals(pa, pb);
    }
    if (a.type == b.type) {
        if (a.IsObject() && (a.object->kind == ObjectKind::Clip) &&
            b.object->kind == ObjectKind::Clip)
            return a.object == b.object || (a.object->clipId == b.object->clipId);
        return StrictEquals(a, b);
    }
    if (a.IsNullish() && b.IsNullish()) return true;
    // An object compared with null or undefined is first made a primitive: one without
    // valueOf and toString becomes undefined and so equals both.
    if (a.IsNullish() && b.IsObject()) return ToPrimitive(b).IsNullish();
    if (b.IsNullish() && a.IsObject()) return ToPrimitive(a).IsNullish();
    if (a.IsNullish() || b.IsNullish()) return false;
    if (a.IsNumber() && b.IsString()) return a.number == ToNumber(b);
    if (a.IsString() && b.IsNumber()) return ToNumber(a) == b.number;
    if (a.IsBool()) return LooseEquals(Value::Number(a.boolean ? 1 : 0), b);
    if (b.IsBool()) return LooseEquals(a, Value::Number(b.boolean ? 1 : 0));
    if (a.IsObject() && !b.IsObject()) {
        Value p = ToPrimitive(a);
        if (p.IsObject()) return false;
        return LooseEquals(p, b);
    }
    if (b.IsObject() && !a.IsObject()) {
        Value p = ToPrimitive(b);
        if (p.IsObject()) return false;
        return LooseEquals(a, p);
    }
    return false;
}

Value Vm::Less(const Value& a, const Value& b) {
    // An operand whose valueOf gives an object makes the comparison false at once (the other
    // is then not converted); a clip compares as NaN.
    auto unordered = [](const Value& p) {
        return p.object->kind == ObjectKind::Clip ? Value{} : Value::Bool(false);
    };
    const Value pa = ToPrimitive(a);
    if (pa.IsObject()) return unordered(pa);
    const Value pb = ToPrimitive(b);
    if (pb.IsObject()) return unordered(pb);
    if (pa.IsString() && pb.IsString()) return Value::Bool(pa.Text() < pb.Text());
    const double x = ToNumber(pa), y = ToNumber(pb);
    if (std::isnan(x) || std::isnan(y)) return {};
    return Value::Bool(x < y);
}

bool Vm::InstanceOf(const Value& v, Object* ctor) {
    if (!v.IsObject() || ctor == nullptr) return false;
    Value protoValue = GetOf(ctor, "prototype");
    if (!protoValue.IsObject()) return false;
    Object* proto = protoValue.object;
    // Interfaces count with the interfaces they extend, which they implement in turn.
    std::vector<Object*> interfaces;
    int hops = 0;
    for (Object* o = v.object->proto; o != nullptr && hops < 256; o = o->proto, ++hops) {
        if (o == proto) return true;
        interfaces.insert(interfaces.end(), o->interfaces.begin(), o->interfaces.end());
    }
    for (size_t k = 0; k < interfaces.size() && k < 4096; ++k) {
        Object* i = interfaces[k];
        if (i == ctor) return true;
        bool found = false;
        const Value p = GetProperty(i, Value::Obj(i), "prototype", found);
        if (!p.IsObject()) continue;
        const auto& more = p.object->interfaces;
        interfaces.insert(interfaces.end(), more.begin(), more.end());
    }
    return false;
}

// --- calls ---------------------------------------------------------------------------------

Object* Vm::HolderOf(Object* object, std::string_view name) {
    int hops = 0;
    for (Object* o = object; o != nullptr && hops < 256; o = o->proto, ++hops) {
        if (o->Find(name) != nullptr) return o;
    }
    return nullptr;
}

Value Vm::Call(const Value& fn, const Value& self, Args args, Object* home) {
    if (!fn.IsObject()) {
        // A primitive called is made an object first, which is no function either.
        if (fn.IsBool() || fn.IsNumber() || fn.IsString()) ToObject(fn);
        return {};
    }
    Object* f = fn.object;
    if (f->kind == ObjectKind::SuperRef) {
        // super(...) runs the constructor of the class above the one running now, found
        // without __resolve and never on a clip.
        Object* h = f->superProto;
        if (h == nullptr || h->kind == ObjectKind::Clip) return {};
        bool found = false;
        Value ctor = GetProperty(h, Value::Obj(h), "__constructor__", found);
        if (!ctor.IsObject() || !ctor.object->IsFunction()) return {};
        if (ctor.object->nativeConstruct != nullptr && f->superThis.IsObject())
            return AdoptBuiltin(ctor.object, f->superThis.object, args);
        return Call(ctor, f->superThis, args, h->proto);
    }
    if (!f->IsFunction()) return {};
    // Called by the engine rather than by a script: nothing thrown travels further.
    if (nesting_ == 0) return Handled([&] { return Invoke(f, self, args, home); });
    return Invoke(f, self, args, home);
}

Value Vm::Invoke(Object* f, const Value& self, Args args, Object* home) {
    const Nesting level(*this);
    if (f->native != nullptr) return f->native(*this, self, args);
    if (f->script) {
        // `super` refers to the class above the prototype the method came from.
        if (home == nullptr && self.IsObject()) home = self.object->proto;
        return CallScript(f, self, args, home);
    }
    return {};
}

Value Vm::AdoptBuiltin(Object* ctor, Object* self, Args args) {
    // A class that extends Boolean, Number, String, Array or Date becomes what the built-in
    // constructor makes, keeping its own prototype: the kind, the value and the elements.
    if (self->kind != ObjectKind::Plain) return {};
    // The constructor called as a function gives the value, without looking the class up again.
    const Value value =
        ctor->native != nullptr ? ctor->native(*this, Value::Obj(self), args) : Value{};
    if (value.IsBool() || value.IsNumber() || value.IsString()) {
        self->kind = value.IsBool()     ? ObjectKind::Boolean
                     : value.IsNumber() ? ObjectKind::Number
                                        : ObjectKind::String;
        self->primitive = value;
        if (value.IsString())
            Hidden(self, "length", Value::Number(TextLength(value.Text())),
                   kDontEnum | kDontDelete);
        return {};
    }
    const Value made =
        value.IsObject() ? value : ctor->nativeConstruct(*this, Value::Obj(self), args);
    if (!made.IsObject() || made.object == self) return {};
    Object* m = made.object;
    switch (m->kind) {
        case ObjectKind::Boolean:
        case ObjectKind::Number:
        case ObjectKind::String:
        case ObjectKind::Array:
        case ObjectKind::Date:
            break;
        default:
            return {};
    }
    self->kind = m->kind;
    self->primitive = m->primitive;
    m->ForEach([&](const Property& p) { self->Ensure(p.name) = p; });
    return {};
}

Value Vm::Construct(const Value& ctor, Args args) {
    if (ctor.IsBool() || ctor.IsNumber() || ctor.IsString()) ToObject(ctor);
    if (!ctor.IsObject() || !ctor.object->IsFunction()) return {};
    Object* c = ctor.object;
    if (c->nativeConstruct != nullptr) return c->nativeConstruct(*this, Value{}, args);
    Value protoValue = GetOf(c, "prototype");
    Object* o = NewObject();
    o->proto = protoValue.IsObject() ? protoValue.object : nullptr;
    // A prototype that is no object is still what the new object's __proto__ holds.
    if (!protoValue.IsObject()) Hidden(o, "__proto__", protoValue);
    Hidden(o, "__constructor__", ctor);
    if (version_ < 7) Hidden(o, "constructor", ctor);
    Value self = Value::Obj(o);
    Value r = Call(ctor, self, args, o->proto);
    // A native constructor may hand back the object it made (Array, String ...).
    if (c->native != nullptr && r.IsObject()) return r;
    return self;
}

Value Vm::CallMethod(const Value& target, std::string_view name, Args args) {
    // A method of a primitive runs on the object it is made into, as `this`.
    if (target.IsBool() || target.IsNumber() || target.IsString()) {
        Object* box = ToObject(target);
        if (box == nullptr) return {};
        return CallMethod(Value::Obj(box), name, args);
    }
    Value fn = Get(target, name);
    Object* home = nullptr;
    if (target.IsObject()) {
        home = HolderOf(target.object, name);
        if (home == target.object) home = target.object->proto;
    }
    return Call(fn, target, args, home);
}

Value Vm::CallHandler(const Value& fn, const Value& self, Args args) {
    if (aborted_) return {};
    return Handled([&] { return Call(fn, self, args); });
}

Value Vm::RaiseEvent(const Value& target, std::string_view method, Args args) {
    if (aborted_) return {};
    return Handled([&] {
        // Reading the method may run a getter: it is part of the handler.
        const Value fn = Get(target, method);
        if (!fn.IsObject() || !fn.object->IsFunction()) return Value{};
        return Call(fn, target, args);
    });
}

void Vm::ReportUncaught(const Value& thrown) {
    // Saying what was thrown may run its toString, which may throw or be stopped in turn.
    try {
        Trace("Warning: Uncaught exception, " + ToString(thrown));
    } catch (const ScriptThrow&) {
    } catch (const ScriptAbort& stop) {
        if (nesting_ > 0) throw;
        Stopped(stop);
    }
}

void Vm::Stopped(const ScriptAbort& stop) {
    aborted_ = true;
    host_.Report(stop.reason);
}

void Vm::Trace(const std::string& text) {
    if (version_ >= 6) {
        host_.Trace(text);
        return;
    }
    // Texts of movies before version 6 are in the system's single-byte code page (Latin-1 here).
    std::string utf8;
    for (unsigned char c : text) AppendUtf8(utf8, c);
    host_.Trace(utf8);
}

// --- garbage collection --------------------------------------------------------------------

void Vm::MarkValue(const Value& v) {
    if (v.IsObject()) Mark(v.object);
}

void Vm::Mark(Object* root) {
    std::vector<Object*> work{root};
    auto push = [&](Object* o) {
        if (o != nullptr && !o->marked) work.push_back(o);
    };
    while (!work.empty()) {
        Object* o = work.back();
        work.pop_back();
        if (o == nullptr || o->marked) continue;
        o->marked = true;
        push(o->proto);
        push(o->superProto);
        if (o->superThis.IsObject()) push(o->superThis.object);
        if (o->primitive.IsObject()) push(o->primitive.object);
        for (Object* i : o->interfaces) push(i);
        if (o->data) o->data->ForEachObject(push);
        o->ForEach([&](const Property& p) {
            if (p.value.IsObject()) push(p.value.object);
            push(p.getter);
            push(p.setter);
        });
        for (const auto& [key, w] : o->watches) {
            push(w.callback);
            if (w.data.IsObject()) push(w.data.object);
        }
        if (o->script) {
            for (Object* s : o->script->scope) push(s);
            push(o->script->baseClip);
        }
    }
}

void Vm::Collect(const std::vector<Object*>& extraRoots) {
    for (auto& o : objects_) o->marked = false;
    Mark(global_);
    Mark(objectProto_);
    Mark(functionProto_);
    Mark(arrayProto_);
    Mark(clipProto_);
    Mark(textFieldProto_);
    for (Object* o : extraRoots) Mark(o);
    for (const Value& v : pinned) MarkValue(v);
    for (const Timer& t : timers) {
        MarkValue(t.function);
        for (const Value& v : t.args) MarkValue(v);
    }
    for (const Value& v : sharedStack) MarkValue(v);
    std::erase_if(objects_, [](const std::unique_ptr<Object>& o) { return !o->marked; });
}

}  // namespace movie::script
