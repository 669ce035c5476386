#pragma once
// Writes movie files: the bit-level encoders of the format's records and a tag writer with helpers
// for the tags the engine understands. Used to build the suite's own sample movie and small
// fixtures; it writes what it is told, so it can also produce odd but well-formed files.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "movie/model.h"

namespace movie {

class BitWriter {
  public:
    void UB(uint32_t value, unsigned bits);
    void SB(int32_t value, unsigned bits);
    void FB(double value, unsigned bits);  // signed 16.16
    void Align();

    void U8(uint8_t v);
    void U16(uint16_t v);
    void U32(uint32_t v);
    void S16(int16_t v) { U16(static_cast<uint16_t>(v)); }
    void Fixed8(double v);  // signed 8.8
    void Bytes(std::span<const uint8_t> bytes);
    void String(const std::string& s);  // with its zero byte

    void WriteRect(const Rect& r);
    void WriteMatrix(const Matrix& m);
    void WriteColorTransform(const ColorTransform& cx, bool withAlpha);
    void WriteRgb(Rgba c);
    void WriteRgba(Rgba c);

    // The bytes so far; a partly filled last byte is included, padded with zero bits.
    std::vector<uint8_t> Take();
    size_t Size() const { return bytes_.size(); }

    // Smallest field widths that hold a value (a signed field always has room for its sign).
    static unsigned SignedBits(int64_t value);
    static unsigned UnsignedBits(uint64_t value);

  private:
    std::vector<uint8_t> bytes_;
    unsigned bitPos_ = 0;  // bits used in the last byte; 0 = aligned
};

// The simple timeline actions, for movies built by hand; EncodeActions writes them as the
// bytecode of a DoAction body (ending with the end action).
struct Action {
    enum class Op : uint8_t { Stop, Play, GotoFrame, GotoLabel, NextFrame, PrevFrame };
    Op op = Op::Stop;
    uint32_t frame = 0;  // GotoFrame: frame index from 0
    std::string label;   // GotoLabel
    bool play = false;   // goto and play: the goto is followed by Play
};
std::vector<uint8_t> EncodeActions(const std::vector<Action>& actions);

// Small constructors for the model's records, for movies built by hand.
FillStyle SolidFill(Rgba color);
FillStyle GradientFill(FillKind kind, const Matrix& matrix, std::vector<GradientStop> stops,
                       SpreadMode spread = SpreadMode::Pad,
                       InterpolationMode interpolation = InterpolationMode::Normal,
                       double focalPoint = 0);
FillStyle BitmapFill(FillKind kind, uint16_t bitmapId, const Matrix& matrix);
LineStyle SolidLine(uint16_t width, Rgba color);
Matrix Translation(double tx, double ty);
// zlib-compressed `data`, as the bitmap tags hold it.
std::vector<uint8_t> Compress(std::span<const uint8_t> data);
// A new character at `depth`.
PlaceObject Place(uint16_t depth, uint16_t characterId, const Matrix& matrix = {});
Action StopAction();
Action PlayAction();
Action NextFrameAction();
Action PrevFrameAction();
Action GotoFrameAction(uint32_t frameIndex, bool play = false);
Action GotoLabelAction(const std::string& label, bool play = false);

// The outline and styles of one shape, built the way the format stores it: style groups, then
// moves, style changes and edges. Style indexes passed to Fill0/Fill1/Line are those returned by
// AddFill/AddLine for the current group (counted from 1; 0 = none).
class ShapeBuilder {
  public:
    uint32_t AddFill(const FillStyle& fill);
    uint32_t AddLine(const LineStyle& line);
    // Starts a new style group (DefineShape2 and later): later AddFill/AddLine belong to it and
    // the current styles are cleared.
    ShapeBuilder& NewStyleGroup();

    ShapeBuilder& Fill0(uint32_t index);
    ShapeBuilder& Fill1(uint32_t index);
    ShapeBuilder& Line(uint32_t index);
    ShapeBuilder& MoveTo(int32_t x, int32_t y);
    ShapeBuilder& LineTo(int32_t x, int32_t y);
    ShapeBuilder& CurveTo(int32_t cx, int32_t cy, int32_t x, int32_t y);
    // A closed axis-aligned rectangle drawn clockwise from (x, y), starting with a move.
    ShapeBuilder& Rectangle(int32_t x, int32_t y, int32_t width, int32_t height);

    // Bounds default to the box around every point, widened by half the widest line.
    ShapeBuilder& Bounds(const Rect& bounds);
    ShapeBuilder& EdgeBounds(const Rect& bounds);  // DefineShape4
    ShapeBuilder& NonZeroWinding(bool on = true);  // DefineShape4

