// Device fonts on Linux: fontconfig picks the face for a name, FreeType reads its outlines.

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cmath>
#include <memory>
#include <mutex>

#include "movie/geometry.h"
#include "movie/format/swf_writer.h"
#include "movie/text/device_fonts.h"

namespace movie {

namespace {

// Outlines are kept at this many units per font unit, so that the control points of cubic
// curves split into quadratic ones keep their fractions.
constexpr double kUnitScale = 4;

// The library is started on the first call and kept for the whole process. A failed start leaves
// null, which stays the answer on later calls, so OpenPlatformFace tests for it before it asks for
// a face.
FT_Library Library() {
    static FT_Library library = [] {
        FT_Library made = nullptr;
        if (FT_Init_FreeType(&made) != 0) made = nullptr;
        return made;
    }();
    return library;
}

// Gives the configuration back through fontconfig's own call, since it is not memory that delete
// may free.
struct ConfigDeleter {
    void operator()(FcConfig* c) const { FcConfigDestroy(c); }
};

// The fontconfig setup, read once and released when the process ends.
FcConfig* Config() {
    // Loading scans the configuration and the installed fonts, so the static keeps one copy for
    // every face opened. A failed load is kept as null too.
    static const std::unique_ptr<FcConfig, ConfigDeleter> config(FcInitLoadConfigAndFonts());
    return config.get();
}

// Serves both the query and the match in OpenPlatformFace, so each early return there releases
// whatever has been made so far.
struct PatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;

// For a Named font the result points into `name` itself, so it is valid only while that string
// lives. A Chinese request gets the general sans family here; the caller adds the language that
// steers the match to a face with Chinese characters.
const char* FamilyOf(const std::string& name, FontKind kind) {
    switch (kind) {
        case FontKind::Sans:
        case FontKind::Chinese:
            return "sans-serif";
        case FontKind::Serif:
            return "serif";
        case FontKind::Typewriter:
            return "monospace";
        case FontKind::Named:
            break;
    }
    return name.c_str();
}

// Walks an outline into a glyph shape, y flipped to point down.
class OutlineWalker {
  public:
    explicit OutlineWalker(Shape& shape) : shape_(shape) {}

    // FreeType calls these four functions back with `self` as the walker; returning 0 lets the
    // walk go on, and any other value would stop it. A move only sets the pen and adds no edge:
    // FreeType closes each contour itself with a last segment back to its start.
    static int Move(const FT_Vector* to, void* self) {
        auto& w = *static_cast<OutlineWalker*>(self);
        w.x_ = to->x * kUnitScale;
        w.y_ = -to->y * kUnitScale;
        return 0;
    }
    static int Line(const FT_Vector* to, void* self) {
        auto& w = *static_cast<OutlineWalker*>(self);
        w.Add(false, 0, 0, to->x * kUnitScale, -to->y * kUnitScale);
        return 0;
    }
    static int Conic(const FT_Vector* control, const FT_Vector* to, void* self) {
        auto& w = *static_cast<OutlineWalker*>(self);
        w.Add(true, control->x * kUnitScale, -control->y * kUnitScale, to->x * kUnitScale,
              -to->y * kUnitScale);
        return 0;
    }
    static int Cubic(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* self) {
        auto& w = *static_cast<OutlineWalker*>(self);
        // The cubic cut in half, each half drawn as the quadratic closest to it: close enough
        // at the sizes text is read at.
        const Point p0{w.x_, w.y_};
        const Point p1{c1->x * kUnitScale, -c1->y * kUnitScale};
        const Point p2{c2->x * kUnitScale, -c2->y * kUnitScale};
        const Point p3{to->x * kUnitScale, -to->y * kUnitScale};
        const auto mix = [](Point a, Point b, double t) {
            return Point{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
        };
        const Point a1 = mix(p0, p1, 0.5), b1 = mix(p1, p2, 0.5), c1h = mix(p2, p3, 0.5);
        const Point a2 = mix(a1, b1, 0.5), b2 = mix(b1, c1h, 0.5);
        const Point mid = mix(a2, b2, 0.5);
        const auto quad = [&w](Point q0, Point q1, Point q2, Point q3) {
            // This is the control point that gives a quadratic back exactly when the cubic is
            // really one. With ends at 0 and 0 and both cubic controls at 4, it is (3 * 8 - 0 - 0)
            // / 4 = 6, and the quadratic through 6 is the same curve.
            w.Add(true, (3 * (q1.x + q2.x) - q0.x - q3.x) / 4, (3 * (q1.y + q2.y) - q0.y - q3.y) / 4,
                  q3.x, q3.y);
        };
        quad(p0, a1, a2, mid);
        // Must follow the first half: Add starts an edge at the pen, which that call has left at
        // `mid`.
        quad(mid, b2, c1h, p3);
        return 0;
    }

  private:
    // Adds the edge from the pen to (x, y). For a straight edge the control point is only a
    // filler.
    void Add(bool curved, double cx, double cy, double x, double y) {
        Edge edge;
        edge.x0 = static_cast<int32_t>(std::lround(x_));
        edge.y0 = static_cast<int32_t>(std::lround(y_));
        edge.curved = curved;
        edge.cx = static_cast<int32_t>(std::lround(cx));
        edge.cy = static_cast<int32_t>(std::lround(cy));
        edge.x1 = static_cast<int32_t>(std::lround(x));
        edge.y1 = static_cast<int32_t>(std::lround(y));
        edge.fill0 = 1;
        shape_.edges.push_back(edge);
        // The pen keeps the unrounded end. The next edge rounds that same value for its start, so
        // neighbours meet without a gap: a cubic's midpoint at 3.5 ends one edge at 4 and starts
        // the next at 4.
        x_ = x;
        y_ = y;
    }

    Shape& shape_;
    double x_ = 0, y_ = 0;
};

// Owns one FT_Face. Opening, reading and closing faces all hold the one mutex, because the faces
// share a single FT_Library.
class FreeTypeFace : public PlatformFace {
  public:
    explicit FreeTypeFace(FT_Face face) : face_(face) {}
    ~FreeTypeFace() override {
        std::lock_guard<std::mutex> lock(LibraryMutex());
        FT_Done_Face(face_);
    }
    // A copy would hold the same FT_Face and close it a second time.
    FreeTypeFace(const FreeTypeFace&) = delete;
    FreeTypeFace& operator=(const FreeTypeFace&) = delete;

