// Device fonts on Windows: GDI picks the face for a name (with its own substitutions) and gives
// each glyph's outline through GetGlyphOutlineW. The only file of the engine that includes
// <windows.h>.

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#include "movie/format/swf_writer.h"
#include "movie/text/device_fonts.h"

namespace movie {

namespace {

// The face is made this many pixels to the em: outlines come in whole pixels and 1/65536ths.
constexpr int kEmPixels = 2048;
// Outline units per pixel, so that the spline points between two whole ones keep a fraction.
constexpr double kUnitScale = 4;

// DeleteDC fits a context made by CreateCompatibleDC; one borrowed from a window would need
// ReleaseDC.
struct DcDeleter {
    void operator()(HDC dc) const { DeleteDC(dc); }
};
struct FontDeleter {
    void operator()(HFONT font) const { DeleteObject(font); }
};
using DcPtr = std::unique_ptr<std::remove_pointer_t<HDC>, DcDeleter>;
using FontPtr = std::unique_ptr<std::remove_pointer_t<HFONT>, FontDeleter>;

// The first call only counts the UTF-16 units and the second writes them. The byte length is
// passed, so no terminator is counted: the six bytes of "宋体" become two units. An empty name
// returns early because the call fails on a zero length, and a failed count gives an empty string.
std::wstring Widen(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                           nullptr, 0);
    std::wstring out(static_cast<size_t>(std::max(length, 0)), L'\0');
    if (length > 0)
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(),
                            length);
    return out;
}

// A Chinese face keeps the name the movie wrote; OpenPlatformFace adds the character set that
// guides GDI when that name is not installed.
std::wstring FaceNameOf(const std::string& name, FontKind kind) {
    switch (kind) {
        case FontKind::Sans:
            return L"Arial";
        case FontKind::Serif:
            return L"Times New Roman";
        case FontKind::Typewriter:
            return L"Courier New";
        case FontKind::Chinese:
        case FontKind::Named:
            break;
    }
    return Widen(name);
}

// The fraction is unsigned and counts upward even from a negative whole part: -1.5 is stored as -2
// and 32768, and -2 + 0.5 gives it back.
double FixedValue(FIXED f) { return f.value + f.fract / 65536.0; }

// Reads the outline GetGlyphOutlineW gives (GGO_NATIVE): contours of lines and quadratic
// B-splines, y up, into a glyph shape with y down.
class OutlineReader {
  public:
    explicit OutlineReader(Shape& shape) : shape_(shape) {}

    // The buffer is a run of contours, each a header followed by its curve records. Any size that
    // does not fit ends the reading, and the edges gathered until then stay in the shape.
    void Read(const std::vector<BYTE>& buffer) {
        size_t at = 0;
        while (at + sizeof(TTPOLYGONHEADER) <= buffer.size()) {
            TTPOLYGONHEADER header;
            // Copied out rather than read through a cast pointer, which would assume the alignment
            // and type of what lies in a byte buffer.
            std::memcpy(&header, buffer.data() + at, sizeof header);
            // A size below the header's own could keep the loop from moving on. The other test
            // subtracts from the buffer's size, which cannot wrap, as the loop condition has put
            // `at` inside it.
            if (header.cb < sizeof header || header.cb > buffer.size() - at) return;
            const Point start = ToPoint(header.pfxStart);
            current_ = start;
            size_t p = at + sizeof header;
            const size_t end = at + header.cb;
            // Only the type and count are needed here. The struct's full size includes one point,
            // so it would be the wrong measure of the record's fixed part.
            while (p + offsetof(TTPOLYCURVE, apfx) <= end) {
                WORD type = 0, count = 0;
                std::memcpy(&type, buffer.data() + p, sizeof type);
                std::memcpy(&count, buffer.data() + p + sizeof(WORD), sizeof count);
                const size_t points = p + offsetof(TTPOLYCURVE, apfx);
                if (count * sizeof(POINTFX) > end - points) return;
                std::vector<Point> pts(count);
                for (WORD k = 0; k < count; ++k) {
                    POINTFX fx;
                    std::memcpy(&fx, buffer.data() + points + k * sizeof(POINTFX), sizeof fx);
                    pts[k] = ToPoint(fx);
                }
                if (type == TT_PRIM_LINE) {
                    for (const Point& q : pts) Add(false, {}, q);
                } else if (type == TT_PRIM_QSPLINE) {
                    // Between two off-curve points lies an on-curve point halfway.
                    for (size_t k = 0; k + 1 < pts.size(); ++k) {
                        // Each point but the last is a control point. For A, B, C this gives two
                        // curves: control A ending halfway between A and B, then control B ending
                        // at C itself.
                        const Point to = k + 2 == pts.size()
                                             ? pts[k + 1]
                                             : Point{(pts[k].x + pts[k + 1].x) / 2,
                                                     (pts[k].y + pts[k + 1].y) / 2};
                        Add(true, pts[k], to);
                    }
                }
                p = points + count * sizeof(POINTFX);
            }
            // The format leaves out the segment back to the start. When the contour has already
            // returned there, Add drops the empty edge.
            Add(false, {}, start);
            at = end;
        }
    }

  private:
    struct Point {
        double x = 0, y = 0;
    };
    static Point ToPoint(const POINTFX& p) {
        // A pixel is four units, so 10.25 pixels become 41, and y changes sign to point down.
        return {FixedValue(p.x) * kUnitScale, -FixedValue(p.y) * kUnitScale};
    }
    void Add(bool curved, Point control, Point to) {
        Edge edge;
        edge.x0 = static_cast<int32_t>(std::lround(current_.x));
        edge.y0 = static_cast<int32_t>(std::lround(current_.y));
        edge.curved = curved;
        edge.cx = static_cast<int32_t>(std::lround(control.x));
        edge.cy = static_cast<int32_t>(std::lround(control.y));
        edge.x1 = static_cast<int32_t>(std::lround(to.x));
        edge.y1 = static_cast<int32_t>(std::lround(to.y));
        edge.fill0 = 1;
        // An edge that rounds to a single point is dropped. The pen still moves, and as its
        // rounded position is unchanged, the next edge joins the last one kept.
        if (edge.x0 != edge.x1 || edge.y0 != edge.y1) shape_.edges.push_back(edge);
        current_ = to;
    }

