#include "movie/text/device_fonts.h"

#include <map>
#include <mutex>
#include <tuple>
#include <unordered_map>

namespace movie {

namespace {

// Glyphs kept per face: a movie that shows every character of a large font still stops here,
// and glyphs past it are read again each time they are laid out.
constexpr size_t kMaxGlyphsKept = 20000;

class KeptFace : public DeviceFace {
  public:
    explicit KeptFace(std::unique_ptr<PlatformFace> face) : face_(std::move(face)) {}
    double EmSquare() const override { return face_->EmSquare(); }
    double Ascent() const override { return face_->Ascent(); }
    double Descent() const override { return face_->Descent(); }
    std::optional<DeviceGlyph> Glyph(char32_t c) override {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto found = glyphs_.find(c);
        if (found != glyphs_.end()) return found->second;
        std::optional<DeviceGlyph> glyph = face_->LoadGlyph(c);
        if (glyphs_.size() < kMaxGlyphsKept) glyphs_.emplace(c, glyph);
        return glyph;
    }

  private:
    std::unique_ptr<PlatformFace> face_;
    std::mutex mutex_;
    std::unordered_map<char32_t, std::optional<DeviceGlyph>> glyphs_;
};

std::string Lower(const std::string& s) {
    std::string out = s;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace

FontKind KindOfFontName(const std::string& name) {
    const std::string lower = Lower(name);
    if (lower == "_sans" || lower.empty()) return FontKind::Sans;
    if (lower == "_serif") return FontKind::Serif;
    if (lower == "_typewriter") return FontKind::Typewriter;
    static const char* const kChineseLatin[] = {"simsun", "nsimsun", "simhei", "microsoft yahei",
                                                "kaiti", "fangsong", "dfkai-sb", "mingliu",
                                                "pmingliu"};
    for (const char* latin : kChineseLatin)
        if (lower == latin) return FontKind::Chinese;
    // A name written in CJK characters (U+3000 to U+9FFF, led by 0xe3 to 0xe9 in UTF-8) is a
    // Chinese face.
    for (char c : name) {
        const auto lead = static_cast<uint8_t>(c);
        if (lead >= 0xe3 && lead <= 0xe9) return FontKind::Chinese;
    }
    return FontKind::Named;
}

std::shared_ptr<DeviceFace> OpenDeviceFace(const std::string& name, bool bold, bool italic) {
    static std::mutex mutex;
    static std::map<std::tuple<std::string, bool, bool>, std::shared_ptr<DeviceFace>> faces;
    // Movies name few fonts; a hostile one naming thousands gets the default face for the rest.
    constexpr size_t kMaxFaces = 64;
    std::lock_guard<std::mutex> lock(mutex);
    const std::string family = faces.size() >= kMaxFaces ? std::string("_sans") : name;
    const auto key = std::make_tuple(family, bold, italic);
    const auto found = faces.find(key);
    if (found != faces.end()) return found->second;
    std::shared_ptr<DeviceFace> face;
    if (auto platform = OpenPlatformFace(family, KindOfFontName(family), bold, italic))
        face = std::make_shared<KeptFace>(std::move(platform));
    faces.emplace(key, face);
    return face;
}

}  // namespace movie
