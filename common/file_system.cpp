/*
 * Answers questions about paths and creates or removes files and folders through std::filesystem,
 * in its error_code forms, so that a system refusal comes back as a value and not as an exception.
 * The steps that change the disk share one order: NativePath converts the name, FaultBefore may
 * refuse, and then the system is called, so a refusal from a placed layer leaves the disk
 * untouched. The two questions do not ask FaultBefore, and they answer false for a path that
 * cannot be named.
 */
#include "common/file_system.h"

#include "common/file_faults.h"

#include <system_error>

namespace varnex {

bool Exists(const std::wstring& path) {
    const auto native = NativePath(path);
    std::error_code error;
    return native && std::filesystem::exists(*native, error);
}

bool IsFolder(const std::wstring& path) {
    const auto native = NativePath(path);
    std::error_code error;
    return native && std::filesystem::is_directory(*native, error);
}

Result CreateFolder(const std::wstring& path) {
    const auto native = NativePath(path);
    if (!native) return Result::Failure(L"cannot name " + path + L" on this system");
    if (const int refused = FaultBefore(FileStep::CreateFolder, path)) {
        return Result::Failure(L"cannot create " + path + L": " + SystemErrorText(refused));
    }
    std::error_code error;
    // False with a clear error code means that a folder of this name was there already, which is a
    // failure here but not in CreateFolders.
    if (!std::filesystem::create_directory(*native, error)) {
        if (!error) return Result::Failure(path + L" exists already");
        return Result::Failure(L"cannot create " + path + L": " + SystemErrorText(error.value()));
    }
    return Result::Success();
}

Result CreateFolders(const std::wstring& path) {
    const auto native = NativePath(path);
    if (!native) return Result::Failure(L"cannot name " + path + L" on this system");
    if (const int refused = FaultBefore(FileStep::CreateFolder, path)) {
        return Result::Failure(L"cannot create " + path + L": " + SystemErrorText(refused));
    }
    std::error_code error;
    std::filesystem::create_directories(*native, error);
    if (error) {
        return Result::Failure(L"cannot create " + path + L": " + SystemErrorText(error.value()));
    }
    return Result::Success();
}

Result RemoveFile(const std::wstring& path) {
    const auto native = NativePath(path);
    if (!native) return Result::Failure(L"cannot name " + path + L" on this system");
    if (const int refused = FaultBefore(FileStep::Remove, path)) {
        return Result::Failure(L"cannot remove " + path + L": " + SystemErrorText(refused));
    }
    std::error_code error;
    // False with a clear error code means that nothing had this name, so removing a missing file
    // succeeds.
    if (!std::filesystem::remove(*native, error) && error) {
        return Result::Failure(L"cannot remove " + path + L": " + SystemErrorText(error.value()));
    }
    return Result::Success();
}

}  // namespace varnex