    Shape& shape_;
    Point current_;
};

// Holds a memory context with the font selected into it for the object's whole life; the metric
// and glyph calls all read the font through that context.
class GdiFace : public PlatformFace {
  public:
    GdiFace(DcPtr dc, FontPtr font) : dc_(std::move(dc)), font_(std::move(font)) {
        // The context's first font is remembered because GDI does not delete an object properly
        // while it is still selected.
        old_ = SelectObject(dc_.get(), font_.get());
        TEXTMETRICW metrics{};
        // If the metrics cannot be read, the defaults set on the members stand: 0.9 and 0.2 of an
        // em.
        if (GetTextMetricsW(dc_.get(), &metrics)) {
            ascent_ = metrics.tmAscent * kUnitScale;
            descent_ = metrics.tmDescent * kUnitScale;
        }
    }
    // The font leaves the context before either is deleted.
    ~GdiFace() override { SelectObject(dc_.get(), old_); }
    GdiFace(const GdiFace&) = delete;
    GdiFace& operator=(const GdiFace&) = delete;

    // Fixed for every font, as each is made at the same pixel size: 2048 * 4 = 8192.
    double EmSquare() const override { return kEmPixels * kUnitScale; }
    double Ascent() const override { return ascent_; }
    double Descent() const override { return descent_; }

    std::optional<DeviceGlyph> LoadGlyph(char32_t c) override {
        // GDI takes one UTF-16 unit: characters beyond the first plane have no glyph here.
        if (c > 0xffff) return std::nullopt;
        const wchar_t wide = static_cast<wchar_t>(c);
        WORD index = 0;
        // The flag makes GDI answer 0xffff for a character the font lacks. Without this test, the
        // font's default glyph would be drawn in its place.
        if (GetGlyphIndicesW(dc_.get(), &wide, 1, &index, GGI_MARK_NONEXISTING_GLYPHS) ==
                GDI_ERROR ||
            index == 0xffff)
            return std::nullopt;
        // FIXED stores its fraction first, so {0, 1} is 1.0 and this is the identity matrix, which
        // GetGlyphOutlineW requires even when nothing is to be transformed.
        const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
        GLYPHMETRICS metrics{};
        const UINT format = GGO_NATIVE | GGO_UNHINTED;
        // With no buffer the call returns the bytes needed and fills the metrics. Zero is not a
        // failure: a space has no outline, and it leaves with an empty shape and its advance.
        const DWORD size = GetGlyphOutlineW(dc_.get(), c, format, &metrics, 0, nullptr, &identity);
        if (size == GDI_ERROR) return std::nullopt;
        Shape shape;
        shape.fills.push_back(SolidFill({255, 255, 255, 255}));
        shape.groups.push_back({1, 0});
        shape.usesNonZeroWinding = true;
        if (size > 0) {
            std::vector<BYTE> buffer(size);
            if (GetGlyphOutlineW(dc_.get(), c, format, &metrics, size, buffer.data(), &identity) ==
                GDI_ERROR)
                return std::nullopt;
            OutlineReader(shape).Read(buffer);
        }
        DeviceGlyph glyph;
        // In pixels of the 2048-pixel em, so it takes the same scale as the outline: 1024 pixels
        // become 4096, half of EmSquare.
        glyph.advance = metrics.gmCellIncX * kUnitScale;
        glyph.outline = std::make_shared<const Shape>(std::move(shape));
        return glyph;
    }

  private:
    // Members are destroyed in reverse order, so the font goes before the context, by then no
    // longer selected in it.
    DcPtr dc_;
    FontPtr font_;
    HGDIOBJ old_ = nullptr;
    double ascent_ = kEmPixels * kUnitScale * 0.9, descent_ = kEmPixels * kUnitScale * 0.2;
};

}  // namespace

std::unique_ptr<PlatformFace> OpenPlatformFace(const std::string& name, FontKind kind, bool bold,
                                               bool italic) {
    LOGFONTW wanted{};
    // Negative asks for the em height itself. A positive height would mean the whole cell with its
    // internal leading, and EmSquare would no longer match the glyphs.
    wanted.lfHeight = -kEmPixels;
    wanted.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    wanted.lfItalic = italic ? TRUE : FALSE;
    wanted.lfCharSet = kind == FontKind::Chinese ? GB2312_CHARSET : DEFAULT_CHARSET;
    // Keeps GDI to TrueType fonts where any are installed, since a bitmap font has no outline for
    // GetGlyphOutlineW to give.
    wanted.lfOutPrecision = OUT_TT_ONLY_PRECIS;
    wanted.lfQuality = ANTIALIASED_QUALITY;
    const std::wstring face = FaceNameOf(name, kind);
    // Copies at most 31 of the field's 32 characters. The last stays zero from the initialization
    // above, so a longer name is cut but still terminated.
    wcsncpy(wanted.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    // A memory context matching the screen, so no window is needed to read glyphs.
    DcPtr dc(CreateCompatibleDC(nullptr));
    if (!dc) return nullptr;
    FontPtr font(CreateFontIndirectW(&wanted));
    if (!font) return nullptr;
    return std::make_unique<GdiFace>(std::move(dc), std::move(font));
}

}  // namespace movie
