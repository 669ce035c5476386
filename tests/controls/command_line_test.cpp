/*
 * Checks where the program name ends in a command line: at the closing quote if it is quoted,
 * otherwise at the first blank or tab.
 */
#include "controls/command_line.h"

#include <gtest/gtest.h>

namespace {

TEST(CommandLine, ArgumentsAreEverythingAfterTheProgramNameAsGiven) {
    // Blanks before the arguments are dropped, but their quotes and trailing blanks stay; an
    // unclosed quote swallows the whole line.
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"ombrix.exe", L""},
        {L"\"C:\\Program Files\\ombrix.exe\"", L""},
        {L"\"C:\\Program Files\\ombrix.exe\"  C:\\m\\a.swf", L"C:\\m\\a.swf"},
        {L"ombrix.exe \"C:\\my movies\\a.swf\"", L"\"C:\\my movies\\a.swf\""},
        {L"C:\\ombrix.exe\tC:\\m\\a b.swf ", L"C:\\m\\a b.swf "},
        {L"\"C:\\unclosed quote", L""},
    };
    for (const auto& [line, arguments] : cases) EXPECT_EQ(controls::ArgumentsOf(line), arguments);
}

}  // namespace
