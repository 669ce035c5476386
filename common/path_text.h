#pragma once
// Text helpers for paths as the file dialogs hand them over; the folder separator is the backslash.

#include <string>
#include <vector>

namespace varnex {

// The separator the running system's paths use: the programs' texts follow Windows, and the same
// routines run natively for the command-line tool and the tests.
#ifdef _WIN32
inline constexpr wchar_t kFolderSeparator[] = L"\\";
#else
inline constexpr wchar_t kFolderSeparator[] = L"/";
#endif

// Turns the result of a multiple-selection open dialog (folder, NUL, name, NUL, ..., NUL, NUL)
// into full paths. `paths` is replaced and indexed from 1: element 0 exists and stays empty. A
// single path followed by delimiters, or a text without any delimiter, gives one element.
void SplitText(std::wstring text, std::wstring delimiter, std::vector<std::wstring>& paths);

// Whether a delimiter in the very last position counts: the builder takes everything after it
// (nothing), the capture program looks past it to the one before.
enum class FinalDelimiter { Counts, Ignored };

// The part of `text` after its last `delimiter`, or the whole text when it holds none.
std::wstring LastPart(const std::wstring& text, const std::wstring& delimiter,
                      FinalDelimiter final = FinalDelimiter::Counts);

// The part of `text` before its first NUL, or all of it when it holds none.
std::wstring TrimAtNull(const std::wstring& text);

}  // namespace varnex
