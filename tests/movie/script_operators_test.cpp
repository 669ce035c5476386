// Operators and conversions, which change with the version of the movie.

#include <gtest/gtest.h>

#include "tests/movie/script_test_movie.h"

namespace {

using namespace script_test;
using U = ActionWriter::Undefined;
using N = ActionWriter::Null;

// One row of the operator table: a is the left operand and b the right, code the operator between
// them, version that of the movie, and expected the text the result is traced as.
struct Case {
    const char* what;
    V a, b;
    uint8_t code;
    uint8_t version;
    const char* expected;
};

TEST(ScriptOperators, BinaryOperatorsFollowTheMovieVersion) {
    // Some rows by their numbers: 4294967297 is 2^32 + 1, which wraps to 1 as a 32-bit integer and
    // shifts left to 2. Shifting -1 right by 0 gives the bits of 4294967295, which read as signed
    // are -1 again. Rows that differ only in version stand in pairs around the version where the
    // rule changes.
    const Case cases[] = {
        {"undefined counts as 0 before version 7", U{}, 1.0, op::kAdd2, 6, "1"},
        {"undefined is NaN from version 7", U{}, 1.0, op::kAdd2, 7, "NaN"},
        {"undefined joins a text as nothing before 7", std::string("a"), U{}, op::kAdd2, 6, "a"},
        {"undefined joins as its name from 7", std::string("a"), U{}, op::kAdd2, 7, "aundefined"},
        {"a number text adds as text", std::string("1"), 2.0, op::kAdd2, 10, "12"},
        {"SWF 4 Add is numeric", std::string("1"), 2.0, op::kAdd, 4, "3"},
        {"SWF 4 arithmetic reads NaN as 0", std::string("x"), 2.0, op::kAdd, 4, "2"},
        {"hexadecimal texts are numbers from 6", std::string("0x10"), 1.0, op::kSubtract, 6, "15"},
        {"hexadecimal texts are not numbers in 5", std::string("0x10"), 1.0, op::kSubtract, 5,
         "NaN"},
        {"loose equality converts texts", std::string("10"), 10.0, op::kEquals2, 10, "true"},
        {"null equals undefined", N{}, U{}, op::kEquals2, 10, "true"},
        {"strict equality does not convert", std::string("10"), 10.0, op::kStrictEquals, 10,
         "false"},
        {"comparing with NaN is undefined", 1.0, std::string("x"), op::kLess2, 10, "undefined"},
        {"texts compare by character", std::string("b"), std::string("a"), op::kGreater, 10,
         "true"},
        {"version 4 prints booleans as numbers", 1.0, 2.0, op::kLess, 4, "1"},
        {"shifts take 32-bit integers", 4294967297.0, 1.0, op::kBitLShift, 10, "2"},
        {"unsigned shift is signed again before 9", -1.0, 0.0, op::kBitURShift, 8, "-1"},
        {"unsigned shift stays unsigned from 9", -1.0, 0.0, op::kBitURShift, 9, "4294967295"},
        {"modulo keeps the sign of the dividend", -7.0, 3.0, op::kModulo, 10, "-1"},
        {"division by zero is infinite", 1.0, 0.0, op::kDivide, 10, "Infinity"},
    };
    // Each row plays in a movie of its own, so no state carries over and the version can differ
    // from row to row.
    for (const auto& c : cases) {
        const ScriptRun run = RunCode(TraceBinary(c.a, c.b, c.code), c.version);
        // A wrong number of lines ends the test here, because the next line reads the first one
        // and would run past an empty list.
        ASSERT_EQ(run.lines.size(), 1u) << c.what;
        EXPECT_EQ(run.lines[0], c.expected) << c.what;
    }
}

TEST(ScriptOperators, NumbersPrintAsThePlayerPrintsThem) {
    // The sum 0.1 + 0.2 is slightly above 0.3 as a double, and rounding to 15 significant digits
    // hides that; a third shows the same 15 digits. The other rows mark where the exponent form
    // begins: 1e15 uses it but a 15-digit integer does not, 0.00001 does but 0.0001 does not.
    // Negative zero loses its sign.
    const std::pair<double, const char*> cases[] = {
        {0.1 + 0.2, "0.3"},           {1e15, "1e+15"},   {123456789012345.0, "123456789012345"},
        {0.0001, "0.0001"},           {0.00001, "1e-5"}, {-0.0, "0"},
        {1.0 / 3, "0.333333333333333"},
    };
    for (const auto& [value, text] : cases) {
        ActionWriter w;
        // The value is pushed as a number, so turning it into text is left to kTrace.
        w.Push({value}).Op(op::kTrace);
        const ScriptRun run = RunCode(w);
        ASSERT_EQ(run.lines.size(), 1u);
        EXPECT_EQ(run.lines[0], text) << value;
    }
}

TEST(ScriptOperators, TypeofNamesEveryKind) {
    ActionWriter w;
    for (const V& v : {V{1.0}, V{std::string("s")}, V{true}, V{N{}}, V{U{}}}) w.Push({v}).Op(op::kTypeOf).Op(op::kTrace);
    // An object and a movie clip can't be pushed as literals, so one is constructed and the other
    // is read from _root.
    w.Push({0.0, std::string("Object")}).Op(op::kNewObject).Op(op::kTypeOf).Op(op::kTrace);
    w.Push({std::string("_root")}).Op(op::kGetVariable).Op(op::kTypeOf).Op(op::kTrace);
    const ScriptRun run = RunCode(w);
    EXPECT_EQ(run.lines, (std::vector<std::string>{"number", "string", "boolean", "null",
                                                   "undefined", "object", "movieclip"}));
}

TEST(ScriptOperators, NamesIgnoreCaseBeforeVersion7) {
    ActionWriter w;
    // The variable is stored with a capital and read without one, so the read finds it only where
    // case is ignored.
    w.Push({std::string("Name"), 5.0}).Op(op::kSetVariable);
    w.Push({std::string("name")}).Op(op::kGetVariable).Op(op::kTrace);
    // The same actions are played under both versions, so the version alone accounts for the
    // different results.
    EXPECT_EQ(RunCode(w, 6).lines, std::vector<std::string>{"5"});
    EXPECT_EQ(RunCode(w, 7).lines, std::vector<std::string>{"undefined"});
}

}  // namespace
