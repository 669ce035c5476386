// Array and String methods, through a small helper that calls a method and traces the result.

#include <gtest/gtest.h>

#include "tests/movie/script_test_movie.h"

namespace {

using namespace script_test;

// trace(a.method(args...).toString()) with `a` made by `make`.
ActionWriter CallAndTrace(const std::string& target, const std::string& method,
                          std::vector<V> args) {
    ActionWriter w;
    std::vector<V> reversed(args.rbegin(), args.rend());
    reversed.push_back(static_cast<double>(args.size()));
    reversed.push_back(target);
    w.Push(reversed).Op(op::kGetVariable).Push({method}).Op(op::kCallMethod).Op(op::kTrace);
    return w;
}

ActionWriter Array(const std::string& name, std::vector<V> items) {
    ActionWriter w;
    std::vector<V> pushed{name};
    for (auto it = items.rbegin(); it != items.rend(); ++it) pushed.push_back(*it);
    pushed.push_back(static_cast<double>(items.size()));
    w.Push(pushed).Op(op::kInitArray).Op(op::kSetVariable);
    return w;
}

struct Case {
    const char* what;
    std::vector<V> items;
    std::string method;
    std::vector<V> args;
    const char* expected;
};

TEST(ScriptArrays, MethodsAndSortFlags) {
    const std::vector<V> mixed = {10.0, 9.0, std::string("b"), std::string("B"), 100.0};
    const Case cases[] = {
        {"sort compares as text", mixed, "sort", {}, "10,100,9,B,b"},
        {"numeric sort", {10.0, 9.0, 100.0}, "sort", {16.0}, "9,10,100"},
        {"descending, case-insensitive", {std::string("a"), std::string("C"), std::string("b")},
         "sort", {3.0}, "C,b,a"},
        {"indexed sort leaves the array and gives positions", {3.0, 1.0, 2.0}, "sort", {24.0},
         "1,2,0"},
        {"unique sort refuses duplicates", {1.0, 1.0}, "sort", {4.0}, "0"},
        {"join with a separator", {1.0, 2.0, 3.0}, "join", {std::string("-")}, "1-2-3"},
        {"slice with a negative end", {1.0, 2.0, 3.0, 4.0}, "slice", {1.0, -1.0}, "2,3"},
        {"splice gives what it removed", {1.0, 2.0, 3.0, 4.0}, "splice", {1.0, 2.0}, "2,3"},
        {"concat flattens arrays one level", {1.0}, "concat", {2.0}, "1,2"},
        {"push gives the new length", {1.0}, "push", {2.0, 3.0}, "3"},
        {"reverse", {1.0, 2.0, 3.0}, "reverse", {}, "3,2,1"},
    };
    for (const auto& c : cases) {
        ActionWriter w = Array("a", c.items);
        w.Raw(CallAndTrace("a", c.method, c.args).Finish(false));
        const ScriptRun run = RunCode(w);
        ASSERT_EQ(run.lines.size(), 1u) << c.what;
        EXPECT_EQ(run.lines[0], c.expected) << c.what;
    }
}

TEST(ScriptArrays, SortOnOrdersByFieldsWithTheirFlags) {
    // [{n:"b", v:2}, {n:"a", v:10}, {n:"c", v:1}].sortOn("v", NUMERIC) then the names.
    ActionWriter w;
    const std::pair<const char*, double> rows[] = {{"c", 1}, {"a", 10}, {"b", 2}};
    for (const auto& [name, value] : rows)
        w.Push({std::string("n"), std::string(name), std::string("v"), value, 2.0}).Op(op::kInitObject);
    w.Push({3.0}).Op(op::kInitArray).StoreRegister(1).Op(op::kPop);
    w.Push({16.0, std::string("v"), 2.0, ActionWriter::Register{1}, std::string("sortOn")})
        .Op(op::kCallMethod).Op(op::kPop);
    for (double i : {0.0, 1.0, 2.0})
        w.Push({ActionWriter::Register{1}, i}).Op(op::kGetMember).Push({std::string("n")}).Op(op::kGetMember).Op(op::kTrace);
    EXPECT_EQ(RunCode(w).lines, (std::vector<std::string>{"c", "b", "a"}));
}

TEST(ScriptArrays, LengthFollowsIndexesAndTruncates) {
    ActionWriter w = Array("a", {1.0, 2.0});
    w.Push({std::string("a")}).Op(op::kGetVariable).Push({std::string("9"), 0.0}).Op(op::kSetMember);
    w.Push({std::string("a")}).Op(op::kGetVariable).Push({std::string("length")}).Op(op::kGetMember).Op(op::kTrace);
    w.Push({std::string("a")}).Op(op::kGetVariable).Push({std::string("length"), 1.0}).Op(op::kSetMember);
    w.Push({std::string("a")}).Op(op::kGetVariable).Op(op::kTrace);
    // A huge length costs nothing until something fills it.
    w.Push({std::string("big"), 1e9, 1.0, std::string("Array")}).Op(op::kNewObject).Op(op::kSetVariable);
    w.Push({std::string("big")}).Op(op::kGetVariable).Push({std::string("length")}).Op(op::kGetMember).Op(op::kTrace);
    EXPECT_EQ(RunCode(w).lines, (std::vector<std::string>{"10", "1", "1000000000"}));
}

TEST(ScriptStrings, MethodsCountUtf16Units) {
    struct S {
        std::string method;
        std::vector<V> args;
        const char* expected;
    };
    const S cases[] = {
        {"charAt", {1.0}, "é"},
        {"charCodeAt", {0.0}, "104"},
        {"indexOf", {std::string("l")}, "2"},
        {"lastIndexOf", {std::string("l")}, "3"},
        {"substr", {-3.0, 2.0}, "ll"},
        {"substring", {3.0, 1.0}, "él"},
        {"slice", {-2.0}, "lo"},
        {"split", {std::string("l")}, "hé,,o"},
        {"toUpperCase", {}, "HÉLLO"},
    };
    for (const auto& c : cases) {
        ActionWriter w;
        w.Push({std::string("s"), std::string("héllo")}).Op(op::kSetVariable);
        w.Raw(CallAndTrace("s", c.method, c.args).Finish(false));
        const ScriptRun run = RunCode(w);
        ASSERT_EQ(run.lines.size(), 1u) << c.method;
        EXPECT_EQ(run.lines[0], c.expected) << c.method;
    }
    ActionWriter w;
    w.Push({std::string("e"), std::string("\xf0\x9f\x98\x8b")}).Op(op::kSetVariable);
    w.Push({std::string("e")}).Op(op::kGetVariable).Push({std::string("length")}).Op(op::kGetMember).Op(op::kTrace);
    EXPECT_EQ(RunCode(w).lines, std::vector<std::string>{"2"});
}

// The SWF 4 string actions count UTF-16 units and wrap their numbers to 32 bits, so an index
// at the bottom of that range must not overflow when it is made to count from 0.
TEST(ScriptStrings, StringActionsCountUnitsAndWrapTheirNumbers) {
    const std::string emoji = "\xf0\x9f\x98\x8b";
    struct S {
        std::string text;
        double index, count;
        std::string expected;
    };
    const S cases[] = {
        {emoji + "ab", 1, 2, emoji},
        {emoji + "ab", 3, 1, "a"},
        {"abc", -2147483648.0, 2, "ab"},
        {"abc", 4294967298.0, 1, "b"},
        {"abc", 2, -1, "bc"},
        {"abc", 9, 1, ""},
    };
    for (const auto& c : cases) {
        ActionWriter w;
        w.Push({c.text, c.index, c.count}).Op(op::kStringExtract).Op(op::kTrace);
        EXPECT_EQ(RunCode(w, 6).lines, std::vector<std::string>{c.expected})
            << c.text << " from " << c.index;
    }
    // A character outside the 16-bit plane reads as its lone first unit, and a lone surrogate
    // made from a code comes out as the replacement character.
    ActionWriter w;
    w.Push({emoji}).Op(op::kCharToAscii).Op(op::kTrace);
    w.Push({static_cast<double>(0xd801)}).Op(op::kAsciiToChar).Op(op::kTrace);
    EXPECT_EQ(RunCode(w, 6).lines, (std::vector<std::string>{"65533", "\xef\xbf\xbd"}));
}

}  // namespace

