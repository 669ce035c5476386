// e2e_driver.exe SCRIPT: runs one end-to-end journey script against a real Windows program.

#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "script.h"

namespace {

// The first call, given no buffer, only returns the length, and the second fills a string of just
// that size. An empty input leaves early because MultiByteToWideChar treats a length of zero as an
// error.
std::wstring FromUtf8(const std::string& bytes) {
    if (bytes.empty()) return {};
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring text(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(),
                        length);
    return text;
}

}  // namespace

// Exits with 2 when the script cannot be run at all, else with RunScript's result: 0 passed, 1
// failed.
int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::printf("usage: e2e_driver SCRIPT\n");
        return 2;
    }
    std::ifstream in(std::filesystem::path(argv[1]), std::ios::binary);
    if (!in) {
        std::printf("cannot read %ls\n", argv[1]);
        return 2;
    }
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::wstring text = FromUtf8(bytes);
    std::vector<std::wstring> lines;
    size_t start = 0;
    // Text that ends in a newline yields one last empty line, which RunScript skips: "a\n" gives
    // "a" and "". Binary reading keeps any \r, which SplitWords drops as a blank.
    while (start <= text.size()) {
        const size_t end = text.find(L'\n', start);
        lines.push_back(
            text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start));
        if (end == std::wstring::npos) break;
        start = end + 1;
    }
    return e2e::RunScript(lines);
}