    // The DefineShape body (without tag header) for shape version 1..4.
    std::vector<uint8_t> Encode(uint16_t id, int shapeVersion) const;
    // The DefineMorphShape body (DefineMorphShape2 when `version2`) of a tween from this shape to
    // `end`: the first style group of each gives the start and end styles, pair by pair, and the
    // edges of each the start and end edges, in order (only moves count in `end`'s records).
    std::vector<uint8_t> EncodeMorph(uint16_t id, const ShapeBuilder& end, bool version2) const;
    // A font's glyph outline (the format's SHAPE: no styles of its own, fill 1 the text's
    // colour): the records with their fill and line selections.
    std::vector<uint8_t> EncodeGlyph() const;

  private:
    struct Group {
        std::vector<FillStyle> fills;
        std::vector<LineStyle> lines;
    };
    struct StyleChange {
        std::optional<uint32_t> fill0, fill1, line;
        std::optional<std::pair<int32_t, int32_t>> moveTo;
        std::optional<size_t> newGroup;
    };
    struct Straight {
        int32_t x, y;
    };
    struct Curve {
        int32_t cx, cy, x, y;
    };
    using Record = std::variant<StyleChange, Straight, Curve>;

    Rect Bounds() const;
    // Which style changes the records carry: all, the choice of styles but no new styles (the
    // start of a morph shape), or none, only moves (its end).
    enum class RecordStyles { All, Selections, None };
    void WriteRecords(BitWriter& w, int shapeVersion, unsigned fillBits, unsigned lineBits,
                      RecordStyles styles) const;
    StyleChange& PendingChange();
    void Extend(int32_t x, int32_t y);
    Rect PointBounds() const;

    std::vector<Group> groups_ = {Group{}};
    std::vector<Record> records_;
    std::optional<Rect> bounds_, edgeBounds_;
    bool nonZero_ = false;
    bool hasPoints_ = false;
    Rect pointBox_;
    int32_t penX_ = 0, penY_ = 0;
};

// A font for DefineFont2/DefineFont3: each glyph's character, outline (in em units: 1024 to
// the em, 20480 for DefineFont3) and advance.
struct FontGlyphSpec {
    uint16_t code = 0;
    ShapeBuilder outline;
    int16_t advance = 0;
};
struct FontSpec {
    std::string name;
    bool bold = false, italic = false;
    bool layout = true;  // ascent, descent, leading, advances and kerning are written
    bool wideOffsets = false;
    int16_t ascent = 0, descent = 0, leading = 0;
    std::vector<FontGlyphSpec> glyphs;
    struct Kerning {
        uint16_t first = 0, second = 0;
        int16_t adjustment = 0;
    };
    std::vector<Kerning> kerning;
};

// Tag codes the writer and the parser share.
namespace tag {
inline constexpr uint16_t kEnd = 0;
inline constexpr uint16_t kShowFrame = 1;
inline constexpr uint16_t kDefineShape = 2;
inline constexpr uint16_t kPlaceObject = 4;
inline constexpr uint16_t kRemoveObject = 5;
inline constexpr uint16_t kSetBackgroundColor = 9;
inline constexpr uint16_t kDoAction = 12;
inline constexpr uint16_t kDefineShape2 = 22;
inline constexpr uint16_t kPlaceObject2 = 26;
inline constexpr uint16_t kRemoveObject2 = 28;
inline constexpr uint16_t kDefineShape3 = 32;
inline constexpr uint16_t kDefineSprite = 39;
inline constexpr uint16_t kExportAssets = 56;
inline constexpr uint16_t kScriptLimits = 65;
inline constexpr uint16_t kDoInitAction = 59;
inline constexpr uint16_t kFrameLabel = 43;
inline constexpr uint16_t kFileAttributes = 69;
inline constexpr uint16_t kPlaceObject3 = 70;
inline constexpr uint16_t kDefineShape4 = 83;
inline constexpr uint16_t kDefineMorphShape = 46;
inline constexpr uint16_t kDefineMorphShape2 = 84;
inline constexpr uint16_t kDefineBits = 6;
inline constexpr uint16_t kDefineButton = 7;
inline constexpr uint16_t kJpegTables = 8;
inline constexpr uint16_t kDefineBitsLossless = 20;
inline constexpr uint16_t kDefineBitsJpeg2 = 21;
inline constexpr uint16_t kDefineButtonCxform = 23;
inline constexpr uint16_t kDefineButton2 = 34;
inline constexpr uint16_t kDefineBitsJpeg3 = 35;
inline constexpr uint16_t kDefineBitsLossless2 = 36;
inline constexpr uint16_t kDefineBitsJpeg4 = 90;
inline constexpr uint16_t kDefineFont = 10;
inline constexpr uint16_t kDefineText = 11;
inline constexpr uint16_t kDefineFontInfo = 13;
inline constexpr uint16_t kDefineText2 = 33;
inline constexpr uint16_t kDefineEditText = 37;
inline constexpr uint16_t kDefineFont2 = 48;
inline constexpr uint16_t kDefineFontInfo2 = 62;
inline constexpr uint16_t kDefineFontAlignZones = 73;
inline constexpr uint16_t kDefineFont3 = 75;
}  // namespace tag

struct SwfHeader {
    uint8_t version = 10;
    Compression compression = Compression::None;  // Lzma is not written: treated as None
    Rect stage{0, 550 * 20, 0, 400 * 20};
    double frameRate = 24;
    std::optional<uint16_t> frameCount;  // default: the number of ShowFrame tags written
};

// A sequence of tags: the main timeline of a movie, or the timeline of a sprite.
class SwfWriter {
  public:
    SwfWriter& Tag(uint16_t code, std::span<const uint8_t> body, bool longHeader = false);

