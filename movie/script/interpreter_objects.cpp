// The actions on variables, objects and their members, and the calls into functions and frames.

#include "movie/script/action_codes.h"
#include "movie/script/interpreter.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace movie::script {

// Operands come off in the reverse of the order in which they were pushed, so a value is popped
// before its name. Names are converted to text here, while most of the lookup is left to the VM.
void Interpreter::VariableAction(uint8_t code) {
    switch (code) {
        case kGetVariable: {
            const Value name = Pop();
            Push(vm_.GetVariable(act_, vm_.ToString(name)));
            break;
        }
        case kSetVariable: {
            const Value value = Pop();
            const Value name = Pop();
            vm_.SetVariable(act_, vm_.ToString(name), value);
            break;
        }
        case kDelete: {
            const std::string name = vm_.ToString(Pop());
            const Value object = Pop();
            // Deleting from something that is not an object gives false without asking the VM.
            PushBool(object.IsObject() && vm_.Delete(object.object, name));
            break;
        }
        case kDelete2: {
            std::string name = vm_.ToString(Pop());
            bool deleted = false;
            const auto split = name.find_last_of(".:");
            // Splits at the last dot or colon: "a.b.c" deletes "c" from what "a.b" leads to. A
            // separator at the very start does not count, so ".x" is handled as a plain name.
            if (split != std::string::npos && split > 0) {
                Object* holder = vm_.ResolvePath(act_, act_.target, name.substr(0, split));
                if (holder == nullptr) {
                    // The player says so when the path leads to a string, number or boolean.
                    const Value v = vm_.GetVariable(act_, name.substr(0, split));
                    if (v.IsString() || v.IsNumber() || v.IsBool())
                        vm_.Trace(
                            "Parameters of primitive types are no longer coerced into the "
                            "required type - Object.");
                }
                PushBool(holder && vm_.Delete(holder, name.substr(split + 1)));
                break;
            }
            // Searches from the innermost scope outwards and stops at the first object that owns
            // the name. If that object refuses the deletion, the target and then the global object
            // still get a try.
            for (auto it = act_.scope.rbegin(); it != act_.scope.rend(); ++it) {
                if (vm_.HasOwn(*it, name)) {
                    deleted = vm_.Delete(*it, name);
                    break;
                }
            }
            if (!deleted && act_.target && vm_.HasOwn(act_.target, name))
                deleted = vm_.Delete(act_.target, name);
            else if (!deleted && vm_.HasOwn(vm_.Global(), name))
                deleted = vm_.Delete(vm_.Global(), name);
            PushBool(deleted);
            break;
        }
        case kDefineLocal: {
            const Value value = Pop();
            const std::string name = vm_.ToString(Pop());
            // A function keeps every name as a local of its own, even one that reads as a
            // path. A frame script follows a path; a plain name goes to a with-object that
            // holds it itself (not through its prototypes), else to the timeline.
            if (act_.isFunction && act_.locals) {
                vm_.SetOf(act_.locals, name, value);
                break;
            }
            if (name.find_first_of(":/.") != std::string::npos) {
                vm_.SetVariable(act_, name, value);
                break;
            }
            // The default when no scope object owns the name; the loop runs from the innermost
            // object and stops at the first match.
            Object* where = Acting();
            for (auto it = act_.scope.rbegin(); it != act_.scope.rend(); ++it) {
                if (vm_.HasOwn(*it, name)) {
                    where = *it;
                    break;
                }
            }
            vm_.SetOf(where, name, value);
            break;
        }
        case kDefineLocal2: {
            const std::string name = vm_.ToString(Pop());
            const bool local = act_.isFunction && act_.locals;
            if (!local && name.find_first_of(":/.") != std::string::npos) {
                // A path declares the variable where it points, if it is not there yet.
                if (vm_.GetVariable(act_, name).IsUndefined()) vm_.SetVariable(act_, name, Value{});
                break;
            }
            Object* where = local ? act_.locals : Acting();
            // Declaring without a value must not wipe an existing one: if x is already 5 it stays
            // 5. Only an own property counts, so an inherited x does not prevent the declaration.
            if (where && !vm_.HasOwn(where, name)) vm_.SetOf(where, name, Value{});
            break;
        }
        case kTypeOf:
            Push(Value::Str(vm_.TypeOf(Pop())));
            break;
        case kEnumerate:
        case kEnumerate2: {
            const Value v = Pop();
            Object* o = nullptr;
            // The two forms differ only in their operand: kEnumerate takes the name of a variable,
            // kEnumerate2 the object itself.
            if (code == kEnumerate) {
                const Value target = vm_.GetVariable(act_, vm_.ToString(v));
                o = target.IsObject() ? target.object : nullptr;
            } else {
                o = v.IsObject() ? v.object : nullptr;
            }
            // The null goes below the names to mark the end for the loop that pops them. It is
            // pushed even for something that is not an object, so such a loop finds the marker at
            // once. The names come off in the reverse of the order listed.
            Push(Value::Null());
            if (o != nullptr) {
                for (const auto& name : vm_.EnumerableNames(o)) Push(Value::Str(name));
            }
            break;
        }
        default:
            break;
    }
}

