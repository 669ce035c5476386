#pragma once
// The parsed, immutable form of a movie: header, character dictionary and timelines.
// Coordinates are in twips (1/20 pixel) unless a name says otherwise.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace movie {

// Sound (movie/sound/sound_model.h): held here by pointer only.
struct Sound;
struct FrameSounds;
struct SoundStreamHead;
struct ButtonSounds;

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Rgba&) const = default;
};

struct Rect {
    int32_t xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    int32_t Width() const { return xMax - xMin; }
    int32_t Height() const { return yMax - yMin; }
    bool operator==(const Rect&) const = default;
};

// x' = a*x + c*y + tx ; y' = b*x + d*y + ty  (the format's ScaleX, RotateSkew0, RotateSkew1,
// ScaleY, TranslateX, TranslateY in that order).
struct Matrix {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    bool operator==(const Matrix&) const = default;
};

// Channel' = Channel * mul + add, channels 0..255, order r, g, b, a.
struct ColorTransform {
    double mul[4] = {1, 1, 1, 1};
    double add[4] = {0, 0, 0, 0};
};

enum class SpreadMode : uint8_t { Pad = 0, Reflect = 1, Repeat = 2 };
enum class InterpolationMode : uint8_t { Normal = 0, Linear = 1 };

struct GradientStop {
    uint8_t ratio = 0;
    Rgba color;
};

struct Gradient {
    SpreadMode spread = SpreadMode::Pad;
    InterpolationMode interpolation = InterpolationMode::Normal;
    std::vector<GradientStop> stops;
    double focalPoint = 0;  // -1..1, focal radial gradients only
};

enum class FillKind : uint8_t {
    Solid,
    LinearGradient,
    RadialGradient,
    FocalRadialGradient,
    RepeatingBitmap,
    ClippedBitmap,
    NonSmoothedRepeatingBitmap,
    NonSmoothedClippedBitmap,
};

struct FillStyle {
    FillKind kind = FillKind::Solid;
    Rgba color;          // solid fills
    Matrix matrix;       // gradient and bitmap fills
    Gradient gradient;   // gradient fills
    uint16_t bitmapId = 0;
};

enum class CapStyle : uint8_t { Round = 0, None = 1, Square = 2 };
enum class JoinStyle : uint8_t { Round = 0, Bevel = 1, Miter = 2 };

struct LineStyle {
    uint16_t width = 0;  // twips
    Rgba color;
    CapStyle startCap = CapStyle::Round;
    CapStyle endCap = CapStyle::Round;
    JoinStyle join = JoinStyle::Round;
    double miterLimit = 3;  // 8.8 fixed in the file
    bool noHScale = false;
    bool noVScale = false;
    bool pixelHinting = false;
    bool noClose = false;
    std::optional<FillStyle> fill;  // line style 2 with a fill instead of a colour
};

// One edge of a shape, in the shape's own twips. Style indexes are positions in Shape::fills and
// Shape::lines counted from 1 (0 = none); the parser has already mapped each style group's local
// indexes to these shape-wide ones.
struct Edge {
    int32_t x0 = 0, y0 = 0;  // start
    int32_t cx = 0, cy = 0;  // control point (curves only)
    int32_t x1 = 0, y1 = 0;  // end
    bool curved = false;
    uint32_t fill0 = 0;
    uint32_t fill1 = 0;
    uint32_t line = 0;
};

// The styles of one style group (the initial styles, or one set of new styles): the format draws
// a group's fills, then its lines, before the next group. Ends are exclusive positions counted
// like Edge style indexes, so group k owns fills (previous fillEnd, fillEnd].
struct StyleGroup {
    uint32_t fillEnd = 0;
    uint32_t lineEnd = 0;
};

struct Shape {
    uint16_t id = 0;
    Rect bounds;
    Rect edgeBounds;  // DefineShape4 only; equals bounds otherwise
    bool usesNonZeroWinding = false;  // DefineShape4 UsesFillWindingRule
    std::vector<FillStyle> fills;
    std::vector<LineStyle> lines;
    std::vector<Edge> edges;  // in file order
    std::vector<StyleGroup> groups;  // at least one; in file order
};

// A shape tween: the same edges and styles at two ends, drawn at a placement's ratio between
// them. `start` holds the start styles and edges as a shape would; `end` the end styles and the
// end edges, whose style indexes repeat the start edge's at the same position.
struct MorphShape {
    uint16_t id = 0;
    Shape start;
    Shape end;
};

// The bytecode of one DoAction tag (or of a clip event's handler), kept whole: the script
// engine decodes it when it runs.
using ActionCode = std::shared_ptr<const std::vector<uint8_t>>;

struct ActionBlock {
    ActionCode code;
    size_t afterTags = 0;  // how many of the frame's display tags come before it in the file
};

