#pragma once
// The part of a Windows command line that a program receives as its arguments.

#include <string>

namespace controls {

// Everything after the program's name (quoted or not) and the blanks behind it, exactly as given:
// quotes inside the arguments stay.
std::wstring ArgumentsOf(const std::wstring& commandLine);

}  // namespace controls
