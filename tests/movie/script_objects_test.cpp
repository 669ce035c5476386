// Objects, prototypes and functions: inheritance, getters and setters, watches, enumeration,
// closures, registers and exceptions.

#include <gtest/gtest.h>

#include "tests/movie/script_test_movie.h"

namespace {

using namespace script_test;
using R = ActionWriter::Register;

// o = new Object()
ActionWriter& NewObjectInto(ActionWriter& w, const std::string& name) {
    // The name goes in first and stays at the bottom: kNewObject takes the class name and the
    // argument count 0 from above it, leaving name then object, the pair kSetVariable consumes.
    // Nothing remains on the stack afterwards.
    return w.Push({std::string(name), 0.0, std::string("Object")})
        .Op(op::kNewObject)
        .Op(op::kSetVariable);
}

// Each lookup rule is checked through one object, so the order matters: the inherited read comes
// before the own write that hides it, and instanceof comes before __proto__ is overwritten.
TEST(ScriptObjects, PrototypesInheritAndShadow) {
    ActionWriter w;
    // function Base() {} ; Base.prototype.kind = "base"; Base.prototype.hello = function ...
    w.DefineFunction("Base", {}, ActionWriter());
    // Leaves Base.prototype on the stack, where the next line's kSetMember finds it beneath the
    // name and value.
    w.Push({std::string("Base")}).Op(op::kGetVariable).Push({std::string("prototype")}).Op(op::kGetMember);
    w.Push({std::string("kind"), std::string("base")}).Op(op::kSetMember);
    w.Push({std::string("b"), 0.0, std::string("Base")}).Op(op::kNewObject).Op(op::kSetVariable);
    w.Push({std::string("b")}).Op(op::kGetVariable).Push({std::string("kind")}).Op(op::kGetMember).Op(op::kTrace);
    // The write lands on b itself and leaves the prototype's "base" alone, so the same read now
    // gives "own".
    w.Push({std::string("b")}).Op(op::kGetVariable).Push({std::string("kind"), std::string("own")}).Op(op::kSetMember);
    w.Push({std::string("b")}).Op(op::kGetVariable).Push({std::string("kind")}).Op(op::kGetMember).Op(op::kTrace);
    w.Push({std::string("b")}).Op(op::kGetVariable).Push({std::string("Base")}).Op(op::kGetVariable)
        .Op(op::kInstanceOf).Op(op::kTrace);
    // A prototype chain that loops back on itself ends the lookup rather than the player.
    w.Push({std::string("b")}).Op(op::kGetVariable).Push({std::string("__proto__")})
        .Push({std::string("b")}).Op(op::kGetVariable).Op(op::kSetMember);
    // b is now its own prototype, so the search for a name it lacks would go round forever without
    // a bound. It has to come back as undefined.
    w.Push({std::string("b")}).Op(op::kGetVariable).Push({std::string("missing")}).Op(op::kGetMember).Op(op::kTrace);
    const ScriptRun run = RunCode(w);
    EXPECT_EQ(run.lines, (std::vector<std::string>{"base", "own", "true", "undefined"}));
}

TEST(ScriptObjects, AddPropertyAndWatchSeeEveryWrite) {
    ActionWriter getter;
    // The getter returns a constant and ignores what was set, so the 42 read back can only have
    // come from calling it.
    getter.Push({42.0}).Op(op::kReturn);
    ActionWriter setter;
    // Tracing is the setter's only effect: the line "set 7" shows that the assignment called it
    // with the assigned value.
    setter.Push({std::string("set ")}).Push({std::string("v")}).Op(op::kGetVariable).Op(op::kAdd2).Op(op::kTrace);
    ActionWriter watcher;  // function(name, old, new) { return new * 2; }
    // n is the third parameter, the value being written. What the watcher returns is stored in its
    // place.
    watcher.Push({std::string("n")}).Op(op::kGetVariable).Push({2.0}).Op(op::kMultiply).Op(op::kReturn);

    ActionWriter w;
    NewObjectInto(w, "o");
    // o.addProperty("answer", getter, setter): arguments are pushed last first.
    w.DefineFunction("", {"v"}, setter).DefineFunction("", {}, getter);
    // Setter and getter already lie on the stack, so adding the name makes the three arguments
    // counted by 3.0. The object follows the count, and the method name goes on top.
    w.Push({std::string("answer"), 3.0, std::string("o")}).Op(op::kGetVariable);
    w.Push({std::string("addProperty")}).Op(op::kCallMethod).Op(op::kTrace);
    w.Push({std::string("o")}).Op(op::kGetVariable).Push({std::string("answer")}).Op(op::kGetMember).Op(op::kTrace);
    w.Push({std::string("o")}).Op(op::kGetVariable).Push({std::string("answer"), 7.0}).Op(op::kSetMember);
    // o.watch("x", watcher); o.x = 5; trace(o.x)
    w.DefineFunction("", {"p", "o", "n"}, watcher);
    // The watcher function pushed just before is the second argument and "x" the first, hence the
    // count of 2.
    w.Push({std::string("x"), 2.0, std::string("o")}).Op(op::kGetVariable);
    w.Push({std::string("watch")}).Op(op::kCallMethod).Op(op::kPop);
    // The watcher receives 5 and returns 10, so the read that follows traces 10 and not 5.
    w.Push({std::string("o")}).Op(op::kGetVariable).Push({std::string("x"), 5.0}).Op(op::kSetMember);
    w.Push({std::string("o")}).Op(op::kGetVariable).Push({std::string("x")}).Op(op::kGetMember).Op(op::kTrace);
    const ScriptRun run = RunCode(w);
    EXPECT_EQ(run.lines, (std::vector<std::string>{"true", "42", "set 7", "10"}));
}

TEST(ScriptObjects, EnumerationGivesVisibleNamesInOrder) {
    ActionWriter w;
    // The last 3.0 is the number of name and value pairs, not a value. "o" waits below them all
    // for kSetVariable.
    w.Push({std::string("o"), std::string("a"), 1.0, std::string("b"), 2.0, std::string("c"), 3.0, 3.0})
        .Op(op::kInitObject).Op(op::kSetVariable);
    // ASSetPropFlags(o, "b", 1): b no longer enumerates.
    w.Push({1.0, std::string("b"), std::string("o")}).Op(op::kGetVariable);
    // The three arguments were pushed last first, so the count and the function name go above
    // them. The result is dropped to leave the stack empty for the enumeration.
    w.Push({3.0, std::string("ASSetPropFlags")}).Op(op::kCallFunction).Op(op::kPop);
    // Pushes the visible names above a null that marks their end. They are taken from the top, so
    // "a" must lie above "c" to be traced first.
    w.Push({std::string("o")}).Op(op::kGetVariable).Op(op::kEnumerate2);
    // The comparison consumes its operands, so the name is duplicated first and the original is
    // left for kTrace.
    w.Label("next").Op(op::kPushDuplicate).Push({ActionWriter::Null{}}).Op(op::kEquals2).If("done");
    w.Op(op::kTrace).Jump("next");
    // The jump here leaves the null end mark on the stack, and this removes it.
    w.Label("done").Op(op::kPop);
    const ScriptRun run = RunCode(w);
    EXPECT_EQ(run.lines, (std::vector<std::string>{"a", "c"}));
}

TEST(ScriptObjects, ClosuresKeepTheirScopeAndRegistersTheirArguments) {
    // function make(n) { return function() { return n; }; }  trace(make(3)());
    ActionWriter inner;
    // n is neither a parameter nor a local of this function, so it can only be found in the scope
    // of the make call that created it.
    inner.Push({std::string("n")}).Op(op::kGetVariable).Op(op::kReturn);
    ActionWriter make;
    // A function defined without a name is left on the stack as a value, which is what kReturn
    // hands back.
    make.DefineFunction("", {}, inner).Op(op::kReturn);
    // function2 twice(r1) { return r1 * 2 } with its argument in register 1
    ActionWriter twice;
    twice.Push({R{1}, 2.0}).Op(op::kMultiply).Op(op::kReturn);
    ActionWriter w;
    w.DefineFunction("make", {"n"}, make);
    // The argument is bound to register 1, which the body reads directly without looking up x.
    w.DefineFunction2("twice", 2, 0, {{1, "x"}}, twice);
    w.Push({3.0, 1.0, std::string("make")}).Op(op::kCallFunction);
    // The closure is already on the stack when its argument count of 0 is pushed, so 0x4d swaps
    // the two into the order kCallMethod expects. An undefined method name calls the function
    // itself. By then make has returned, yet n still gives 3.
    w.Push({0.0}).Op(0x4d).Push({ActionWriter::Undefined{}}).Op(op::kCallMethod).Op(op::kTrace);
    w.Push({21.0, 1.0, std::string("twice")}).Op(op::kCallFunction).Op(op::kTrace);
    const ScriptRun run = RunCode(w);
    EXPECT_EQ(run.lines, (std::vector<std::string>{"3", "42"}));
}

TEST(ScriptObjects, ThrownValuesReachTheirCatchOrAreReported) {
    ActionWriter body;
    body.Push({std::string("boom")}).Op(op::kThrow);
    ActionWriter handler;
    handler.Push({std::string("caught ")}).Push({std::string("e")}).Op(op::kGetVariable).Op(op::kAdd2).Op(op::kTrace);
    ActionWriter w;
    w.TryCatch(body, "e", handler);
    w.Push({std::string("after")}).Op(op::kTrace);
    // No try block surrounds this throw, so it ends the script before the next trace and is
    // reported as a warning line among the traces.
    w.Push({std::string("loose")}).Op(op::kThrow);
    w.Push({std::string("not reached")}).Op(op::kTrace);
    const ScriptRun run = RunCode(w);
    EXPECT_EQ(run.lines, (std::vector<std::string>{"caught boom", "after",
                                                   "Warning: Uncaught exception, loose"}));
}


constexpr uint8_t kDeleteMember = 0x3a;  // Delete: object, name

// trace(r1.name) and friends, for the tables below.
ActionWriter& TraceMember(ActionWriter& w, const std::string& name) {
    // The object must already be in register 1.
    return w.Push({R{1}, name}).Op(op::kGetMember).Op(op::kTrace);
}

// Builds the stack kCallMethod expects: arguments last first, their count, the object from
// register 1, then the method name. For toString with {2.0} that is 2, 1, object, "toString". The
// result stays on the stack, so callers must trace or pop it.
ActionWriter& CallOnR1(ActionWriter& w, const std::string& method, std::vector<V> args) {
    std::vector<V> pushed(args.rbegin(), args.rend());
    pushed.push_back(static_cast<double>(args.size()));
    pushed.push_back(R{1});
    pushed.push_back(method);
    return w.Push(pushed).Op(op::kCallMethod);
}

TEST(ScriptObjects, WrapperObjectsOwnWhatTheyHold) {
    // A String object owns its length (hidden, undeletable, writable); every object with a
    // prototype owns __proto__; the empty name is no property.
    ActionWriter w;
    // StoreRegister copies the top of the stack without removing it, so the pop is needed to leave
    // the stack empty.
    w.Push({std::string("abc"), 1.0, std::string("String")}).Op(op::kNewObject).StoreRegister(1).Op(op::kPop);
    CallOnR1(w, "hasOwnProperty", {std::string("length")}).Op(op::kTrace);
    CallOnR1(w, "isPropertyEnumerable", {std::string("length")}).Op(op::kTrace);
    // Storing a text shows that length is an ordinary writable value here: it reads back as "x",
    // not 3.
    w.Push({R{1}, std::string("length"), std::string("x")}).Op(op::kSetMember);
    TraceMember(w, "length");
    w.Push({R{1}, std::string("length")}).Op(kDeleteMember).Op(op::kTrace);
    CallOnR1(w, "hasOwnProperty", {std::string("__proto__")}).Op(op::kTrace);
    CallOnR1(w, "hasOwnProperty", {std::string("")}).Op(op::kTrace);
    EXPECT_EQ(RunCode(w).lines,
              (std::vector<std::string>{"true", "false", "x", "false", "true", "false"}));
}

TEST(ScriptObjects, PrimitivesBecomeObjectsThroughTheGlobalConstructor) {
    // _global.Number = function (v) { this.v = v; trace("made " + v); }
    ActionWriter ctor;
    // Only the second "v" is turned into its value, which leaves this, "v" and the value for
    // kSetMember.
    ctor.Push({std::string("this")}).Op(op::kGetVariable).Push({std::string("v"), std::string("v")})
        .Op(op::kGetVariable).Op(op::kSetMember);
    ctor.Push({std::string("made "), std::string("v")}).Op(op::kGetVariable).Op(op::kAdd2).Op(op::kTrace);
    ActionWriter method;  // Number.prototype.kind = function () { return typeof this; }
    // Gives "object", not "number", because the method runs on the wrapper made from the
    // primitive.
    method.Push({std::string("this")}).Op(op::kGetVariable).Op(op::kTypeOf).Op(op::kReturn);
    ActionWriter w;
    w.Push({std::string("_global")}).Op(op::kGetVariable).Push({std::string("Number")});
    w.DefineFunction("", {"v"}, ctor).Op(op::kSetMember);
    // Number now resolves to the replacement function, so kind goes on the prototype that later
    // wrappers inherit from.
    w.Push({std::string("Number")}).Op(op::kGetVariable).Push({std::string("prototype")}).Op(op::kGetMember);
    w.Push({std::string("kind")}).DefineFunction("", {}, method).Op(op::kSetMember);
    // trace((5).v); trace((6).kind());
    w.Push({5.0, std::string("v")}).Op(op::kGetMember).Op(op::kTrace);
    // The wrapper is constructed before the method is called on it, so "made 6" is traced ahead of
    // "object".
    w.Push({0.0, 6.0, std::string("kind")}).Op(op::kCallMethod).Op(op::kTrace);
    // A name that holds no function makes no object: the property reads as undefined.
    w.Push({std::string("_global")}).Op(op::kGetVariable);
    w.Push({std::string("Number"), std::string("x")}).Op(op::kSetMember);
    w.Push({7.0, std::string("v")}).Op(op::kGetMember).Op(op::kTrace);
    EXPECT_EQ(RunCode(w).lines, (std::vector<std::string>{"made 5", "5", "made 6", "object",
                                                           "undefined"}));
}

TEST(ScriptObjects, AClassExtendingNumberIsANumber) {
    // function MyNumber(v) { super(v); }  MyNumber extends Number;  m = new MyNumber(7)
    ActionWriter body;
    // An undefined method name on super calls the parent constructor, here with v as its single
    // argument.
    body.Push({std::string("v")}).Op(op::kGetVariable).Push({1.0, std::string("super")})
        .Op(op::kGetVariable).Push({ActionWriter::Undefined{}}).Op(op::kCallMethod).Op(op::kPop);
    ActionWriter w;
    w.DefineFunction("MyNumber", {"v"}, body);
    w.Push({std::string("MyNumber")}).Op(op::kGetVariable).Push({std::string("Number")})
        .Op(op::kGetVariable).Op(op::kExtends);
    w.Push({7.0, 1.0, std::string("MyNumber")}).Op(op::kNewObject).StoreRegister(1).Op(op::kPop);
    w.Push({R{1}, 1.0}).Op(op::kAdd2).Op(op::kTrace);
    // The argument is the radix: 7 in base 2 is "111". It shows that the value passed through
    // super is held as a number.
    CallOnR1(w, "toString", {2.0}).Op(op::kTrace);
    w.Push({R{1}, std::string("Number")}).Op(op::kGetVariable).Op(op::kInstanceOf).Op(op::kTrace);
    EXPECT_EQ(RunCode(w).lines, (std::vector<std::string>{"8", "111", "true"}));
}

TEST(ScriptObjects, ScriptLimitsBoundTheDepthOfCalls) {
    // function f() { trace("in"); f(); }  f();  under a limit of 5 levels, the frame one.
    ActionWriter body;
    body.Push({std::string("in")}).Op(op::kTrace);
    body.Push({0.0, std::string("f")}).Op(op::kCallFunction).Op(op::kPop);
    ActionWriter w;
    w.DefineFunction("f", {}, body);
    w.Push({0.0, std::string("f")}).Op(op::kCallFunction).Op(op::kPop);
    w.Push({std::string("after")}).Op(op::kTrace);
    movie::SwfWriter movie;
    // Two 16-bit little-endian values, the depth first: 5 levels. The frame's own script takes
    // one, leaving four nested calls of f, so "in" is traced four times and "after" never.
    const uint8_t limits[] = {5, 0, 10, 0};
    movie.Tag(movie::tag::kScriptLimits, limits);
    movie.DoAction(w.Finish()).ShowFrame();
    // Past the limit the frame's scripts stop.
    EXPECT_EQ(Play(movie).lines, (std::vector<std::string>(4, "in")));
}

}  // namespace
