// Hostile input to the text and data built-ins: markup nested without end and bitmaps past the
// sizes the player allows are bounded, and the movie goes on.

#include <gtest/gtest.h>

#include "tests/movie/script_test_movie.h"

namespace {

using namespace script_test;

// trace(<name>.<member>)
void TraceMember(ActionWriter& w, const std::string& name, const std::string& member) {
    w.Push({name}).Op(op::kGetVariable).Push({member}).Op(op::kGetMember).Op(op::kTrace);
}

TEST(ScriptTextXml, MarkupNestedWithoutEndIsReadToABoundAndWrittenBack) {
    std::string deep;
    for (int i = 0; i < 10000; ++i) deep += "<a>";  // a push holds under 64 KiB
    ActionWriter w;
    w.Push({std::string("x"), deep, 1.0, std::string("XML")}).Op(op::kNewObject).Op(op::kSetVariable);
    TraceMember(w, "x", "status");  // an element never closed
    // x.toString().length
    w.Push({0.0, std::string("x")}).Op(op::kGetVariable).Push({std::string("toString")})
        .Op(op::kCallMethod).Push({std::string("length")}).Op(op::kGetMember).Op(op::kTrace);
    // The same text as a text field's HTML.
    w.Push({100.0, 100.0, 0.0, 0.0, 1.0, std::string("t"), 6.0, std::string("_root")})
        .Op(op::kGetVariable).Push({std::string("createTextField")}).Op(op::kCallMethod).Op(op::kPop);
    w.Push({std::string("t"), std::string("_root")}).Op(op::kGetVariable)
        .Push({std::string("t")}).Op(op::kGetMember).Op(op::kSetVariable);
    w.Push({std::string("t")}).Op(op::kGetVariable).Push({std::string("html"), true}).Op(op::kSetMember);
    w.Push({std::string("t")}).Op(op::kGetVariable).Push({std::string("htmlText"), deep + "x"})
        .Op(op::kSetMember);
    TraceMember(w, "t", "text");
    w.Push({std::string("after")}).Op(op::kTrace);
    const ScriptRun run = RunCode(w);
    ASSERT_EQ(run.lines.size(), 4u);
    EXPECT_EQ(run.lines[0], "-9");
    // Every element is written back: 255 nested, the rest as empty children of the innermost.
    EXPECT_EQ(run.lines[1], std::to_string(255 * 7 + (10000 - 255) * 5));
    EXPECT_EQ(run.lines[2], "x");
    EXPECT_EQ(run.lines[3], "after");
}

TEST(ScriptTextXml, BitmapsPastTheAllowedSizeOrTheBudgetAreNotMade) {
    ActionWriter w;
    // new flash.display.BitmapData(w, h) into `name`
    auto make = [&](const std::string& name, double width, double height) {
        w.Push({name, height, width, 2.0, std::string("flash")}).Op(op::kGetVariable)
            .Push({std::string("display")}).Op(op::kGetMember).Push({std::string("BitmapData")})
            .Op(op::kNewMethod).Op(op::kSetVariable);
    };
    // Names appended rather than `"r" + std::to_string(i)`, which GCC 12 at -O3 takes for an
    // overlapping copy and stops the optimised build with a false -Wrestrict.
    const auto numbered = [](const char* prefix, size_t i) {
        std::string name = prefix;
        name += std::to_string(i);
        return name;
    };
    const std::vector<std::pair<double, double>> refused = {
        {2881, 1}, {1, 2881}, {0, 10}, {-5, 10}, {1e10, 1}};
    for (size_t i = 0; i < refused.size(); ++i) {
        make(numbered("r", i), refused[i].first, refused[i].second);
        w.Push({numbered("r", i)}).Op(op::kGetVariable).Op(op::kTrace);
    }
    // Nine of the largest: eight fit the movie's pixel budget.
    for (size_t i = 0; i < 9; ++i) {
        make(numbered("b", i), 2880, 2880);
        TraceMember(w, numbered("b", i), "width");
    }
    const ScriptRun run = RunCode(w);
    std::vector<std::string> expected(refused.size(), "undefined");
    for (int i = 0; i < 8; ++i) expected.push_back("2880");
    expected.push_back("undefined");
    EXPECT_EQ(run.lines, expected);
}

}  // namespace
