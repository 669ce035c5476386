#pragma once
// What the subcommands that show movies share: paths from arguments, loading a movie with the
// reason it failed, and the picture size and quality options.

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "controls/flash_control.h"
#include "movie/model.h"

namespace cli {

// An argument as a wide path (UTF-8 arguments; other bytes taken one for one).
std::wstring WidePath(const std::string& arg);

struct LoadedMovie {
    std::shared_ptr<const movie::Movie> movie;
    std::wstring problem;
};

LoadedMovie Load(const std::string& arg);

// The size given as "WxH", or the stage in whole pixels when none is given. A side may carry a
// decimal fraction, as a stage's size in pixels does (101.3x25.3); the picture is the size with
// the fractions cut off, as the player sizes its picture of such a stage.
std::optional<std::pair<int, int>> PictureSize(const std::optional<std::string>& given,
                                               const movie::Movie& movie, std::string& problem);

std::optional<controls::FlashQuality> QualityOption(const std::optional<std::string>& given,
                                                    std::string& problem);

}  // namespace cli