void Interpreter::ObjectAction(uint8_t code) {
    const int version = act_.version;
    switch (code) {
        case kPop:
            Pop();
            break;
        // The object is on top and the constructor below it, the other way round from kInstanceOf.
        // A failed cast gives null, not false.
        case kCastOp: {
            const Value object = Pop();
            const Value ctor = Pop();
            const bool is = ctor.IsObject() && vm_.InstanceOf(object, ctor.object);
            Push(is ? object : Value::Null());
            break;
        }
        // Adds the interfaces to the constructor's prototype and pushes nothing. The operands are
        // popped before any check, so the stack ends up the same when the constructor is no
        // object.
        case kImplementsOp: {
            const Value ctor = Pop();
            std::vector<Value> interfaces = PopArgs();
            if (ctor.IsObject()) {
                Value proto = vm_.GetOf(ctor.object, "prototype");
                if (proto.IsObject()) {
                    for (const Value& i : interfaces)
                        if (i.IsObject()) proto.object->interfaces.push_back(i.object);
                }
            }
            break;
        }
        case kInitArray: {
            // A count the stack cannot hold makes nothing and takes nothing.
            const double n = Number(Top());
            // The count itself takes one slot, hence the 1 taken off. With three values under it,
            // a count of 3 makes an array, while 4 gives undefined and leaves the three values in
            // place.
            if (n > static_cast<double>(stack_.size() - 1) || n < 0) {
                Pop();
                Push(Value{});
                break;
            }
            std::vector<Value> items = PopArgs();
            Push(Value::Obj(vm_.NewArray(std::move(items))));
            break;
        }
        case kInitObject: {
            const double n = Number(Pop());
            // The count is already popped here, and each property needs two slots. Four values
            // allow a count of 2, while 3 gives undefined and leaves all four on the stack.
            if (n > static_cast<double>(stack_.size()) / 2 || n < 0) {
                Push(Value{});
                break;
            }
            size_t count = 0;
            if (n > 0) count = static_cast<size_t>(std::min<double>(n, stack_.size() / 2.0));
            Object* o = vm_.NewObject();
            std::vector<std::pair<std::string, Value>> pairs;
            for (size_t i = 0; i < count; ++i) {
                Value value = Pop();
                std::string name = vm_.ToString(Pop());
                pairs.emplace_back(std::move(name), std::move(value));
            }
            // Set in the order popped, so the pair pushed last is set first. When a name occurs
            // twice, the pair pushed earlier is written last.
            for (const auto& [name, value] : pairs) vm_.SetOf(o, name, value);
            Push(Value::Obj(o));
            break;
        }
        case kTargetPath: {
            const Value v = Pop();
            // Only a clip that is still alive has a path. Text fields, buttons, removed clips and
            // plain values give undefined.
            if (v.IsObject() && v.object->kind == ObjectKind::Clip &&
                vm_.Host().ClipAlive(v.object->clipId)) {
                Push(Value::Str(vm_.Host().TargetPath(v.object->clipId, false)));
            } else {
                Push(Value{});
            }
            break;
        }
        case kPushDuplicate: {
            // On an empty stack Top first adds an undefined value, so two of them are there
            // afterwards.
            Value v = Top();
            Push(v);
            break;
        }
        case kStackSwap: {
            Value a = Pop();
            Value b = Pop();
            Push(a);
            Push(b);
            break;
        }
        case kInstanceOf: {
            const Value ctor = Pop();
            const Value object = Pop();
            Push(Value::Bool(ctor.IsObject() && vm_.InstanceOf(object, ctor.object)));
            break;
        }
        // Gives the subclass a fresh prototype whose own prototype is that of the superclass.
        // Anything set on the old prototype is not carried over, so methods have to be added after
        // this action. Nothing is pushed.
        case kExtends: {
            const Value super = Pop();
            const Value sub = Pop();
            if (!super.IsObject() || !sub.IsObject()) break;
            Value superProto = vm_.GetOf(super.object, "prototype");
            Object* proto = vm_.Allocate(ObjectKind::Plain,
                                         superProto.IsObject() ? superProto.object : nullptr);
            vm_.Hidden(proto, "__constructor__", super);
            // Code before version 7 also gets the superclass as `constructor` on the new
            // prototype; from version 7 on only `__constructor__` is set.
            if (version < 7) vm_.Hidden(proto, "constructor", super);
            vm_.SetOf(sub.object, "prototype", Value::Obj(proto));
            break;
        }
        default:
            break;
    }
}

// Member access runs getters and setters: a level of its own, as a call is.

