/*
 * Checks the helpers that take apart file dialog results and paths. A result is either one full
 * path or a folder followed by names, with NUL between the parts; SplitText joins the folder to
 * each name, LastPart cuts a name off a path, and TrimAtNull drops what follows the first NUL.
 * Embedded NULs survive in the test texts because of the s suffix; a plain literal would end at
 * the first one.
 */
#include "common/path_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

struct SplitCase {
    const char* what;
    std::wstring text;
    std::vector<std::wstring> expected;  // from element 1 on
};

TEST(SplitText, TurnsDialogResultsIntoFullPaths) {
    const std::vector<SplitCase> cases = {
        {"several names", L"C:\\m\0a.swf\0b.swf\0\0"s, {L"C:\\m\\a.swf", L"C:\\m\\b.swf"}},
        {"root folder gets no second backslash", L"C:\\\0a.swf\0\0"s, {L"C:\\a.swf"}},
        {"single path with padding", L"C:\\m\\a.swf\0\0\0\0"s, {L"C:\\m\\a.swf"}},
        {"no delimiter at all", L"C:\\m\\a.swf", {L"C:\\m\\a.swf"}},
        {"names with blanks and wide characters",
         L"C:\\data\0a.x\0c d.x\0中文.x\0\0"s,
         {L"C:\\data\\a.x", L"C:\\data\\c d.x", L"C:\\data\\中文.x"}},
        {"last name without its delimiter is kept",
         L"C:\\m\0a.swf\0b.swf"s,
         {L"C:\\m\\a.swf", L"C:\\m\\b.swf"}},
    };
    for (const auto& c : cases) {
        // Filled beforehand so that entries which are not cleared show up: a single path must
        // leave two elements, not three.
        std::vector<std::wstring> paths = {L"left over", L"from before", L"and more"};
        varnex::SplitText(c.text, std::wstring(1, L'\0'), paths);
        // Stops here on an empty result, since begin() + 1 below needs at least one element.
        ASSERT_FALSE(paths.empty()) << c.what;
        // Element 0 is present but blank, so callers find the first path at index 1.
        EXPECT_EQ(paths[0], L"") << c.what;
        EXPECT_EQ(std::vector<std::wstring>(paths.begin() + 1, paths.end()), c.expected) << c.what;
    }
}

TEST(LastPart, TakesTheTextAfterTheLastDelimiter) {
    struct Case {
        std::wstring text;
        varnex::FinalDelimiter final;
        std::wstring expected;
    };
    using enum varnex::FinalDelimiter;
    // Ignored means that a delimiter in the very last position does not split: "C:\a\" is cut at
    // the backslash before it and gives "a\", while a lone "\" has no earlier one and comes back
    // whole.
    const std::vector<Case> cases = {
        {L"C:\\movies\\intro.swf", Counts, L"intro.swf"},
        {L"intro.swf", Counts, L"intro.swf"},
        {L"C:\\a\\", Counts, L""},
        {L"", Counts, L""},
        {L"C:\\movies\\intro.swf", Ignored, L"intro.swf"},
        {L"C:\\a\\", Ignored, L"a\\"},
        {L"\\", Ignored, L"\\"},
        {L"x", Ignored, L"x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(varnex::LastPart(c.text, L"\\", c.final), c.expected)
            << "text: " << std::string(c.text.begin(), c.text.end());
    }
}

TEST(TrimAtNull, KeepsTheTextBeforeTheFirstNul) {
    EXPECT_EQ(varnex::TrimAtNull(L"C:\\m\0a.swf\0\0"s), L"C:\\m");
    EXPECT_EQ(varnex::TrimAtNull(L"no nul"), L"no nul");
    EXPECT_EQ(varnex::TrimAtNull(L"\0abc"s), L"");
}

}  // namespace
