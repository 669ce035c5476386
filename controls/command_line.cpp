/*
 * Moves one index past the program's name, then past the blanks behind it, and returns what is
 * left.
 */
#include "controls/command_line.h"

namespace controls {

namespace {
bool Blank(wchar_t c) {
    return c == L' ' || c == L'\t';
}
}  // namespace

std::wstring ArgumentsOf(const std::wstring& commandLine) {
    size_t at = 0;
    if (!commandLine.empty() && commandLine[0] == L'"') {
        const size_t close = commandLine.find(L'"', 1);
        // An unclosed quote makes the whole line the name, which leaves no arguments.
        at = close == std::wstring::npos ? commandLine.size() : close + 1;
    } else {
        while (at < commandLine.size() && !Blank(commandLine[at])) ++at;
    }
    while (at < commandLine.size() && Blank(commandLine[at])) ++at;
    return commandLine.substr(at);
}

}  // namespace controls
