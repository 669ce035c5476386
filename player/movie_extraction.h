#pragma once
// Copying the movie that travels at the end of the player's own file into a movie file the Flash
// control can load.

#include <cstdint>
#include <filesystem>
#include <string>

namespace player {

// Where the movie starts inside `screensaver`. `setting` is the text of the per-user "SCRStart"
// value. It is trusted only when a movie signature ("FWS", "CWS" or "ZWS") starts at that offset;
// otherwise (missing, garbage, written for another player build, beyond the end) the length of the
// program image declared by the file's own headers is used, which is where the builder put the
// movie. When those headers cannot be read either, the setting's number stands as it is, and 0 for
// a missing or negative one.
uint64_t FindMovieOffset(const std::wstring& setting, const std::filesystem::path& screensaver);

// The movie file's name: the program's own name with ".swf", in `folder`.
std::filesystem::path MovieFileIn(const std::filesystem::path& folder,
                                  const std::filesystem::path& programFile);

struct Extraction {
    std::filesystem::path movieFile;  // empty when no movie file could be written anywhere
    uint64_t offset = 0;
};

// Copies every byte from the movie offset to the end of `programFile` into a movie file beside the
// program, or into `tempFolder` under the same name when the program's folder cannot take it (the
// system folder, where screensavers usually live, is not writable for users). Each place gets the
// whole movie or nothing: it is written under a temporary name there and moved into place. An
// unreadable program file gives no movie file.
Extraction ExtractMovie(const std::filesystem::path& programFile, const std::wstring& setting,
                        const std::filesystem::path& tempFolder);

}  // namespace player
