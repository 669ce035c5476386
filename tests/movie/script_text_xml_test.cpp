// Hostile input to the text and data built-ins: markup nested without end and bitmaps past the
// sizes the player allows are bounded, and the movie goes on. XML documents worked on by script.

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

// Small XML documents worked on by script: each case's code and what it traces.
class XmlScript {
  public:
    // var = new XML(text)
    XmlScript& Make(const std::string& var, const std::string& text) {
        w_.Push({var, text, 1.0, std::string("XML")}).Op(op::kNewObject).Op(op::kSetVariable);
        return *this;
    }
    // trace(path), the path read with dots
    XmlScript& Trace(const std::string& path) {
        w_.Push({path}).Op(op::kGetVariable).Op(op::kTrace);
        return *this;
    }
    // object.member = value
    XmlScript& Set(const std::string& object, const std::string& member, const V& value) {
        w_.Push({object}).Op(op::kGetVariable).Push({member, value}).Op(op::kSetMember);
        return *this;
    }
    // var = path
    XmlScript& Name(const std::string& var, const std::string& path) {
        w_.Push({var, path}).Op(op::kGetVariable).Op(op::kSetVariable);
        return *this;
    }
    // object.method(args...), its result dropped; an argument "@name" is the variable `name`
    XmlScript& Call(const std::string& object, const std::string& method,
                    const std::vector<V>& args) {
        for (auto it = args.rbegin(); it != args.rend(); ++it) {
            const auto* name = std::get_if<std::string>(&*it);
            if (name && name->starts_with("@"))
                w_.Push({name->substr(1)}).Op(op::kGetVariable);
            else
                w_.Push({*it});
        }
        w_.Push({static_cast<double>(args.size()), object}).Op(op::kGetVariable);
        w_.Push({method}).Op(op::kCallMethod).Op(op::kPop);
        return *this;
    }
    const ActionWriter& Code() const { return w_; }

  private:
    ActionWriter w_;
};

TEST(ScriptTextXml, DocumentsAndTheirNodesWorkedOnByScript) {
    struct Case {
        const char* what;
        XmlScript script;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"idMap lists the elements read with an id, and keeps them through later parses",
         XmlScript()
             .Make("x", "<a id='one'><b id='two'/></a>")
             .Trace("x.idMap.one.nodeName")
             .Trace("x.idMap.two.nodeName")
             .Call("x", "parseXML", {std::string("<c id='three'/>")})
             .Trace("x.idMap.one.nodeName")
             .Trace("x.idMap.three.nodeName")
             .Trace("x.idMap.three.parentNode.firstChild.nodeName"),
         {"a", "b", "a", "c", "c"}},
        {"nodeName: undefined leaves it, a name makes the document an element, null clears it",
         XmlScript()
             .Make("x", "<a/>")
             .Name("a", "x.firstChild")
             .Set("a", "nodeName", ActionWriter::Undefined{})
             .Trace("x")
             .Set("x", "nodeName", std::string("doc"))
             .Trace("x")
             .Set("x", "nodeName", ActionWriter::Null{})
             .Trace("x"),
         {"<a />", "<doc><a /></doc>", "<a />"}},
        {"insertBefore leaves a node that is already a child where it is",
         XmlScript()
             .Make("x", "<a/><b/>")
             .Name("a", "x.firstChild")
             .Name("b", "x.lastChild")
             .Call("x", "insertBefore", {std::string("@b"), std::string("@a")})
             .Trace("x")
             .Call("b", "removeNode", {})
             .Call("x", "insertBefore", {std::string("@b"), std::string("@a")})
             .Trace("x")
             .Trace("a.previousSibling.nodeName"),
         {"<a /><b />", "<b /><a />", "b"}},
    };
    for (const Case& c : cases) {
        const ScriptRun run = RunCode(c.script.Code(), 8);
        EXPECT_EQ(run.lines, c.lines) << c.what;
    }
}

}  // namespace
