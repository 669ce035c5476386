/*
 * Carries out moves, stream opening and 64-bit positioning with POSIX and C library calls, on
 * names that NativePath turns from wide text into UTF-8. MoveReplacing reports failure as a Result
 * worded by SystemErrorText, while the stream functions leave the reason in errno.
 */
#include <sys/types.h>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/file_faults.h"
#include "common/file_stream.h"
#include "common/file_system.h"
#include "common/utf8.h"

namespace varnex {

std::optional<std::filesystem::path> NativePath(const std::wstring& path) {
    auto bytes = Utf8FromWide(path);
    // C calls stop at the first NUL, so a name holding one would reach a different, shorter path.
    if (!bytes || bytes->find('\0') != std::string::npos) return std::nullopt;
    return std::filesystem::path(std::move(*bytes));
}

std::optional<std::wstring> WidePath(const std::filesystem::path& native) {
    return WideFromUtf8(native.string());
}

Result MoveReplacing(const std::wstring& from, const std::wstring& to) {
    const auto source = NativePath(from);
    const auto target = NativePath(to);
    if (!source || !target) return Result::Failure(L"cannot name " + to + L" on this system");
    if (const int refused = FaultBefore(FileStep::Move, to)) {
        return Result::Failure(L"cannot replace " + to + L": " + SystemErrorText(refused));
    }
    // rename swaps the name in one step, so another process opening the target finds either the
    // old file or the new one.
    if (std::rename(source->c_str(), target->c_str()) != 0) {
        return Result::Failure(L"cannot replace " + to + L": " + SystemErrorText(errno));
    }
    return Result::Success();
}

std::wstring SystemErrorText(int errorNumber) {
    const char* text = std::strerror(errorNumber);
    if (auto wide = WideFromUtf8(text ? text : "")) return *wide;
    return L"error " + std::to_wstring(errorNumber);
}

std::FILE* OpenStream(const std::wstring& path, FileAccess access) {
    const auto native = NativePath(path);
    if (!native) {
        // No system call has failed yet, so errno is set by hand for the caller that reads it
        // after a null stream.
        errno = EINVAL;
        return nullptr;
    }
    return std::fopen(native->c_str(), access == FileAccess::Read ? "rb" : "wb");
}

bool SeekStream(std::FILE* stream, int64_t offset) {
    return fseeko(stream, static_cast<off_t>(offset), SEEK_SET) == 0;
}

int64_t TellStream(std::FILE* stream) {
    return static_cast<int64_t>(ftello(stream));
}

}  // namespace varnex
