#include "cli/movie_arguments.h"

#include <cstdint>

#include "cli/arguments.h"
#include "common/utf8.h"
#include "movie/format/parse.h"

namespace cli {

namespace {

// Beyond this a picture would take gigabytes; no screen or reference needs more.
constexpr int kMaxSide = 16384;
constexpr int64_t kMaxPixels = int64_t{8192} * 8192;

// A side of the picture: a whole number, or one with a decimal fraction such as a stage of 2026
// twips gives (101.3), whose fraction is cut off as it is from the stage itself.
std::optional<int64_t> PictureSide(const std::string& text) {
    const size_t point = text.find('.');
    const std::string whole = text.substr(0, point);
    if (point != std::string::npos) {
        const std::string fraction = text.substr(point + 1);
        if (fraction.empty() || fraction.find_first_not_of("0123456789") != std::string::npos) {
            return std::nullopt;
        }
    }
    if (whole.empty() || whole.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    return WholeNumber(whole);
}

}  // namespace

std::wstring WidePath(const std::string& arg) {
    if (auto wide = varnex::WideFromUtf8(arg)) return *wide;
    return std::wstring(arg.begin(), arg.end());
}

LoadedMovie Load(const std::string& arg) {
    movie::ParsedMovie parsed = movie::ParseMovieFile(WidePath(arg));
    if (!parsed.result.ok) return {nullptr, parsed.result.reason};
    return {parsed.movie, {}};
}

// The size given as "WxH", or the stage in whole pixels when none is given: fractions of a pixel
// are cut off either way.
std::optional<std::pair<int, int>> PictureSize(const std::optional<std::string>& given,
                                               const movie::Movie& movie, std::string& problem) {
    int64_t width = movie.stage.Width() / 20;
    int64_t height = movie.stage.Height() / 20;
    if (given) {
        const size_t x = given->find_first_of("xX");
        const auto w = x == std::string::npos ? std::nullopt : PictureSide(given->substr(0, x));
        const auto h = x == std::string::npos ? std::nullopt : PictureSide(given->substr(x + 1));
        if (!w || !h) {
            problem = "--size takes WxH, for example 800x600";
            return std::nullopt;
        }
        width = *w;
        height = *h;
    }
    if (width < 1 || height < 1) {
        problem = given ? "--size needs a width and height of at least 1"
                        : "the stage is smaller than a pixel; give --size";
        return std::nullopt;
    }
    if (width > kMaxSide || height > kMaxSide || width * height > kMaxPixels) {
        problem = "the picture would be too large (at most " + std::to_string(kMaxSide) +
                  " pixels a side and 8192x8192 in all)";
        return std::nullopt;
    }
    return std::make_pair(static_cast<int>(width), static_cast<int>(height));
}

std::optional<controls::FlashQuality> QualityOption(const std::optional<std::string>& given,
                                                    std::string& problem) {
    if (!given || *given == "high") return controls::FlashQuality::High;
    if (*given == "low") return controls::FlashQuality::Low;
    problem = "--quality is high or low";
    return std::nullopt;
}

}  // namespace cli
