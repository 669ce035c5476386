#pragma once
// Fonts the movie names but does not carry: the platform's fonts, read as glyph outlines and
// drawn by our own rasterizer like any shape. One implementation per platform
// (device_fonts_freetype.cpp with fontconfig, device_fonts_gdi.cpp), chosen by the build.

#include <memory>
#include <optional>
#include <string>

#include "movie/model.h"

namespace movie {

struct DeviceGlyph {
    // Filled with style 1, y down, in units of the face's em square; empty for a blank.
    std::shared_ptr<const Shape> outline;
    double advance = 0;  // em units
};

class DeviceFace {
  public:
    virtual ~DeviceFace() = default;
    virtual double EmSquare() const = 0;
    virtual double Ascent() const = 0;   // em units above the baseline
    virtual double Descent() const = 0;  // em units below it
    // The glyph of `c`, or nothing when the face has none.
    virtual std::optional<DeviceGlyph> Glyph(char32_t c) = 0;
};

// The face the platform gives for a font name as a movie writes it ("_sans", "_serif",
// "_typewriter", "Arial", "宋体", ...), or nothing when the platform has no font at all.
// Faces live as long as the process; glyphs are read once each.
std::shared_ptr<DeviceFace> OpenDeviceFace(const std::string& name, bool bold, bool italic);

// What kind of face a movie's font name asks for: the three generic names, a Chinese face (by a
// Chinese name, or the Latin name of a common Chinese face), or a face by its own name.
enum class FontKind : uint8_t { Sans, Serif, Typewriter, Chinese, Named };
FontKind KindOfFontName(const std::string& name);

// What each platform's implementation provides: the face of a family, its glyphs read on
// demand (OpenDeviceFace keeps them). Nothing when the platform has no font to give.
class PlatformFace {
  public:
    virtual ~PlatformFace() = default;
    virtual double EmSquare() const = 0;
    virtual double Ascent() const = 0;
    virtual double Descent() const = 0;
    virtual std::optional<DeviceGlyph> LoadGlyph(char32_t c) = 0;
};
std::unique_ptr<PlatformFace> OpenPlatformFace(const std::string& name, FontKind kind, bool bold,
                                               bool italic);

}  // namespace movie