    SwfWriter& SetBackgroundColor(Rgba color);
    SwfWriter& ShowFrame();
    SwfWriter& End();
    SwfWriter& FrameLabel(const std::string& name, bool namedAnchor = false);
    SwfWriter& DefineShape(uint16_t id, const ShapeBuilder& shape, int shapeVersion = 3);
    SwfWriter& DefineMorphShape(uint16_t id, const ShapeBuilder& start, const ShapeBuilder& end,
                                bool version2 = false);
    SwfWriter& PlaceObject1(uint16_t characterId, uint16_t depth, const Matrix& matrix = {},
                            const std::optional<ColorTransform>& cx = std::nullopt);
    // PlaceObject2 writes the fields of `place` that PlaceObject2 has; PlaceObject3 all of them.
    SwfWriter& PlaceObject2(const PlaceObject& place);
    SwfWriter& PlaceObject3(const PlaceObject& place);
    SwfWriter& RemoveObject1(uint16_t characterId, uint16_t depth);
    SwfWriter& RemoveObject2(uint16_t depth);
    // A sprite whose timeline is `timeline`'s tags (an End is added when missing).
    SwfWriter& DefineSprite(uint16_t id, const SwfWriter& timeline,
                            std::optional<uint16_t> frameCount = std::nullopt);
    // An Action with play set writes GotoFrame followed by Play.
    SwfWriter& DoAction(const std::vector<Action>& actions);
    SwfWriter& DoAction(std::span<const uint8_t> code);  // bytecode as it is
    SwfWriter& DoInitAction(uint16_t spriteId, std::span<const uint8_t> code);
    SwfWriter& ExportAssets(const std::vector<std::pair<uint16_t, std::string>>& names);
    // DefineFont2, or DefineFont3 when `font3`.
    SwfWriter& DefineFont(uint16_t id, const FontSpec& font, bool font3 = false);
    // DefineText from `text`'s id, bounds, matrix and runs (a record per run, each setting its
    // font, colour, offsets and height); DefineText2 (colours with alpha) when `withAlpha`.
    SwfWriter& DefineText(const StaticText& text, bool withAlpha = false);
    SwfWriter& DefineEditText(const EditText& text);

    // Bitmaps. Lossless data is given as it is before compression (colour table, then rows
    // padded as the format says); the writer compresses it. `format` is 3, 4 or 5.
    SwfWriter& DefineBitsLossless(uint16_t id, uint8_t format, uint16_t width, uint16_t height,
                                  std::span<const uint8_t> data, bool version2,
                                  uint16_t colorTableSize = 0);
    SwfWriter& JpegTables(std::span<const uint8_t> tables);
    SwfWriter& DefineBits(uint16_t id, std::span<const uint8_t> jpegData);
    // DefineBitsJPEG2 with `image` as it is (JPEG, PNG or GIF).
    SwfWriter& DefineBitsJpeg2(uint16_t id, std::span<const uint8_t> image);
    // DefineBitsJPEG3 (or 4, with a deblocking strength); `alpha`, a byte a pixel, is
    // compressed unless `alphaCompressed` says it already is.
    SwfWriter& DefineBitsJpeg3(uint16_t id, std::span<const uint8_t> image,
                               std::span<const uint8_t> alpha, bool alphaCompressed = false,
                               std::optional<uint16_t> deblocking = std::nullopt);
    // DefineButton2 (DefineButton when `version2` is off, which has no colour transforms) with
    // `records` and `actions`. DefineButton takes the code of the first action alone, whatever
    // its conditions.
    SwfWriter& DefineButton(uint16_t id, const std::vector<ButtonRecord>& records,
                            bool version2 = true, bool trackAsMenu = false,
                            const std::vector<ButtonAction>& actions = {});
    SwfWriter& DefineButtonCxform(uint16_t id, const ColorTransform& cx);

    uint16_t FramesShown() const { return framesShown_; }
    // The tags written so far, ending with End (added when the last tag is not one).
    std::vector<uint8_t> TagBytes() const;
    // A complete movie file: header, then TagBytes(), compressed when the header asks for it.
    std::vector<uint8_t> Finish(const SwfHeader& header = {}) const;

  private:
    SwfWriter& PlaceObject23(const PlaceObject& place, bool version3);
    // A tag of a character or sprite id followed by `bytes` as they are.
    SwfWriter& IdTag(uint16_t code, uint16_t id, std::span<const uint8_t> bytes);

    std::vector<uint8_t> tags_;
    uint16_t framesShown_ = 0;
    bool endsWithEnd_ = false;
};

}  // namespace movie
