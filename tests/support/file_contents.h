#pragma once
// Whole files as strings, for tests that write a file, run something and compare the bytes.

#include <filesystem>
#include <fstream>
#include <string>

namespace testing_support {

// Read in blocks: a byte at a time through a stream iterator takes a second for a few megabytes
// in the sanitized build.
inline std::string Contents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes;
    std::string block(size_t{1} << 16, '\0');
    while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0) {
        bytes.append(block.data(), static_cast<size_t>(in.gcount()));
    }
    return bytes;
}

inline void Store(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace testing_support
