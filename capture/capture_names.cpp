/*
 * Works out the names for a movie's pictures. BaseName comes first, its result goes through
 * CheckFolderName, and only then to FreeFolder and FrameFileName, which join their parts without
 * looking at the characters. The disk is only asked what exists; nothing is created here.
 */
#include "capture/capture_names.h"

#include <algorithm>
#include <array>
#include <cwctype>

#include "common/file_system.h"
#include "common/path_text.h"

namespace capture {

namespace {

constexpr size_t kExtensionLength = 4;
constexpr int kHighestFolderNumber = 32767;

bool IsDeviceName(const std::wstring& name) {
    // A device name stays one with any extension after it ("con.txt").
    std::wstring stem = name.substr(0, name.find(L'.'));
    // Windows ignores case in device names, so "Con.txt" is compared as CON.
    std::transform(stem.begin(), stem.end(), stem.begin(),
                   [](wchar_t c) { return static_cast<wchar_t>(std::towupper(c)); });
    static constexpr std::array<const wchar_t*, 4> kPlain = {L"CON", L"PRN", L"AUX", L"NUL"};
    if (std::find(kPlain.begin(), kPlain.end(), stem) != kPlain.end()) return true;
    // COM1 to COM9 and LPT1 to LPT9 match; COM0 and COM10 do not.
    return stem.size() == 4 && (stem.starts_with(L"COM") || stem.starts_with(L"LPT")) &&
           stem[3] >= L'1' && stem[3] <= L'9';
}

}  // namespace

std::wstring BaseName(const std::wstring& moviePath) {
    const std::wstring name =
        varnex::LastPart(moviePath, varnex::kFolderSeparator, varnex::FinalDelimiter::Ignored);
    // "intro.swf" gives "intro"; a bare ".swf" gives an empty name, which CheckFolderName refuses.
    if (name.size() < kExtensionLength) return name;
    return name.substr(0, name.size() - kExtensionLength);
}

varnex::Result CheckFolderName(const std::wstring& name) {
    if (name.empty()) return varnex::Result::Failure(L"the movie has no name to name its folder");
    const bool reserved = std::any_of(name.begin(), name.end(), [](wchar_t c) {
        return c < 0x20 || std::wstring_view(L"<>:\"/\\|?*").find(c) != std::wstring_view::npos;
    });
    if (reserved || name.back() == L'.' || name.back() == L' ' || IsDeviceName(name)) {
        return varnex::Result::Failure(L"\"" + name + L"\" cannot name a folder");
    }
    return varnex::Result::Success();
}

std::optional<std::wstring> FreeFolder(const std::wstring& outputFolder, const std::wstring& base) {
    std::wstring candidate = outputFolder + base;
    for (int k = 2; varnex::Exists(candidate); ++k) {
        // k is the number of the next candidate, so (32767) is still tried before giving up. With
        // "a" and "a(2)" present, the result is "a(3)".
        if (k > kHighestFolderNumber) return std::nullopt;
        candidate = outputFolder + base + L"(" + std::to_wstring(k) + L")";
    }
    return candidate + varnex::kFolderSeparator;
}

std::wstring FrameFileName(const std::wstring& folder, const std::wstring& base, int16_t frame,
                           const std::wstring& extension) {
    return folder + base + L"_第" + std::to_wstring(frame) + L"帧." + extension;
}

}  // namespace capture
