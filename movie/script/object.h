#pragma once
// Script objects: a table of named properties kept in the order they were added, a prototype
// link, and what a few kinds of object carry besides (a function's code, a wrapped primitive,
// a date, the display object a movie-clip object stands for).

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "movie/script/value.h"

namespace movie::script {

class Vm;

// Property attributes, as ASSetPropFlags numbers them. The bits above the first three hide a
// property from movies of some versions.
enum PropertyFlag : uint32_t {
    kDontEnum = 1,
    kDontDelete = 2,
    kReadOnly = 4,
    kOnlyFromVersion6 = 1u << 7,
    kOnlyFromVersion7 = 1u << 10,
    kOnlyFromVersion8 = 1u << 12,
    kOnlyFromVersion9 = 1u << 13,
    kOnlyFromVersion10 = 1u << 14,
};

struct Property {
    std::string name;  // as it was first written
    Value value;
    Object* getter = nullptr;  // addProperty's pair; a property with a getter has no value
    Object* setter = nullptr;
    uint32_t flags = 0;
    bool IsVirtual() const { return getter != nullptr; }
};

using Args = std::span<const Value>;

// What a built-in object keeps outside its property table (a text field's contents, an XML
// node's links). The collector asks it for the objects it holds.
struct NativeData {
    virtual ~NativeData() = default;
    virtual void ForEachObject(const std::function<void(Object*)>&) const {}
};
using NativeFunction = Value (*)(Vm& vm, const Value& self, Args args);

// A function written in the movie: where its code lies and what DefineFunction(2) said of it.
struct ScriptFunction {
    std::shared_ptr<const std::vector<uint8_t>> code;
    size_t begin = 0, end = 0;
    std::string name;
    struct Param {
        uint8_t reg = 0;  // DefineFunction2: the register the argument goes into (0 = none)
        std::string name;
    };
    std::vector<Param> params;
    bool v2 = false;
    uint8_t registerCount = 0;
    uint16_t flags = 0;
    int version = 0;
    std::vector<Object*> scope;  // the scope chain it closes over
    std::shared_ptr<std::vector<SharedString>> pool;  // the constant pool it was defined under
    Object* baseClip = nullptr;  // the clip whose timeline defined it
};

enum class ObjectKind : uint8_t {
    Plain, Function, Array, Boolean, Number, String, Date, Clip, TextField, Button, Error, SuperRef,
};

class Object {
  public:
    explicit Object(ObjectKind kind, Object* proto, bool caseSensitive)
        : kind(kind), proto(proto), caseSensitive_(caseSensitive) {}

    ObjectKind kind;
    Object* proto;
    // The attributes of the __proto__ link, which scripts may change to delete it.
    uint32_t protoFlags = kDontEnum | kDontDelete;

    // Functions: exactly one of these is set.
    std::unique_ptr<ScriptFunction> script;
    NativeFunction native = nullptr;
    // A native constructor's behaviour when called with `new`, when it differs from a call.
    NativeFunction nativeConstruct = nullptr;

    Value primitive;  // Boolean, Number and String objects; Date's time as a number
    uint64_t clipId = 0;  // Clip and TextField objects: the engine's handle for the display object
    std::string lastPath;  // a clip being unloaded: the target path it had (dotted)
    // `super` references: the prototype to look methods up on and the `this` they are called with.
    Object* superProto = nullptr;
    Value superThis;
    // Objects whose interfaces this class implements (ImplementsOp).
    std::vector<Object*> interfaces;
    std::unique_ptr<NativeData> data;

    struct Watch {
        Object* callback = nullptr;
        Value data;
    };
    std::unordered_map<std::string, Watch> watches;  // by key
    // How many getters, setters and watchers of each property (by key) are running now.
    std::unordered_map<std::string, uint32_t> busy;

    // The key of a name in this object's table: names ignore case before version 7.
    std::string Key(std::string_view name) const;

    Property* Find(std::string_view name);
    const Property* Find(std::string_view name) const;
    // Adds the property at the end of the order, or returns the one there.
    Property& Ensure(std::string_view name);
    bool Remove(std::string_view name);
    // Properties in the order they were added.
    template <typename F>
    void ForEach(F&& f) const {
        for (const auto& slot : slots_)
            if (slot.live) f(slot.property);
    }
    template <typename F>
    void ForEachMutable(F&& f) {
        for (auto& slot : slots_)
            if (slot.live) f(slot.property);
    }
    size_t Count() const { return index_.size(); }

    bool IsFunction() const { return kind == ObjectKind::Function; }
    bool marked = false;

  private:
    struct Slot {
        Property property;
        bool live = true;
    };
    void Compact();

    bool caseSensitive_;
    std::vector<Slot> slots_;
    std::unordered_map<std::string, size_t> index_;
    size_t dead_ = 0;
};

}  // namespace movie::script
