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
