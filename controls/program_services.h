#pragma once
// What a program asks of the platform about itself and about other programs: its own path and
// command line, the Windows folder, its own resources, and starting another program.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace controls {

class ProgramServices {
  public:
    virtual ~ProgramServices() = default;
    // Full path of the running program's file.
    virtual std::wstring ProgramPath() const = 0;
    // Everything after the program's name on the command line, exactly as given (quotes kept),
    // without the blanks that separate it from the name.
    virtual std::wstring CommandLineArguments() const = 0;
    // The platform's answer for the Windows folder in a buffer of `bufferChars` characters,
    // NUL padding included; empty when it cannot tell.
    virtual std::wstring WindowsFolderBuffer(uint32_t bufferChars) const = 0;
    // Starts `file` (a program, or a document opened by its program) with `parameters` in a
    // normal window that takes the focus, without waiting for it. False when it could not start.
    virtual bool StartProgram(const std::wstring& file, const std::wstring& parameters) = 0;
    // The bytes of the running program's resource `id` of the named resource type; nothing when
    // there is no such resource.
    virtual std::optional<std::vector<uint8_t>> Resource(const std::wstring& type,
                                                         int id) const = 0;
};

}  // namespace controls