    // Scaled like the outlines and advances, so their ratios hold: with 1000 units to the em, this
    // gives 4000 and an advance of 500 gives 2000, still half an em.
    double EmSquare() const override { return face_->units_per_EM * kUnitScale; }
    double Ascent() const override { return face_->ascender * kUnitScale; }
    // FreeType's descender is normally negative, below the baseline, while callers expect a
    // distance: -200 becomes 800.
    double Descent() const override { return -face_->descender * kUnitScale; }

    std::optional<DeviceGlyph> LoadGlyph(char32_t c) override {
        std::lock_guard<std::mutex> lock(LibraryMutex());
        const FT_UInt index = FT_Get_Char_Index(face_, c);
        // Index 0 is the font's "missing character" glyph. Giving nothing instead lets the caller
        // tell an absent character from a drawn one.
        if (index == 0) return std::nullopt;
        // Without scaling, coordinates and advance come in whole font units, so no pixel size has
        // to be set on the face first.
        if (FT_Load_Glyph(face_, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0)
            return std::nullopt;
        const FT_GlyphSlot slot = face_->glyph;
        Shape shape;
        shape.fills.push_back(SolidFill({255, 255, 255, 255}));
        shape.groups.push_back({1, 0});
        // Letters may be built of overlapping contours; by winding, the overlap stays filled,
        // where an even-odd rule would cut a hole in it.
        shape.usesNonZeroWinding = true;
        if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
            // Zeroed so that the struct's shift and delta change nothing and the callbacks get
            // plain font units.
            FT_Outline_Funcs funcs{};
            funcs.move_to = &OutlineWalker::Move;
            funcs.line_to = &OutlineWalker::Line;
            funcs.conic_to = &OutlineWalker::Conic;
            funcs.cubic_to = &OutlineWalker::Cubic;
            OutlineWalker walker(shape);
            FT_Outline_Decompose(&slot->outline, &funcs, &walker);
        }
        // A blank such as a space comes here with no edges, but it still needs its advance to take
        // up room on the line.
        DeviceGlyph glyph;
        glyph.advance = slot->advance.x * kUnitScale;
        glyph.outline = std::make_shared<const Shape>(std::move(shape));
        return glyph;
    }

    // Public so that OpenPlatformFace can lock it around opening a face, before any FreeTypeFace
    // exists.
    static std::mutex& LibraryMutex() {
        static std::mutex mutex;
        return mutex;
    }

  private:
    FT_Face face_;
};

}  // namespace

std::unique_ptr<PlatformFace> OpenPlatformFace(const std::string& name, FontKind kind, bool bold,
                                               bool italic) {
    FcConfig* config = Config();
    if (config == nullptr || Library() == nullptr) return nullptr;
    PatternPtr pattern(FcPatternCreate());
    if (!pattern) return nullptr;
    FcPatternAddString(pattern.get(), FC_FAMILY,
                       reinterpret_cast<const FcChar8*>(FamilyOf(name, kind)));
    if (kind == FontKind::Chinese)
        FcPatternAddString(pattern.get(), FC_LANG, reinterpret_cast<const FcChar8*>("zh-cn"));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern.get(), FC_OUTLINE, FcTrue);
    // Both substitutions must run before the match: the first applies the configuration's rules,
    // such as aliases for generic families, and the second fills in what the query leaves unset.
    FcConfigSubstitute(config, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    // The match is the nearest font, not necessarily the one named, so an unknown name still gets
    // a face.
    PatternPtr match(FcFontMatch(config, pattern.get(), &result));
    if (!match) return nullptr;
    // The string belongs to `match`, which therefore has to live until FT_New_Face has read the
    // path.
    FcChar8* file = nullptr;
    int index = 0;
    if (FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch) return nullptr;
    // A font collection holds several faces in one file. If the pattern has no index, the 0 set
    // above stands, which is the first face.
    FcPatternGetInteger(match.get(), FC_INDEX, 0, &index);
    std::lock_guard<std::mutex> lock(FreeTypeFace::LibraryMutex());
    FT_Face face = nullptr;
    if (FT_New_Face(Library(), reinterpret_cast<const char*>(file), index, &face) != 0)
        return nullptr;
    // A bitmap font has no outlines to give, and an em of zero could not be used to scale a glyph
    // to a text size.
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
        // Closed directly, as the lock is already held: a FreeTypeFace destroyed here would lock
        // the same mutex again and hang.
        FT_Done_Face(face);
        return nullptr;
    }
    return std::make_unique<FreeTypeFace>(face);
}

}  // namespace movie