// DoInitAction: runs once, before the frame's own actions, the first time the frame is reached.
struct InitActionBlock {
    uint16_t spriteId = 0;
    ActionCode code;
};

// A handler placed with an object (onClipEvent): the events it answers and its code.
struct ClipAction {
    uint32_t events = 0;  // the format's clip event flags
    uint8_t keyCode = 0;  // for the key-press event
    ActionCode code;
};

struct PlaceObject {
    uint16_t depth = 0;
    bool move = false;                     // modifies the object already at this depth
    std::optional<uint16_t> characterId;   // places (or replaces) a character
    std::optional<Matrix> matrix;
    std::optional<ColorTransform> colorTransform;
    std::optional<uint16_t> ratio;
    std::optional<std::string> name;
    std::optional<uint16_t> clipDepth;
    // PlaceObject3 fields, parsed for later use.
    std::optional<uint8_t> blendMode;
    std::optional<std::vector<uint8_t>> filterData;  // raw filter list bytes
    std::optional<bool> cacheAsBitmap;
    std::optional<bool> visible;
    std::optional<Rgba> backgroundColor;
    std::optional<std::string> className;
    std::vector<ClipAction> clipActions;
};

struct RemoveObject {
    uint16_t depth = 0;
    std::optional<uint16_t> characterId;  // RemoveObject (version 1) names it
};

using DisplayTag = std::variant<PlaceObject, RemoveObject>;

struct Frame {
    std::vector<DisplayTag> displayTags;  // in file order
    std::vector<ActionBlock> actions;     // DoAction tags of this frame, in order
    std::vector<InitActionBlock> initActions;
    std::optional<std::string> label;
    std::shared_ptr<const FrameSounds> sounds;  // null when the frame does nothing with sound
};

struct Timeline {
    std::vector<Frame> frames;  // one per ShowFrame (a trailing frame without ShowFrame counts too)
    // The tags end with End right after a ShowFrame. Only such a timeline loops back to its
    // first frame; one that ends otherwise stays on its last frame, as if more were to come.
    bool endsCleanly = true;
    std::map<std::string, uint32_t> labels;  // label -> frame index
    // The first soundtrack head of the timeline, null without one (each block keeps its own).
    std::shared_ptr<const SoundStreamHead> soundStream;
    std::optional<uint32_t> FrameOfLabel(const std::string& label) const;
};

struct Sprite {
    uint16_t id = 0;
    uint16_t headerFrameCount = 0;
    // Bytes of the sprite's own tags (its tag's body after the id and the frame count): what a
    // clip of it reports as its size in bytes.
    uint32_t tagBytes = 0;
    Timeline timeline;
};

// What a bitmap's tag carried, for telling a user why a picture looks as it does.
enum class BitmapEncoding : uint8_t {
    Jpeg,
    Png,
    Gif,
    ColorMapped8,  // lossless, 8-bit indexes into a colour table
    Rgb15,         // lossless, 15-bit colour
    Rgb24,         // lossless, 24-bit colour (32 bits a pixel in the file)
};

// A bitmap character, decoded when the movie is read. Pixels are premultiplied RGBA rows, top
// to bottom; a bitmap whose data could not be decoded keeps its id and size (0 x 0 when even
// that was unknown) but no pixels, and fills that use it draw nothing.
struct Bitmap {
    uint16_t id = 0;
    uint16_t tagCode = 0;  // the tag that defined it
    BitmapEncoding encoding = BitmapEncoding::Jpeg;
    bool hasAlpha = false;
    int width = 0, height = 0;
    std::shared_ptr<const std::vector<uint8_t>> pixels;  // width * height * 4 bytes, or null
};

// Button states, as the record flags give them.
inline constexpr uint8_t kButtonUp = 0x01;
inline constexpr uint8_t kButtonOver = 0x02;
inline constexpr uint8_t kButtonDown = 0x04;
inline constexpr uint8_t kButtonHitTest = 0x08;

struct ButtonRecord {
    uint8_t states = 0;  // kButton* flags
    uint16_t characterId = 0;
    uint16_t depth = 0;
    Matrix matrix;
    ColorTransform colorTransform;
    std::optional<std::vector<uint8_t>> filterData;  // raw filter list, as PlaceObject3 keeps it
    uint8_t blendMode = 0;
};