void Interpreter::GetMember() {
    const Value name = Pop();
    const Value object = Pop();
    // A super reference is no ordinary object: the lookup starts at the prototype it holds, and
    // without one the result is undefined.
    if (object.IsObject() && object.object->kind == ObjectKind::SuperRef) {
        Object* start = object.object->proto;
        Push(start ? vm_.GetOf(start, vm_.ToString(name)) : Value{});
        return;
    }
    Push(vm_.Get(object, vm_.ToString(name)));
}

// Takes three operands, with the value on top, then the name, then the object, and leaves nothing
// on the stack.
void Interpreter::SetMember() {
    const Value value = Pop();
    const Value name = Pop();
    const Value object = Pop();
    vm_.Set(object, vm_.ToString(name), value);
}

// Each call is a function of its own: the interpreter is re-entered from here, and only these
// locals stay on the stack for the level. Each says whether the code goes on, which it does not
// when the clip it belongs to went during the call.

bool Interpreter::CallFunction() {
    // The stack holds the name, then the argument count, then the arguments. All of them are
    // popped before the lookup and the call, so the callee does not find them on a shared stack.
    const std::string name = vm_.ToString(Pop());
    std::vector<Value> args = PopArgs();
    Value fn = vm_.GetVariable(act_, name);
    // A function found on a with-object or on the timeline is called as its method.
    Value self;
    bool placed = false;
    // Looks for the innermost scope object that has the name, inherited members included. The
    // target is tried only if none does, and if that fails too the function runs with an undefined
    // `this`.
    for (auto it = act_.scope.rbegin(); it != act_.scope.rend() && !placed; ++it) {
        if (vm_.Has(*it, name)) {
            placed = true;
            self = Value::Obj(*it);
        }
    }
    if (!placed && act_.target && vm_.Has(act_.target, name)) self = Value::Obj(act_.target);
    Push(vm_.Call(fn, self, args));
    // The result is pushed before this check. Code that started after its clip was already gone is
    // not stopped.
    return !(baseAliveAtStart_ && BaseClipGone());
}

bool Interpreter::CallMethod() {
    const Value nameValue = Pop();
    const Value object = Pop();
    std::vector<Value> args = PopArgs();
    // An undefined name must become empty text here, because converting it would produce a name to
    // look up. An empty name means that the popped object is itself the function to call.
    const std::string name = nameValue.IsUndefined() ? std::string() : vm_.ToString(nameValue);
    if (name.empty()) {
        Push(vm_.Call(object, Value{}, args));
        return true;
    }
    if (object.IsObject() && object.object->kind == ObjectKind::SuperRef) {
        // super.method(): looked up above the class running now.
        Object* s = object.object;
        Object* start = s->proto;
        Value fn = start ? vm_.GetOf(start, name) : Value{};
        // The method is found through the super reference but runs on that reference's
        // `superThis`, so it works on the instance and not on the prototype. The object holding
        // the method is passed along when there is a prototype to search.
        Push(vm_.Call(fn, s->superThis, args, start ? vm_.HolderOf(start, name) : nullptr));
        return true;
    }
    Push(vm_.CallMethod(object, name, args));
    // A call on null or undefined does not stop the code, even if the base clip is gone.
    return !(!object.IsNullish() && baseAliveAtStart_ && BaseClipGone());
}

// The constructor is looked up like a variable, so its name may be found in any scope the running
// code can see.
bool Interpreter::NewObject() {
    const std::string name = vm_.ToString(Pop());
    std::vector<Value> args = PopArgs();
    Push(vm_.Construct(vm_.GetVariable(act_, name), args));
    return !(baseAliveAtStart_ && BaseClipGone());
}

bool Interpreter::NewMethod() {
    const Value nameValue = Pop();
    const Value object = Pop();
    std::vector<Value> args = PopArgs();
    const std::string name = nameValue.IsUndefined() ? std::string() : vm_.ToString(nameValue);
    // With a name, the constructor is a member of the object, as in new a.B(); without one, the
    // object itself is constructed.
    Value ctor = name.empty() ? object : vm_.Get(object, name);
    Push(vm_.Construct(ctor, args));
    return !(!object.IsNullish() && baseAliveAtStart_ && BaseClipGone());
}

// Has the host run the actions of a frame and pushes nothing. The last colon divides path from
// frame, so "menu:3" passes "3" to the clip "menu"; without a colon the frame value goes through
// unchanged.
bool Interpreter::CallFrame() {
    const Value frame = Pop();
    Object* t = act_.target;
    Value f = frame;
    if (frame.IsString()) {
        const std::string text = frame.Text();
        const auto colon = text.rfind(':');
        if (colon != std::string::npos) {
            t = vm_.ResolvePath(act_, act_.target, text.substr(0, colon));
            f = Value::Str(text.substr(colon + 1));
        }
    }
    // A path that leads nowhere, or a target that is no clip, makes this action do nothing.
    if (ClipOf(t)) vm_.Host().CallFrame(t->clipId, f);
    return !(baseAliveAtStart_ && BaseClipGone());
}

}  // namespace movie::script