namespace {

using R = ActionWriter::Register;

// trace of the names `for (k in r1)` gives, joined by commas (registers 0 and 2 are used).
void TraceKeys(ActionWriter& w) {
    static int loops = 0;
    const std::string top = "keys" + std::to_string(loops), done = "done" + std::to_string(loops);
    ++loops;
    w.Push({std::string("")}).StoreRegister(2).Op(op::kPop);
    w.Push({R{1}}).Op(op::kEnumerate2);
    w.Label(top).StoreRegister(0).Push({ActionWriter::Null{}}).Op(op::kStrictEquals).If(done);
    w.Push({R{2}, R{0}, std::string(",")}).Op(op::kAdd2).Op(op::kAdd2).StoreRegister(2).Op(op::kPop);
    w.Jump(top).Label(done);
    w.Push({R{2}}).Op(op::kTrace);
}

// r1 = [1, 2, 3]; ASSetPropFlags(r1, element, flags, 0)
ActionWriter ThreeElements(int element, double flags) {
    ActionWriter w;
    w.Push({3.0, 2.0, 1.0, 3.0}).Op(op::kInitArray).StoreRegister(1).Op(op::kPop);
    if (element >= 0)
        w.Push({0.0, flags, std::to_string(element), R{1}, 4.0, std::string("ASSetPropFlags")})
            .Op(op::kCallFunction)
            .Op(op::kPop);
    return w;
}

TEST(ScriptArrays, MovingMethodsWriteTheirElementsAfresh) {
    // Enumeration gives the names last written first. A method that moves elements deletes
    // them and writes them again in the order it moves them, so hidden and read-only elements
    // come back ordinary; only an element that cannot be deleted stays, in its place.
    struct Case {
        const char* what;
        int element;
        double flags;
        std::string method;
        std::vector<V> args;
        const char* keys;
        const char* after;
    };
    const Case cases[] = {
        {"unshift moves the last element first", -1, 0, "unshift", {0.0}, "0,1,2,3,", "0,1,2,3"},
        {"a hidden element shows again", 0, 1, "unshift", {0.0}, "0,1,2,3,", "0,1,2,3"},
        {"an undeletable element keeps its place", 0, 2, "unshift", {0.0}, "1,2,3,0,", "0,1,2,3"},
        {"undeletable and read-only keeps its value", 0, 6, "unshift", {9.0}, "1,2,3,0,",
         "1,1,2,3"},
        {"a read-only element alone is written again", 0, 4, "unshift", {9.0}, "0,1,2,3,",
         "9,1,2,3"},
        {"shift writes from the front", -1, 0, "shift", {}, "1,0,", "2,3"},
        {"splice writes from its start on only", -1, 0, "splice", {1.0, 1.0}, "1,0,", "1,3"},
        {"splice inserting", -1, 0, "splice", {1.0, 0.0, 7.0}, "3,2,1,0,", "1,7,2,3"},
        {"reverse", -1, 0, "reverse", {}, "2,1,0,", "3,2,1"},
    };
    for (const auto& c : cases) {
        ActionWriter w = ThreeElements(c.element, c.flags);
        std::vector<V> call(c.args.rbegin(), c.args.rend());
        call.push_back(static_cast<double>(c.args.size()));
        call.push_back(R{1});
        call.push_back(c.method);
        w.Push(call).Op(op::kCallMethod).Op(op::kPop);
        TraceKeys(w);
        w.Push({R{1}}).Op(op::kTrace);
        const ScriptRun run = RunCode(w);
        EXPECT_EQ(run.lines, (std::vector<std::string>{c.keys, c.after})) << c.what;
    }
}

TEST(ScriptArrays, UnshiftFillsHolesWithElements) {
    // a = []; a[2] = "x"; a.unshift("y"): every index up to the old length is written.
    ActionWriter w;
    w.Push({0.0}).Op(op::kInitArray).StoreRegister(1).Op(op::kPop);
    w.Push({R{1}, std::string("2"), std::string("x")}).Op(op::kSetMember);
    w.Push({std::string("y"), 1.0, R{1}, std::string("unshift")}).Op(op::kCallMethod).Op(op::kTrace);
    TraceKeys(w);
    EXPECT_EQ(RunCode(w).lines, (std::vector<std::string>{"4", "0,1,2,3,"}));
}

TEST(ScriptGlobals, ParseIntReadsPrefixesAsThePlayerDoes) {
    struct Case {
        std::vector<V> args;
        const char* expected;
    };
    const Case cases[] = {
        {{}, "undefined"},
        {{std::string("100"), ActionWriter::Undefined{}}, "NaN"},  // a radix given must be 2..36
        {{std::string("100"), 1.0}, "NaN"},
        {{std::string("z"), 36.0}, "35"},
        {{std::string("0x1f")}, "31"},
        {{std::string("0x1f"), 36.0}, "51"},          // the prefix is passed over in any radix
        {{std::string("0x-10")}, "-16"},              // a sign may follow the prefix
        {{std::string("-0x10")}, "NaN"},              // a sign before it loses the sign and the 0
        {{std::string("-0x10"), 36.0}, "42804"},      // and reads "x10"
        {{std::string(" 0x10")}, "0"},                // not at the start: decimal 0
        {{std::string("017")}, "15"},                 // octal: all octal digits
        {{std::string("-017")}, "-15"},
        {{std::string("017 ")}, "17"},                // anything else makes it decimal
        {{std::string(" 017")}, "17"},
        {{std::string("019")}, "19"},
        {{std::string("  -12abc")}, "-12"},
        {{std::string("++1")}, "NaN"},
    };
    for (const auto& c : cases) {
        std::vector<V> pushed(c.args.rbegin(), c.args.rend());
        pushed.push_back(static_cast<double>(c.args.size()));
        pushed.push_back(std::string("parseInt"));
        ActionWriter w;
        w.Push(pushed).Op(op::kCallFunction).Op(op::kTrace);
        const ScriptRun run = RunCode(w);
        ASSERT_EQ(run.lines.size(), 1u);
        EXPECT_EQ(run.lines[0], c.expected) << c.args.size();
    }
}

}  // namespace