// The transitions a button's actions answer, as the bits of BUTTONCONDACTION's conditions
// (the key code sits above them, in bits 9 to 15).
inline constexpr uint16_t kCondIdleToOverUp = 0x0001;
inline constexpr uint16_t kCondOverUpToIdle = 0x0002;
inline constexpr uint16_t kCondOverUpToOverDown = 0x0004;
inline constexpr uint16_t kCondOverDownToOverUp = 0x0008;
inline constexpr uint16_t kCondOverDownToOutDown = 0x0010;
inline constexpr uint16_t kCondOutDownToOverDown = 0x0020;
inline constexpr uint16_t kCondOutDownToIdle = 0x0040;
inline constexpr uint16_t kCondIdleToOverDown = 0x0080;
inline constexpr uint16_t kCondOverDownToIdle = 0x0100;

struct ButtonAction {
    uint16_t conditions = 0;  // kCond* bits
    uint8_t keyCode = 0;      // 0: no key
    ActionCode code;
};

struct Button {
    uint16_t id = 0;
    uint16_t tagCode = 0;
    bool trackAsMenu = false;
    std::vector<ButtonRecord> records;  // in file order, every state (hit area included)
    // The up, over and down states as one-frame timelines, so that each is shown (and its
    // sprites run) as a sprite's would be.
    Sprite upState;
    Sprite overState;
    Sprite downState;
    // DefineButton's one list of actions comes as an action for release inside.
    std::vector<ButtonAction> actions;
    std::shared_ptr<const ButtonSounds> sounds;  // DefineButtonSound, null without one

    const Sprite& State(uint8_t state) const {
        return state == kButtonDown ? downState : state == kButtonOver ? overState : upState;
    }
};

// Text (movie/text/): a font's glyph outlines, and texts laid out once when read.
struct TextLayout;  // movie/text/text_layout.h

struct Font {
    uint16_t id = 0;
    std::string name;
    bool bold = false, italic = false;
    // Glyph outlines are in units of 1/emSquare of the text height: 1024, or 20480 for
    // DefineFont3.
    double emSquare = 1024;
    std::vector<std::shared_ptr<const Shape>> glyphs;
    std::vector<uint16_t> codes;     // the character of each glyph, when the movie gives them
    std::vector<int16_t> advances;   // em units; empty without a layout
    int16_t ascent = 0, descent = 0, leading = 0;  // em units; zero without a layout
    // Kerning pairs (first code << 16 | second code) to the adjustment of the first advance.
    std::map<uint32_t, int16_t> kerning;
};

struct TextGlyph {
    uint32_t index = 0;
    int32_t advance = 0;  // twips
};

// One record of a static text: the glyphs of one run and what the record set for them.
struct TextRun {
    uint16_t fontId = 0;
    Rgba color;
    int32_t x = 0, y = 0;  // the pen at the run's first glyph, twips
    uint16_t height = 0;   // twips
    std::vector<TextGlyph> glyphs;
};

struct StaticText {
    uint16_t id = 0;
    Rect bounds;
    Matrix matrix;
    std::vector<TextRun> runs;
    std::shared_ptr<const TextLayout> layout;
};

enum class TextAlign : uint8_t { Left = 0, Right = 1, Center = 2, Justify = 3 };

struct EditText {
    uint16_t id = 0;
    Rect bounds;
    bool wordWrap = false, multiline = false, password = false, readOnly = false;
    bool autoSize = false, noSelect = false, border = false, html = false, useOutlines = false;
    std::optional<uint16_t> fontId;
    std::string fontClass;
    uint16_t fontHeight = 240;  // twips
    std::optional<Rgba> color;
    std::optional<uint16_t> maxLength;
    TextAlign align = TextAlign::Left;
    uint16_t leftMargin = 0, rightMargin = 0, indent = 0;
    int16_t leading = 0;
    std::string variableName;
    std::string initialText;
    std::shared_ptr<const TextLayout> layout;
};

using Character =
    std::variant<Shape, Sprite, MorphShape, Bitmap, Button, Font, StaticText, EditText>;

enum class Compression : uint8_t { None, Zlib, Lzma };

struct Movie {
    uint8_t version = 0;
    Compression compression = Compression::None;
    uint32_t fileLength = 0;  // from the header
    Rect stage;               // twips; may not start at 0,0
    double frameRate = 0;     // frames per second
    uint16_t headerFrameCount = 0;
    std::optional<Rgba> background;
    // The levels of recursion the movie's scripts may reach, when the movie sets them.
    std::optional<uint16_t> maxRecursion;
    std::map<uint16_t, std::shared_ptr<const Character>> characters;
    Timeline root;
    std::map<uint16_t, uint32_t> tagCounts;  // tag code -> how many (all timelines)
    std::map<std::string, uint16_t> exports;  // ExportAssets: linkage name -> character
    // DefineSound. Sound ids share the characters' numbering; a sound is not a character that
    // can be placed, so it is kept apart.
    std::map<uint16_t, std::shared_ptr<const Sound>> sounds;

    const Character* Find(uint16_t id) const;
};

}  // namespace movie
