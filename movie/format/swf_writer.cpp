/*
 * Turns movie records into the bytes of an SWF file. BitWriter packs bit fields and byte-aligned
 * numbers into one buffer, which Take hands over when a body is complete. ShapeBuilder keeps
 * outlines in absolute coordinates and its style groups apart from its records; deltas, edge
 * splits and bit widths are worked out only when it is encoded. SwfWriter puts a header on every
 * body through Tag and appends it to tags_, so tags come out in call order and a character has to
 * be defined before a tag places it. Finish wraps a copy of those tags in the file header and
 * compresses it on request.
 */
#include "movie/format/swf_writer.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace movie {

namespace {

// Scales and rounds to the nearest integer: 1.5 at scale 65536 gives 98304, and at scale 1 the
// value is simply rounded.
int32_t ToFixed(double value, double scale) {
    double v = std::round(value * scale);
    // The clamp must come before the cast, because converting a double outside the int32_t range
    // is undefined behaviour.
    v = std::clamp(v, double(std::numeric_limits<int32_t>::min()),
                   double(std::numeric_limits<int32_t>::max()));
    return static_cast<int32_t>(v);
}

// Edge deltas are stored in at most 17 bits (a 4-bit count plus 2).
constexpr unsigned kMaxEdgeBits = 17;

// The returned byte is the first one of a fill style, and it tells the reader which layout
// follows. Adding a kind here also needs a matching case in WriteFillStyle and WriteMorphFill,
// whose default branches write the bitmap layout.
uint8_t FillTypeCode(FillKind kind) {
    switch (kind) {
        case FillKind::Solid:
            return 0x00;
        case FillKind::LinearGradient:
            return 0x10;
        case FillKind::RadialGradient:
            return 0x12;
        case FillKind::FocalRadialGradient:
            return 0x13;
        case FillKind::RepeatingBitmap:
            return 0x40;
        case FillKind::ClippedBitmap:
            return 0x41;
        case FillKind::NonSmoothedRepeatingBitmap:
            return 0x42;
        case FillKind::NonSmoothedClippedBitmap:
            return 0x43;
    }
    return 0x00;
}

// The colour's size depends on the version, three bytes or four, so the same version must be
// passed down through a whole shape.
void WriteColor(BitWriter& w, Rgba c, int shapeVersion) {
    if (shapeVersion >= 3)
        w.WriteRgba(c);
    else
        w.WriteRgb(c);
}

void WriteFillStyle(BitWriter& w, const FillStyle& fill, int shapeVersion) {
    w.U8(FillTypeCode(fill.kind));
    switch (fill.kind) {
        case FillKind::Solid:
            WriteColor(w, fill.color, shapeVersion);
            break;
        case FillKind::LinearGradient:
        case FillKind::RadialGradient:
        case FillKind::FocalRadialGradient: {
            w.WriteMatrix(fill.matrix);
            const Gradient& g = fill.gradient;
            // The count field below has 4 bits, so stops after the fifteenth are dropped; 20 stops
            // are written as 15.
            size_t count = std::min<size_t>(g.stops.size(), 15);
            // Spread, interpolation and count fill exactly one byte (2 + 2 + 4 bits), so the first
            // stop's ratio follows with no padding.
            w.UB(static_cast<uint32_t>(g.spread), 2);
            w.UB(static_cast<uint32_t>(g.interpolation), 2);
            w.UB(static_cast<uint32_t>(count), 4);
            for (size_t i = 0; i < count; ++i) {
                w.U8(g.stops[i].ratio);
                WriteColor(w, g.stops[i].color, shapeVersion);
            }
            // The focal point exists only in the focal kind's layout; writing it for the other
            // gradients would shift everything after it by two bytes.
            if (fill.kind == FillKind::FocalRadialGradient) w.Fixed8(g.focalPoint);
            break;
        }
        default:
            // The bitmap kinds share one layout, since smoothing and repeating are told apart by
            // the type code alone.
            w.U16(fill.bitmapId);
            w.WriteMatrix(fill.matrix);
            break;
    }
}

void WriteLineStyle(BitWriter& w, const LineStyle& line, int shapeVersion) {
    w.U16(line.width);
    // Before version 4 a line is just a width and a colour, so caps, joins, flags and a fill set
    // on the line are not stored.
    if (shapeVersion < 4) {
        WriteColor(w, line.color, shapeVersion);
        return;
    }
    // The flags from here to the end cap add up to 16 bits, two whole bytes. The start cap sits in
    // the first byte and the end cap in the last two bits of the second, so the order of these
    // calls matters.
    w.UB(static_cast<uint32_t>(line.startCap), 2);
    w.UB(static_cast<uint32_t>(line.join), 2);
    w.UB(line.fill ? 1 : 0, 1);
    w.UB(line.noHScale, 1);
    w.UB(line.noVScale, 1);
    w.UB(line.pixelHinting, 1);
    w.UB(0, 5);
    w.UB(line.noClose, 1);
    w.UB(static_cast<uint32_t>(line.endCap), 2);
    // The miter limit is present only for miter joins; the reader decides from the join bits
    // whether to expect it.
    if (line.join == JoinStyle::Miter) w.Fixed8(line.miterLimit);
    // A fill takes the place of the colour, as announced by the flag bit above, so exactly one of
    // the two is written.
    if (line.fill)
        WriteFillStyle(w, *line.fill, shapeVersion);
    else
        w.WriteRgba(line.color);
}

void WriteCount(BitWriter& w, size_t count, bool extendedAllowed) {
    // A byte of 0xff announces a 16-bit count, so it can't stand for 255 itself. A count of 254 is
    // the single byte fe, while 255 becomes ff ff 00. Where the long form isn't allowed the count
    // stops at 254.
    if (count >= 0xff && extendedAllowed) {
        w.U8(0xff);
        w.U16(static_cast<uint16_t>(std::min<size_t>(count, 0xffff)));
    } else {
        w.U8(static_cast<uint8_t>(std::min<size_t>(count, 0xfe)));
    }
}

}  // namespace

// ---- Record constructors ----

FillStyle SolidFill(Rgba color) {
    FillStyle fill;
    fill.color = color;
    return fill;
}

// The stops are taken by value and moved into the fill. The focal point is stored for every kind
// but written only for the focal one.
FillStyle GradientFill(FillKind kind, const Matrix& matrix, std::vector<GradientStop> stops,
                       SpreadMode spread, InterpolationMode interpolation, double focalPoint) {
    FillStyle fill;
    fill.kind = kind;
    fill.matrix = matrix;
    fill.gradient.stops = std::move(stops);
    fill.gradient.spread = spread;
    fill.gradient.interpolation = interpolation;
    fill.gradient.focalPoint = focalPoint;
    return fill;
}

FillStyle BitmapFill(FillKind kind, uint16_t bitmapId, const Matrix& matrix) {
    FillStyle fill;
    fill.kind = kind;
    fill.bitmapId = bitmapId;
    fill.matrix = matrix;
    return fill;
}

LineStyle SolidLine(uint16_t width, Rgba color) {
    LineStyle line;
    line.width = width;
    line.color = color;
    return line;
}

Matrix Translation(double tx, double ty) {
    Matrix m;
    m.tx = tx;
    m.ty = ty;
    return m;
}

PlaceObject Place(uint16_t depth, uint16_t characterId, const Matrix& matrix) {
    PlaceObject place;
    place.depth = depth;
    place.characterId = characterId;
    place.matrix = matrix;
    return place;
}

namespace {
// Sets the operation alone; frame, label and play keep the defaults of Action unless the caller
// fills them in.
Action MakeAction(Action::Op op) {
    Action action;
    action.op = op;
    return action;
}
}  // namespace

Action StopAction() {
    return MakeAction(Action::Op::Stop);
}
Action PlayAction() {
    return MakeAction(Action::Op::Play);
}
Action NextFrameAction() {
    return MakeAction(Action::Op::NextFrame);
}
Action PrevFrameAction() {
    return MakeAction(Action::Op::PrevFrame);
}

// The index is kept in 32 bits here and capped at 65535 when EncodeActions writes it. The play
// flag becomes a separate play operation after the jump.
Action GotoFrameAction(uint32_t frameIndex, bool play) {
    Action action = MakeAction(Action::Op::GotoFrame);
    action.frame = frameIndex;
    action.play = play;
    return action;
}

Action GotoLabelAction(const std::string& label, bool play) {
    Action action = MakeAction(Action::Op::GotoLabel);
    action.label = label;
    action.play = play;
    return action;
}

// ---- BitWriter ----

void BitWriter::UB(uint32_t value, unsigned bits) {
    // Bits go out from the highest of the field to the lowest, filling each byte from its top.
    // From an empty buffer, UB(5, 3) gives the byte a0, binary 101 followed by five free bits. A
    // width of 0 writes nothing, and the width must not pass 32 because of the shift.
    for (unsigned i = bits; i > 0; --i) {
        // A position of 0 means that no byte is partly filled, so a fresh zero byte is started;
        // the line below only sets bits in it.
        if (bitPos_ == 0) bytes_.push_back(0);
        uint32_t bit = (value >> (i - 1)) & 1;
        bytes_.back() |= static_cast<uint8_t>(bit << (7 - bitPos_));
        bitPos_ = (bitPos_ + 1) % 8;
    }
}

void BitWriter::SB(int32_t value, unsigned bits) {
    // The cast keeps the two's complement pattern and UB sends its low bits: -3 in 3 bits is 101.
    // The caller picks a width that fits, normally with SignedBits, or the sign is lost.
    UB(static_cast<uint32_t>(value), bits);
}

void BitWriter::FB(double value, unsigned bits) {
    SB(ToFixed(value, 65536.0), bits);
}

void BitWriter::Align() {
    // The unused bits of the last byte are already zero, so moving the position is enough. A
    // second call changes nothing.
    bitPos_ = 0;
}

void BitWriter::U8(uint8_t v) {
    // Aligning first means that a byte-sized value never lands inside a bit field. It also closes
    // a run of UB calls, so U16, U32 and the colour writers, which are built on this method, need
    // no Align of their own.
    Align();
    bytes_.push_back(v);
}

void BitWriter::U16(uint16_t v) {
    // The low byte goes first, so 0x1234 is stored as 34 12; U32 applies the same order to its
    // halves.
    U8(static_cast<uint8_t>(v));
    U8(static_cast<uint8_t>(v >> 8));
}

void BitWriter::U32(uint32_t v) {
    U16(static_cast<uint16_t>(v));
    U16(static_cast<uint16_t>(v >> 16));
}

void BitWriter::Fixed8(double v) {
    // Stores 8 fraction bits: 1.5 becomes 384, the bytes 80 01. The clamp keeps 128 from wrapping
    // round to a negative number; it is stored as 32767, just under 128.
    S16(static_cast<int16_t>(std::clamp(ToFixed(v, 256.0), -32768, 32767)));
}

void BitWriter::Bytes(std::span<const uint8_t> bytes) {
    Align();
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
}

void BitWriter::String(const std::string& s) {
    Align();
    bytes_.insert(bytes_.end(), s.begin(), s.end());
    // The zero byte ends the string for the reader, which gets no length, so a zero inside the
    // text would cut it short.
    bytes_.push_back(0);
}

unsigned BitWriter::SignedBits(int64_t value) {
    // A negative number is inverted first, since two's complement reaches one further below zero
    // than above: -4 inverts to 3 and needs 3 bits, while 4 needs 4. The extra bit is the sign, so
    // zero still takes 1.
    uint64_t magnitude = value < 0 ? ~static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    return UnsignedBits(magnitude) + 1;
}

unsigned BitWriter::UnsignedBits(uint64_t value) {
    // Counts the shifts until nothing is left, so 0 needs 0 bits, 1 needs 1 and 5 needs 3. Style
    // selections rely on the zero case: with no styles there is nothing to select and the field
    // vanishes.
    unsigned bits = 0;
    while (value) {
        ++bits;
        value >>= 1;
    }
    return bits;
}

// The four sides share the width of the widest. For a box from 0 to 12800 by 0 to 9600 that is 15
// bits, so 5 + 4 * 15 = 65 bits, padded to 9 bytes.
void BitWriter::WriteRect(const Rect& r) {
    Align();
    unsigned n =
        std::max({SignedBits(r.xMin), SignedBits(r.xMax), SignedBits(r.yMin), SignedBits(r.yMax)});
    // The width itself is stored in 5 bits, which can't hold more than 31.
    n = std::min(n, 31u);
    UB(n, 5);
    SB(r.xMin, n);
    SB(r.xMax, n);
    SB(r.yMin, n);
    SB(r.yMax, n);
    Align();
}

// Parts that would change nothing are left out. The identity matrix takes 7 bits, two clear flags
// and a zero width, and so one zero byte.
void BitWriter::WriteMatrix(const Matrix& m) {
    Align();
    int32_t a = ToFixed(m.a, 65536.0), d = ToFixed(m.d, 65536.0);
    int32_t b = ToFixed(m.b, 65536.0), c = ToFixed(m.c, 65536.0);
    int32_t tx = ToFixed(m.tx, 1.0), ty = ToFixed(m.ty, 1.0);
    // The test uses the rounded fixed-point values, not the doubles, so a scale of 1.000001, which
    // rounds to 65536, counts as no scale.
    bool hasScale = a != 65536 || d != 65536;
    UB(hasScale, 1);
    if (hasScale) {
        unsigned n = std::min(std::max(SignedBits(a), SignedBits(d)), 31u);
        UB(n, 5);
        SB(a, n);
        SB(d, n);
    }
    bool hasRotate = b != 0 || c != 0;
    UB(hasRotate, 1);
    if (hasRotate) {
        unsigned n = std::min(std::max(SignedBits(b), SignedBits(c)), 31u);
        UB(n, 5);
        SB(b, n);
        SB(c, n);
    }
    // Translation has no flag of its own, so a width of 0 stands for none; SignedBits alone would
    // give 1 for two zeros.
    unsigned n = (tx == 0 && ty == 0) ? 0 : std::min(std::max(SignedBits(tx), SignedBits(ty)), 31u);
    UB(n, 5);
    SB(tx, n);
    SB(ty, n);
    Align();
}

void BitWriter::WriteColorTransform(const ColorTransform& cx, bool withAlpha) {
    Align();
    int channels = withAlpha ? 4 : 3;
    int32_t mul[4], add[4];
    bool hasMul = false, hasAdd = false;
    unsigned n = 1;
    for (int i = 0; i < channels; ++i) {
        // The width field has 4 bits, so a value may take at most 15, which is the range -16384 to
        // 16383. Clamping both lists here keeps n from overflowing that field.
        mul[i] = std::clamp(ToFixed(cx.mul[i], 256.0), -16384, 16383);
        add[i] = std::clamp(ToFixed(cx.add[i], 1.0), -16384, 16383);
        hasMul = hasMul || mul[i] != 256;
        hasAdd = hasAdd || add[i] != 0;
    }
    for (int i = 0; i < channels; ++i) {
        // Only the lists that will be written count towards the shared width. With alpha halved
        // and the rest untouched, the multipliers are 256, 256, 256 and 128; 256 needs 10 bits, so
        // n is 10 and no addends are stored.
        if (hasMul) n = std::max(n, SignedBits(mul[i]));
        if (hasAdd) n = std::max(n, SignedBits(add[i]));
    }
    // The flag for the addends comes first although the multipliers are written first; the reader
    // expects this crossed order.
    UB(hasAdd, 1);
    UB(hasMul, 1);
    UB(n, 4);
    if (hasMul)
        for (int i = 0; i < channels; ++i) SB(mul[i], n);
    if (hasAdd)
        for (int i = 0; i < channels; ++i) SB(add[i], n);
    Align();
}

void BitWriter::WriteRgb(Rgba c) {
    U8(c.r);
    U8(c.g);
    U8(c.b);
}

void BitWriter::WriteRgba(Rgba c) {
    WriteRgb(c);
    U8(c.a);
}

std::vector<uint8_t> BitWriter::Take() {
    // The buffer is moved out, so the position has to go back to 0. Otherwise the next UB would
    // try to set bits in the last byte of an empty buffer. After this the writer can start a new
    // body.
    bitPos_ = 0;
    return std::move(bytes_);
}

// ---- ShapeBuilder ----

uint32_t ShapeBuilder::AddFill(const FillStyle& fill) {
    groups_.back().fills.push_back(fill);
    // The size after the push is the new style's index counted from 1, which leaves 0 to mean no
    // style. Indexes start again in each group, so one returned before NewStyleGroup doesn't carry
    // over to the group after it.
    return static_cast<uint32_t>(groups_.back().fills.size());
}

uint32_t ShapeBuilder::AddLine(const LineStyle& line) {
    groups_.back().lines.push_back(line);
    return static_cast<uint32_t>(groups_.back().lines.size());
}

ShapeBuilder& ShapeBuilder::NewStyleGroup() {
    // The record keeps the group's position, not its contents, so styles added after this call
    // still belong to it and are picked up at encoding time.
    groups_.push_back({});
    // Clearing the styles explicitly in the same record keeps the meaning independent of how a
    // reader treats selections that are not repeated after new styles.
    StyleChange change;
    change.newGroup = groups_.size() - 1;
    change.fill0 = change.fill1 = change.line = 0;
    records_.push_back(change);
    return *this;
}

// Collects the selections and the move made between two edges into one record: Fill1, Line and
// MoveTo in a row fill a single change, and setting the same field twice keeps the last value. The
// reference is good only until the next record is pushed, as that may move the vector's storage.
ShapeBuilder::StyleChange& ShapeBuilder::PendingChange() {
    if (!records_.empty()) {
        // A change that opens a group is never reused. Its selections are written before the new
        // styles and with the old bit widths, so an index into the new group has to go in a record
        // of its own.
        if (auto* change = std::get_if<StyleChange>(&records_.back()); change && !change->newGroup)
            return *change;
    }
    records_.push_back(StyleChange{});
    return std::get<StyleChange>(records_.back());
}

ShapeBuilder& ShapeBuilder::Fill0(uint32_t index) {
    PendingChange().fill0 = index;
    return *this;
}

ShapeBuilder& ShapeBuilder::Fill1(uint32_t index) {
    PendingChange().fill1 = index;
    return *this;
}

ShapeBuilder& ShapeBuilder::Line(uint32_t index) {
    PendingChange().line = index;
    return *this;
}

void ShapeBuilder::Extend(int32_t x, int32_t y) {
    // The first point sets the whole box, since growing from a zero box would pull the origin into
    // it.
    if (!hasPoints_) {
        pointBox_ = {x, x, y, y};
        hasPoints_ = true;
        return;
    }
    pointBox_.xMin = std::min(pointBox_.xMin, x);
    pointBox_.xMax = std::max(pointBox_.xMax, x);
    pointBox_.yMin = std::min(pointBox_.yMin, y);
    pointBox_.yMax = std::max(pointBox_.yMax, y);
}

ShapeBuilder& ShapeBuilder::MoveTo(int32_t x, int32_t y) {
    // The move joins any selections waiting in the current change, so styles may be chosen before
    // or after it as long as no edge comes between.
    PendingChange().moveTo = std::pair{x, y};
    penX_ = x;
    penY_ = y;
    Extend(x, y);
    return *this;
}

ShapeBuilder& ShapeBuilder::LineTo(int32_t x, int32_t y) {
    // Edges keep absolute end points. EdgeEncoder turns them into deltas, so here no limit on
    // length applies.
    records_.push_back(Straight{x, y});
    penX_ = x;
    penY_ = y;
    Extend(x, y);
    return *this;
}

ShapeBuilder& ShapeBuilder::CurveTo(int32_t cx, int32_t cy, int32_t x, int32_t y) {
    records_.push_back(Curve{cx, cy, x, y});
    penX_ = x;
    penY_ = y;
    // A quadratic curve stays inside the triangle of its start, control and end points, so
    // counting the control point makes the box cover the curve, though the box may be larger than
    // needed.
    Extend(cx, cy);
    Extend(x, y);
    return *this;
}

ShapeBuilder& ShapeBuilder::Rectangle(int32_t x, int32_t y, int32_t width, int32_t height) {
    // Draws with the styles selected beforehand: one move, then four edges that return to the
    // start so that the outline is closed.
    return MoveTo(x, y)
        .LineTo(x + width, y)
        .LineTo(x + width, y + height)
        .LineTo(x, y + height)
        .LineTo(x, y);
}

ShapeBuilder& ShapeBuilder::Bounds(const Rect& bounds) {
    bounds_ = bounds;
    return *this;
}

ShapeBuilder& ShapeBuilder::EdgeBounds(const Rect& bounds) {
    edgeBounds_ = bounds;
    return *this;
}

ShapeBuilder& ShapeBuilder::NonZeroWinding(bool on) {
    nonZero_ = on;
    return *this;
}

Rect ShapeBuilder::PointBounds() const {
    // Covers points only, without line widths; a shape with no points gives a default rectangle.
    return hasPoints_ ? pointBox_ : Rect{};
}

namespace {

// Writes edges as deltas from the pen position in x and y, which each method moves on once its
// record is out. WriteRecords must set the position after a move, or the next edge would be
// measured from the wrong place.
struct EdgeEncoder {
    BitWriter& w;
    int32_t x = 0, y = 0;

    void Straight(int32_t toX, int32_t toY) {
        // Widened to 64 bits because the difference of two int32_t values can overflow 32.
        int64_t dx = int64_t(toX) - x, dy = int64_t(toY) - y;
        // At least 2 bits, as the count is stored less 2.
        unsigned n = std::max({BitWriter::SignedBits(dx), BitWriter::SignedBits(dy), 2u});
        if (n > kMaxEdgeBits) {
            // An edge that is too long is halved until each piece fits. A delta of 100000 needs 18
            // bits and becomes two of 50000 at 17 bits. The first call leaves the pen at the
            // middle, so the second covers just the rest.
            int32_t midX = static_cast<int32_t>(x + dx / 2),
                    midY = static_cast<int32_t>(y + dy / 2);
            Straight(midX, midY);
            Straight(toX, toY);
            return;
        }
        w.UB(1, 1);  // edge
        w.UB(1, 1);  // straight
        w.UB(n - 2, 4);
        // A slanted edge stores both deltas; a vertical or horizontal one stores a direction bit
        // and a single delta. An edge of no length takes the vertical form with a delta of 0.
        if (dx != 0 && dy != 0) {
            w.UB(1, 1);
            w.SB(static_cast<int32_t>(dx), n);
            w.SB(static_cast<int32_t>(dy), n);
        } else if (dx == 0) {
            w.UB(0, 1);
            w.UB(1, 1);
            w.SB(static_cast<int32_t>(dy), n);
        } else {
            w.UB(0, 1);
            w.UB(0, 1);
            w.SB(static_cast<int32_t>(dx), n);
        }
        x = toX;
        y = toY;
    }

    void Curve(int32_t cx, int32_t cy, int32_t toX, int32_t toY) {
        // The control point is measured from the pen, but the end point from the control point,
        // not from the pen.
        int64_t d[4] = {int64_t(cx) - x, int64_t(cy) - y, int64_t(toX) - cx, int64_t(toY) - cy};
        unsigned n = 2;
        for (int64_t v : d) n = std::max(n, BitWriter::SignedBits(v));
        if (n > kMaxEdgeBits) {
            // Too long for one record: split at the middle of the curve.
            auto mid = [](int64_t a, int64_t b) { return static_cast<int32_t>((a + b) / 2); };
            // All the midpoints are worked out before the first recursive call, because that call
            // moves x and y. With the pen at 0, the control point at 80000 and the end at 160000,
            // the halves bend at 40000 and 120000 and meet at 80000. Each delta is then 40000,
            // which fits in 17 bits.
            int32_t c1x = mid(x, cx), c1y = mid(y, cy);
            int32_t c2x = mid(cx, toX), c2y = mid(cy, toY);
            int32_t mx = mid(c1x, c2x), my = mid(c1y, c2y);
            Curve(c1x, c1y, mx, my);
            Curve(c2x, c2y, toX, toY);
            return;
        }
        w.UB(1, 1);  // edge
        w.UB(0, 1);  // curved
        w.UB(n - 2, 4);
        for (int64_t v : d) w.SB(static_cast<int32_t>(v), n);
        x = toX;
        y = toY;
    }
};

}  // namespace

Rect ShapeBuilder::Bounds() const {
    // A box set by the caller is used as it is, with no room added for lines.
    if (bounds_) return *bounds_;
    Rect bounds = PointBounds();
    uint16_t widest = 0;
    for (const Group& g : groups_)
        for (const LineStyle& l : g.lines) widest = std::max(widest, l.width);
    // A line spreads half its width to each side of its path, so the widest line of any group sets
    // the margin; a width of 20 adds 10 on every side.
    const int32_t pad = widest / 2;
    return {bounds.xMin - pad, bounds.xMax + pad, bounds.yMin - pad, bounds.yMax + pad};
}

// Builds the body of a shape tag: id, bounds, the first group's styles, the index widths and then
// the records. Styles of later groups are not listed here; WriteRecords places them at the record
// that opens their group.
std::vector<uint8_t> ShapeBuilder::Encode(uint16_t id, int shapeVersion) const {
    shapeVersion = std::clamp(shapeVersion, 1, 4);
    BitWriter w;
    w.U16(id);
    w.WriteRect(Bounds());
    if (shapeVersion == 4) {
        // The edge bounds leave out line widths, unlike the bounds before them, so the fallback is
        // the plain point box.
        w.WriteRect(edgeBounds_.value_or(PointBounds()));
        bool scaling = false, nonScaling = false;
        for (const Group& g : groups_)
            for (const LineStyle& l : g.lines) {
                // A line held back in just one direction already counts as non-scaling. Both flags
                // may end up set when the lines differ, and both stay clear when there are none.
                bool fixed = l.noHScale || l.noVScale;
                nonScaling = nonScaling || fixed;
                scaling = scaling || !fixed;
            }
        w.UB(0, 5);
        w.UB(nonZero_, 1);
        w.UB(nonScaling, 1);
        w.UB(scaling, 1);
    }
    const Group& first = groups_.front();
    w.Align();
    // Version 1 has no long form for the fill count, while lines may use it in every version.
    WriteCount(w, first.fills.size(), shapeVersion >= 2);
    for (const FillStyle& f : first.fills) WriteFillStyle(w, f, shapeVersion);
    WriteCount(w, first.lines.size(), true);
    for (const LineStyle& l : first.lines) WriteLineStyle(w, l, shapeVersion);
    // The widths must hold the largest index, which equals the count because indexes start at 1:
    // three fills need 2 bits, and none need 0.
    const unsigned fillBits = BitWriter::UnsignedBits(first.fills.size());
    const unsigned lineBits = BitWriter::UnsignedBits(first.lines.size());
    w.UB(fillBits, 4);
    w.UB(lineBits, 4);
    WriteRecords(w, shapeVersion, fillBits, lineBits, RecordStyles::All);
    return w.Take();
}

// The mode decides what survives from the style changes. All keeps everything, for a normal shape;
// Selections drops new style groups, for glyphs and the start of a morph; None leaves moves and
// edges alone, for the end of a morph. The two widths are the ones the caller has already written
// ahead of the records.
void ShapeBuilder::WriteRecords(BitWriter& w, int shapeVersion, unsigned fillBits,
                                unsigned lineBits, RecordStyles styles) const {
    const bool selections = styles != RecordStyles::None;
    EdgeEncoder edges{w};
    for (const Record& record : records_) {
        if (const auto* s = std::get_if<Straight>(&record)) {
            edges.Straight(s->x, s->y);
        } else if (const auto* c = std::get_if<Curve>(&record)) {
            edges.Curve(c->cx, c->cy, c->x, c->y);
        } else {
            const auto& change = std::get<StyleChange>(record);
            const bool newStyles = styles == RecordStyles::All && change.newGroup.has_value();
            const bool fill0 = selections && change.fill0.has_value();
            const bool fill1 = selections && change.fill1.has_value();
            const bool line = selections && change.line.has_value();
            if (!newStyles && !fill0 && !fill1 && !line && !change.moveTo)
                continue;  // an empty change would read as the end of the shape
            // A zero bit marks a change rather than an edge. Five flags follow in the order new
            // styles, line, fill 1, fill 0, move, but the data after them runs the other way, from
            // the move to the new styles.
            w.UB(0, 1);
            w.UB(newStyles, 1);
            w.UB(line, 1);
            w.UB(fill1, 1);
            w.UB(fill0, 1);
            w.UB(change.moveTo.has_value(), 1);
            if (change.moveTo) {
                auto [mx, my] = *change.moveTo;
                // A move is stored as a position in the shape's own space, not as a delta from the
                // pen.
                unsigned n = std::max(BitWriter::SignedBits(mx), BitWriter::SignedBits(my));
                w.UB(n, 5);
                w.SB(mx, n);
                w.SB(my, n);
                edges.x = mx;
                edges.y = my;
            }
            // These indexes still use the widths in force before this record, even when it brings
            // new styles; the new widths are set further down.
            if (fill0) w.UB(*change.fill0, fillBits);
            if (fill1) w.UB(*change.fill1, fillBits);
            if (line) w.UB(*change.line, lineBits);
            if (newStyles) {
                const Group& g = groups_[*change.newGroup];
                // Style lists start on a whole byte, while the records around them are packed
                // bits.
                w.Align();
                WriteCount(w, g.fills.size(), shapeVersion >= 2);
                for (const FillStyle& f : g.fills) WriteFillStyle(w, f, shapeVersion);
                WriteCount(w, g.lines.size(), true);
                for (const LineStyle& l : g.lines) WriteLineStyle(w, l, shapeVersion);
                // From here on selections refer to the new group and take its widths. The reader
                // gets the same numbers from the two fields below, so the variables and the stream
                // must change together.
                fillBits = BitWriter::UnsignedBits(g.fills.size());
                lineBits = BitWriter::UnsignedBits(g.lines.size());
                w.UB(fillBits, 4);
                w.UB(lineBits, 4);
            }
        }
    }
    w.UB(0, 6);  // end of shape
}

std::vector<uint8_t> ShapeBuilder::EncodeGlyph() const {
    BitWriter w;
    // A glyph has no id, bounds or style list, just this byte with a fill width of 1 and a line
    // width of 0. The outline can therefore select fill 1 or none, and a line selection takes up
    // no bits.
    w.UB(1, 4);
    w.UB(0, 4);
    WriteRecords(w, 1, 1, 0, RecordStyles::Selections);
    return w.Take();
}

namespace {

void WriteMorphFill(BitWriter& w, const FillStyle& start, const FillStyle& end) {
    // The kind, spread, interpolation and bitmap id come from the start alone, because the format
    // has one place for each. The end supplies only what can change: colours, ratios, matrices and
    // focal point.
    w.U8(FillTypeCode(start.kind));
    switch (start.kind) {
        case FillKind::Solid:
            w.WriteRgba(start.color);
            w.WriteRgba(end.color);
            break;
        case FillKind::LinearGradient:
        case FillKind::RadialGradient:
        case FillKind::FocalRadialGradient: {
            w.WriteMatrix(start.matrix);
            w.WriteMatrix(end.matrix);
            // Stops are paired by position, so the shorter list decides: 3 stops against 5 give 3
            // pairs, and never more than the 15 that the field allows.
            const size_t count = std::min<size_t>(
                {start.gradient.stops.size(), end.gradient.stops.size(), 15});
            w.UB(static_cast<uint32_t>(start.gradient.spread), 2);
            w.UB(static_cast<uint32_t>(start.gradient.interpolation), 2);
            w.UB(static_cast<uint32_t>(count), 4);
            for (size_t i = 0; i < count; ++i) {
                w.U8(start.gradient.stops[i].ratio);
                w.WriteRgba(start.gradient.stops[i].color);
                w.U8(end.gradient.stops[i].ratio);
                w.WriteRgba(end.gradient.stops[i].color);
            }
            if (start.kind == FillKind::FocalRadialGradient) {
                w.Fixed8(start.gradient.focalPoint);
                w.Fixed8(end.gradient.focalPoint);
            }
            break;
        }
        default:
            w.U16(start.bitmapId);
            w.WriteMatrix(start.matrix);
            w.WriteMatrix(end.matrix);
            break;
    }
}

void WriteMorphLine(BitWriter& w, const LineStyle& start, const LineStyle& end, bool version2) {
    w.U16(start.width);
    w.U16(end.width);
    if (version2) {
        // Caps, join and flags are stored once and taken from the start line; only widths, colours
        // and fills come in pairs.
        w.UB(static_cast<uint32_t>(start.startCap), 2);
        w.UB(static_cast<uint32_t>(start.join), 2);
        w.UB(start.fill && end.fill ? 1 : 0, 1);
        w.UB(start.noHScale, 1);
        w.UB(start.noVScale, 1);
        w.UB(start.pixelHinting, 1);
        w.UB(0, 5);
        w.UB(start.noClose, 1);
        w.UB(static_cast<uint32_t>(start.endCap), 2);
        if (start.join == JoinStyle::Miter) w.Fixed8(start.miterLimit);
        // A fill is used only if both lines have one. Otherwise the flag bit stays clear and the
        // two colours are written instead, so the flag and this test have to agree.
        if (start.fill && end.fill) {
            WriteMorphFill(w, *start.fill, *end.fill);
            return;
        }
    }
    w.WriteRgba(start.color);
    w.WriteRgba(end.color);
}

}  // namespace

// The body holds both bounds, a 32-bit offset, the start part with the paired styles and the start
// outline, and last the end outline. The start part is built in its own buffer because its size is
// needed for the offset ahead of it. Only the first style group of each builder is used.
std::vector<uint8_t> ShapeBuilder::EncodeMorph(uint16_t id, const ShapeBuilder& end,
                                               bool version2) const {
    BitWriter head;
    head.U16(id);
    head.WriteRect(Bounds());
    head.WriteRect(end.Bounds());
    if (version2) {
        head.WriteRect(edgeBounds_.value_or(PointBounds()));
        head.WriteRect(end.edgeBounds_.value_or(end.PointBounds()));
        head.U8(0);
    }

    const Group& from = groups_.front();
    const Group& to = end.groups_.front();
    BitWriter styles;
    // Styles are paired by index and the longer list loses its tail, so both builders should add
    // matching styles in the same order.
    const size_t fills = std::min(from.fills.size(), to.fills.size());
    WriteCount(styles, fills, true);
    for (size_t i = 0; i < fills; ++i) WriteMorphFill(styles, from.fills[i], to.fills[i]);
    const size_t lines = std::min(from.lines.size(), to.lines.size());
    WriteCount(styles, lines, true);
    for (size_t i = 0; i < lines; ++i) WriteMorphLine(styles, from.lines[i], to.lines[i], version2);
    const unsigned fillBits = BitWriter::UnsignedBits(fills);
    const unsigned lineBits = BitWriter::UnsignedBits(lines);
    styles.UB(fillBits, 4);
    styles.UB(lineBits, 4);
    WriteRecords(styles, 3, fillBits, lineBits, RecordStyles::Selections);
    const std::vector<uint8_t> startPart = styles.Take();

    BitWriter endEdges;
    // The end outline selects no styles, so both widths are 0; it borrows those of the start.
    endEdges.UB(0, 4);
    endEdges.UB(0, 4);
    end.WriteRecords(endEdges, 3, 0, 0, RecordStyles::None);

    std::vector<uint8_t> body = head.Take();
    // Counts from just after the offset field to the end outline, which is exactly the length of
    // the start part. The loop stores it low byte first.
    const auto offset = static_cast<uint32_t>(startPart.size());
    for (int shift = 0; shift < 32; shift += 8) body.push_back(static_cast<uint8_t>(offset >> shift));
    body.insert(body.end(), startPart.begin(), startPart.end());
    const std::vector<uint8_t> endPart = endEdges.Take();
    body.insert(body.end(), endPart.begin(), endPart.end());
    return body;
}

// ---- SwfWriter ----

SwfWriter& SwfWriter::Tag(uint16_t code, std::span<const uint8_t> body, bool longHeader) {
    BitWriter w;
    if (body.size() < 0x3f && !longHeader) {
        w.U16(static_cast<uint16_t>((code << 6) | body.size()));
    } else {
        w.U16(static_cast<uint16_t>((code << 6) | 0x3f));
        w.U32(static_cast<uint32_t>(body.size()));
    }
    w.Bytes(body);
    auto bytes = w.Take();
    tags_.insert(tags_.end(), bytes.begin(), bytes.end());
    // Remembers whether the latest tag closes the timeline, so that TagBytes adds an end only when
    // one is needed.
    endsWithEnd_ = code == tag::kEnd;
    // The count serves as the default frame count in Finish and DefineSprite.
    if (code == tag::kShowFrame) ++framesShown_;
    return *this;
}

SwfWriter& SwfWriter::SetBackgroundColor(Rgba color) {
    BitWriter w;
    w.WriteRgb(color);
    // Tag copies the body before it returns, so passing a span over the temporary from Take is
    // fine.
    return Tag(tag::kSetBackgroundColor, w.Take());
}

SwfWriter& SwfWriter::ShowFrame() {
    return Tag(tag::kShowFrame, {});
}
SwfWriter& SwfWriter::End() {
    return Tag(tag::kEnd, {});
}

SwfWriter& SwfWriter::FrameLabel(const std::string& name, bool namedAnchor) {
    BitWriter w;
    w.String(name);
    // The extra byte appears only for an anchor; a plain label ends with its name.
    if (namedAnchor) w.U8(1);
    return Tag(tag::kFrameLabel, w.Take());
}

SwfWriter& SwfWriter::DefineMorphShape(uint16_t id, const ShapeBuilder& start,
                                       const ShapeBuilder& end, bool version2) {
    return Tag(version2 ? tag::kDefineMorphShape2 : tag::kDefineMorphShape,
               start.EncodeMorph(id, end, version2), true);
}

SwfWriter& SwfWriter::DefineShape(uint16_t id, const ShapeBuilder& shape, int shapeVersion) {
    static constexpr uint16_t kCodes[] = {tag::kDefineShape, tag::kDefineShape2, tag::kDefineShape3,
                                          tag::kDefineShape4};
    // Clamped before it picks the tag code. Encode limits the version in the same way, so the code
    // and the body's layout can't disagree.
    shapeVersion = std::clamp(shapeVersion, 1, 4);
    return Tag(kCodes[shapeVersion - 1], shape.Encode(id, shapeVersion));
}

SwfWriter& SwfWriter::PlaceObject1(uint16_t characterId, uint16_t depth, const Matrix& matrix,
                                   const std::optional<ColorTransform>& cx) {
    BitWriter w;
    w.U16(characterId);
    w.U16(depth);
    w.WriteMatrix(matrix);
    // This older tag has no flag for the colour transform; the reader learns of it from the bytes
    // left after the matrix. It has no alpha either.
    if (cx) w.WriteColorTransform(*cx, false);
    return Tag(tag::kPlaceObject, w.Take());
}

SwfWriter& SwfWriter::PlaceObject2(const PlaceObject& place) {
    return PlaceObject23(place, false);
}
SwfWriter& SwfWriter::PlaceObject3(const PlaceObject& place) {
    return PlaceObject23(place, true);
}

// Presence flags come first, eight for version 2 and eight more for version 3, then the depth and
// the fields that are set. The order of the fields is not the order of the flags, so a new field
// needs both places checked. Version 2 ignores the fields of the second byte.
SwfWriter& SwfWriter::PlaceObject23(const PlaceObject& p, bool version3) {
    BitWriter w;
    w.UB(0, 1);  // clip actions
    w.UB(p.clipDepth.has_value(), 1);
    w.UB(p.name.has_value(), 1);
    w.UB(p.ratio.has_value(), 1);
    w.UB(p.colorTransform.has_value(), 1);
    w.UB(p.matrix.has_value(), 1);
    w.UB(p.characterId.has_value(), 1);
    w.UB(p.move, 1);
    if (version3) {
        w.UB(0, 1);
        w.UB(p.backgroundColor.has_value(), 1);
        w.UB(p.visible.has_value(), 1);
        w.UB(0, 1);  // image
        w.UB(p.className.has_value(), 1);
        w.UB(p.cacheAsBitmap.has_value(), 1);
        w.UB(p.blendMode.has_value(), 1);
        w.UB(p.filterData.has_value(), 1);
    }
    w.U16(p.depth);
    if (version3 && p.className) w.String(*p.className);
    if (p.characterId) w.U16(*p.characterId);
    if (p.matrix) w.WriteMatrix(*p.matrix);
    if (p.colorTransform) w.WriteColorTransform(*p.colorTransform, true);
    if (p.ratio) w.U16(*p.ratio);
    if (p.name) w.String(*p.name);
    if (p.clipDepth) w.U16(*p.clipDepth);
    if (version3) {
        // Copied as it stands, so the caller's bytes must already be a complete encoded filter
        // list; no count or length is added.
        if (p.filterData) w.Bytes(*p.filterData);
        if (p.blendMode) w.U8(*p.blendMode);
        if (p.cacheAsBitmap) w.U8(*p.cacheAsBitmap);
        // The flag above says only that a visibility is given; this byte carries its value, so
        // hiding an object sets the flag and writes 0.
        if (p.visible) w.U8(*p.visible);
        if (p.backgroundColor) w.WriteRgba(*p.backgroundColor);
    }
    return Tag(version3 ? tag::kPlaceObject3 : tag::kPlaceObject2, w.Take());
}

SwfWriter& SwfWriter::RemoveObject1(uint16_t characterId, uint16_t depth) {
    BitWriter w;
    w.U16(characterId);
    w.U16(depth);
    return Tag(tag::kRemoveObject, w.Take());
}

SwfWriter& SwfWriter::RemoveObject2(uint16_t depth) {
    BitWriter w;
    w.U16(depth);
    return Tag(tag::kRemoveObject2, w.Take());
}

SwfWriter& SwfWriter::DefineSprite(uint16_t id, const SwfWriter& timeline,
                                   std::optional<uint16_t> frameCount) {
    BitWriter w;
    w.U16(id);
    // Defaults to the number of frames the timeline has shown; a caller can state a different
    // count.
    w.U16(frameCount.value_or(timeline.FramesShown()));
    // The nested tags need their own end tag, which TagBytes supplies if the timeline lacks one.
    w.Bytes(timeline.TagBytes());
    return Tag(tag::kDefineSprite, w.Take());
}

std::vector<uint8_t> EncodeActions(const std::vector<Action>& actions) {
    BitWriter w;
    for (const Action& a : actions) {
        // Operations below 0x80 are a single byte. The two jumps have the high bit set and carry a
        // 16-bit data length. Jumping to frame 5 and playing gives 81 02 00 05 00 06, the last
        // byte being a separate play operation.
        switch (a.op) {
            case Action::Op::Stop:
                w.U8(0x07);
                break;
            case Action::Op::Play:
                w.U8(0x06);
                break;
            case Action::Op::NextFrame:
                w.U8(0x04);
                break;
            case Action::Op::PrevFrame:
                w.U8(0x05);
                break;
            case Action::Op::GotoFrame:
                w.U8(0x81);
                w.U16(2);
                w.U16(static_cast<uint16_t>(std::min<uint32_t>(a.frame, 0xffff)));
                if (a.play) w.U8(0x06);
                break;
            case Action::Op::GotoLabel:
                w.U8(0x8c);
                // The length includes the closing zero byte that String adds, so the label "end"
                // has length 4.
                w.U16(static_cast<uint16_t>(a.label.size() + 1));
                w.String(a.label);
                if (a.play) w.U8(0x06);
                break;
        }
    }
    // A zero byte ends the list, even an empty one.
    w.U8(0);
    return w.Take();
}

SwfWriter& SwfWriter::DoAction(const std::vector<Action>& actions) {
    return Tag(tag::kDoAction, EncodeActions(actions));
}

SwfWriter& SwfWriter::DoAction(std::span<const uint8_t> code) {
    // The code goes out as given, without the closing zero byte that EncodeActions adds.
    return Tag(tag::kDoAction, code, true);
}

SwfWriter& SwfWriter::DoInitAction(uint16_t spriteId, std::span<const uint8_t> code) {
    return IdTag(tag::kDoInitAction, spriteId, code);
}

SwfWriter& SwfWriter::IdTag(uint16_t code, uint16_t id, std::span<const uint8_t> bytes) {
    BitWriter w;
    w.U16(id);
    w.Bytes(bytes);
    return Tag(code, w.Take(), true);
}

SwfWriter& SwfWriter::ExportAssets(const std::vector<std::pair<uint16_t, std::string>>& names) {
    BitWriter w;
    w.U16(static_cast<uint16_t>(names.size()));
    for (const auto& [id, name] : names) {
        w.U16(id);
        w.String(name);
    }
    return Tag(tag::kExportAssets, w.Take());
}



SwfWriter& SwfWriter::DefineFont(uint16_t id, const FontSpec& font, bool font3) {
    std::vector<std::vector<uint8_t>> outlines;
    // The outlines are encoded first because the offset table, which precedes them, needs their
    // sizes.
    for (const FontGlyphSpec& glyph : font.glyphs) outlines.push_back(glyph.outline.EncodeGlyph());
    BitWriter w;
    w.U16(id);
    // The flags settle the layout of what follows: 0x80 for the metrics at the end and 0x08 for
    // 32-bit offsets. 0x04 is always set, in step with the character codes written as 16 bits.
    w.U8(static_cast<uint8_t>((font.layout ? 0x80 : 0) | (font.wideOffsets ? 0x08 : 0) | 0x04 |
                              (font.italic ? 0x02 : 0) | (font.bold ? 0x01 : 0)));
    w.U8(0);  // language
    // The name is stored with a length byte and no closing zero, so Bytes is used and not String.
    w.U8(static_cast<uint8_t>(font.name.size()));
    w.Bytes({reinterpret_cast<const uint8_t*>(font.name.data()), font.name.size()});
    w.U16(static_cast<uint16_t>(font.glyphs.size()));
    const size_t width = font.wideOffsets ? 4 : 2;
    // Offsets count from the start of the table, which has one entry per glyph and one for the
    // code table. With two glyphs of 10 and 12 bytes and narrow entries the table takes 6 bytes,
    // so it holds 6, 16 and 28.
    size_t offset = (font.glyphs.size() + 1) * width;
    const auto put = [&w, &font](size_t value) {
        if (font.wideOffsets) {
            w.U32(static_cast<uint32_t>(value));
        } else {
            w.U16(static_cast<uint16_t>(value));
        }
    };
    for (const auto& outline : outlines) {
        put(offset);
        offset += outline.size();
    }
    put(offset);  // the code table's
    for (const auto& outline : outlines) w.Bytes(outline);
    // Codes, and later the advances, follow the order of the outlines; a text refers to a glyph by
    // that position.
    for (const FontGlyphSpec& glyph : font.glyphs) w.U16(glyph.code);
    if (font.layout) {
        w.S16(font.ascent);
        w.S16(font.descent);
        w.S16(font.leading);
        for (const FontGlyphSpec& glyph : font.glyphs) w.S16(glyph.advance);
        // The layout has a box for each glyph, so one is written for each even though it is left
        // at its default; without them the kerning count would be read from the wrong place.
        for (size_t i = 0; i < font.glyphs.size(); ++i) w.WriteRect({});
        w.U16(static_cast<uint16_t>(font.kerning.size()));
        for (const FontSpec::Kerning& pair : font.kerning) {
            w.U16(pair.first);
            w.U16(pair.second);
            w.S16(pair.adjustment);
        }
    }
    return Tag(font3 ? tag::kDefineFont3 : tag::kDefineFont2, w.Take(), true);
}

SwfWriter& SwfWriter::DefineText(const StaticText& text, bool withAlpha) {
    // A first pass finds the largest index and advance, since one pair of widths serves the whole
    // text and has to be written before the first run.
    uint32_t maxIndex = 0;
    int32_t maxAdvance = 0;
    for (const TextRun& run : text.runs)
        for (const TextGlyph& glyph : run.glyphs) {
            maxIndex = std::max(maxIndex, glyph.index);
            maxAdvance = std::max(maxAdvance, std::abs(glyph.advance));
        }
    const unsigned glyphBits = BitWriter::UnsignedBits(maxIndex);
    // Based on absolute values, so it fits either sign: an advance of 300 or -300 gives 10 bits.
    const unsigned advanceBits = BitWriter::SignedBits(maxAdvance);
    BitWriter w;
    w.U16(text.id);
    w.WriteRect(text.bounds);
    w.WriteMatrix(text.matrix);
    w.U8(static_cast<uint8_t>(glyphBits));
    w.U8(static_cast<uint8_t>(advanceBits));
    for (const TextRun& run : text.runs) {
        // Sets every presence bit, so each run states its font, colour and both offsets in full
        // and nothing carries over from the run before.
        w.U8(0x80 | 0x08 | 0x04 | 0x02 | 0x01);
        w.U16(run.fontId);
        if (withAlpha) {
            w.WriteRgba(run.color);
        } else {
            w.WriteRgb(run.color);
        }
        w.S16(static_cast<int16_t>(run.x));
        w.S16(static_cast<int16_t>(run.y));
        w.U16(run.height);
        w.U8(static_cast<uint8_t>(run.glyphs.size()));
        for (const TextGlyph& glyph : run.glyphs) {
            w.UB(glyph.index, glyphBits);
            w.SB(glyph.advance, advanceBits);
        }
        // Glyph entries are packed bits, and the next run must start on a whole byte.
        w.Align();
    }
    // A zero byte where the next run's flags would be ends the text.
    w.U8(0);
    return Tag(withAlpha ? tag::kDefineText2 : tag::kDefineText, w.Take(), true);
}

SwfWriter& SwfWriter::DefineEditText(const EditText& text) {
    // The layout block is left out when it would hold nothing but left alignment and zeros; one
    // differing value brings in the whole block.
    const bool hasLayout = text.align != TextAlign::Left || text.leftMargin || text.rightMargin ||
                           text.indent || text.leading;
    BitWriter w;
    w.U16(text.id);
    w.WriteRect(text.bounds);
    // Sixteen flags fill two bytes. The fields follow in another order: the initial text has the
    // first flag but is written last.
    w.UB(!text.initialText.empty(), 1);
    w.UB(text.wordWrap, 1);
    w.UB(text.multiline, 1);
    w.UB(text.password, 1);
    w.UB(text.readOnly, 1);
    w.UB(text.color.has_value(), 1);
    w.UB(text.maxLength.has_value(), 1);
    w.UB(text.fontId.has_value(), 1);
    w.UB(!text.fontClass.empty(), 1);
    w.UB(text.autoSize, 1);
    w.UB(hasLayout, 1);
    w.UB(text.noSelect, 1);
    w.UB(text.border, 1);
    w.UB(0, 1);  // was static
    w.UB(text.html, 1);
    w.UB(text.useOutlines, 1);
    if (text.fontId) w.U16(*text.fontId);
    if (!text.fontClass.empty()) w.String(text.fontClass);
    // The height belongs to a font, so it is written only with a font id or a font class.
    if (text.fontId || !text.fontClass.empty()) w.U16(text.fontHeight);
    if (text.color) w.WriteRgba(*text.color);
    if (text.maxLength) w.U16(*text.maxLength);
    if (hasLayout) {
        w.U8(static_cast<uint8_t>(text.align));
        w.U16(text.leftMargin);
        w.U16(text.rightMargin);
        w.U16(text.indent);
        w.S16(text.leading);
    }
    // This name has no presence flag, so it is written even when empty, as a single zero byte.
    w.String(text.variableName);
    if (!text.initialText.empty()) w.String(text.initialText);
    return Tag(tag::kDefineEditText, w.Take(), true);
}

std::vector<uint8_t> SwfWriter::TagBytes() const {
    std::vector<uint8_t> out = tags_;
    // Two zero bytes are a tag header with code 0 and length 0, the end tag. It goes on the copy,
    // so tags_ stays open and more tags can be added afterwards.
    if (!endsWithEnd_) out.insert(out.end(), {0, 0});
    return out;
}

std::vector<uint8_t> SwfWriter::Finish(const SwfHeader& header) const {
    BitWriter body;
    body.WriteRect(header.stage);
    // The rate has 8 fraction bits: 24 frames per second is 6144, stored as 00 18. The clamp keeps
    // a negative or very large rate within the 16-bit field.
    body.U16(static_cast<uint16_t>(std::clamp(ToFixed(header.frameRate, 256.0), 0, 0xffff)));
    body.U16(header.frameCount.value_or(framesShown_));
    body.Bytes(TagBytes());
    std::vector<uint8_t> rest = body.Take();

    bool zlib = header.compression == Compression::Zlib;
    std::vector<uint8_t> out = {uint8_t(zlib ? 'C' : 'F'), 'W', 'S', header.version};
    // The length covers the 8 bytes ahead of the body plus the body before compression, so it has
    // to be taken before rest is replaced. A body of 100 bytes gives 108 in either form.
    uint32_t length = static_cast<uint32_t>(8 + rest.size());
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(length >> (8 * i)));
    if (zlib) {
        // The first 8 bytes stay uncompressed so that a reader can see the signature and length;
        // only the rest is packed. compressBound gives the largest size the result can need, and
        // the resize cuts the buffer to what was used.
        uLongf packedSize = compressBound(static_cast<uLong>(rest.size()));
        std::vector<uint8_t> packed(packedSize);
        compress2(packed.data(), &packedSize, rest.data(), static_cast<uLong>(rest.size()), 9);
        packed.resize(packedSize);
        rest = std::move(packed);
    }
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

}  // namespace movie

namespace movie {

// Returns a zlib stream at the highest level. It serves the lossless bitmaps and the alpha
// channel, so the callers of those pass plain data.
std::vector<uint8_t> Compress(std::span<const uint8_t> data) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::vector<uint8_t> packed(size);
    compress2(packed.data(), &size, data.data(), static_cast<uLong>(data.size()), 9);
    packed.resize(size);
    return packed;
}

SwfWriter& SwfWriter::DefineBitsLossless(uint16_t id, uint8_t format, uint16_t width,
                                         uint16_t height, std::span<const uint8_t> data,
                                         bool version2, uint16_t colorTableSize) {
    BitWriter w;
    w.U16(id);
    w.U8(format);
    w.U16(width);
    w.U16(height);
    // Only format 3 has a colour table. Its size is stored less one, so 256 colours fit in a byte
    // as 255, and the table must have at least one entry.
    if (format == 3) w.U8(static_cast<uint8_t>(colorTableSize - 1));
    w.Bytes(Compress(data));
    return Tag(version2 ? tag::kDefineBitsLossless2 : tag::kDefineBitsLossless, w.Take(), true);
}

SwfWriter& SwfWriter::JpegTables(std::span<const uint8_t> tables) {
    return Tag(tag::kJpegTables, tables, true);
}

SwfWriter& SwfWriter::DefineBits(uint16_t id, std::span<const uint8_t> jpegData) {
    return IdTag(tag::kDefineBits, id, jpegData);
}

SwfWriter& SwfWriter::DefineBitsJpeg2(uint16_t id, std::span<const uint8_t> image) {
    return IdTag(tag::kDefineBitsJpeg2, id, image);
}

SwfWriter& SwfWriter::DefineBitsJpeg3(uint16_t id, std::span<const uint8_t> image,
                                      std::span<const uint8_t> alpha, bool alphaCompressed,
                                      std::optional<uint16_t> deblocking) {
    BitWriter w;
    w.U16(id);
    // Tells the reader where the image ends and the alpha data begins, as the alpha has no length
    // of its own and runs to the end of the tag.
    w.U32(static_cast<uint32_t>(image.size()));
    if (deblocking) w.U16(*deblocking);
    w.Bytes(image);
    if (alphaCompressed) {
        // Data that is already packed is copied as it is; otherwise it is packed here, and an
        // empty plane adds nothing.
        w.Bytes(alpha);
    } else if (!alpha.empty()) {
        w.Bytes(Compress(alpha));
    }
    // The tag depends on whether a deblocking value is given, not on what it is, so a value of 0
    // also selects the newer tag.
    return Tag(deblocking ? tag::kDefineBitsJpeg4 : tag::kDefineBitsJpeg3, w.Take(), true);
}

SwfWriter& SwfWriter::DefineButton(uint16_t id, const std::vector<ButtonRecord>& records,
                                   bool version2, bool trackAsMenu,
                                   const std::vector<ButtonAction>& actions) {
    BitWriter w;
    w.U16(id);
    // Records go into a buffer of their own because version 2 stores an offset that depends on
    // their total size.
    BitWriter body;
    for (const ButtonRecord& r : records) {
        // The low four bits say in which button states the character appears. A record needs at
        // least one of them, since a flag byte of 0 ends the list.
        uint8_t flags = r.states & 0x0f;
        if (r.filterData) flags |= 0x10;
        if (r.blendMode != 0) flags |= 0x20;
        body.U8(flags);
        body.U16(r.characterId);
        body.U16(r.depth);
        body.WriteMatrix(r.matrix);
        if (version2) body.WriteColorTransform(r.colorTransform, true);
        body.Align();
        if (r.filterData) body.Bytes(*r.filterData);
        if (r.blendMode != 0) body.U8(r.blendMode);
    }
    body.U8(0);
    const std::vector<uint8_t> recordBytes = body.Take();
    if (!version2) {
        w.Bytes(recordBytes);
        // The older tag has room for one list of actions without conditions, so just the first
        // entry's code is used.
        if (!actions.empty() && actions[0].code) {
            w.Bytes(*actions[0].code);
        } else {
            w.U8(0);  // the end of the (empty) actions
        }
        return Tag(tag::kDefineButton, w.Take());
    }
    w.U8(trackAsMenu ? 1 : 0);
    // The offset counts from its own field to the first action.
    w.U16(actions.empty() ? 0 : static_cast<uint16_t>(2 + recordBytes.size()));
    w.Bytes(recordBytes);
    for (size_t i = 0; i < actions.size(); ++i) {
        const ButtonAction& a = actions[i];
        const size_t codeSize = a.code ? a.code->size() : 0;
        const bool last = i + 1 == actions.size();
        // The distance to the next action counts this field and the conditions, 4 bytes, plus the
        // code, so 10 bytes of code give 14. The last action stores 0, which ends the chain.
        w.U16(last ? 0 : static_cast<uint16_t>(4 + codeSize));
        // Conditions take the low nine bits and the key code the top seven; key 32 with no
        // conditions gives 0x4000.
        w.U16(static_cast<uint16_t>((a.conditions & 0x01ff) | ((a.keyCode & 0x7f) << 9)));
        if (a.code) w.Bytes(*a.code);
    }
    return Tag(tag::kDefineButton2, w.Take());
}

SwfWriter& SwfWriter::DefineButtonCxform(uint16_t id, const ColorTransform& cx) {
    BitWriter w;
    w.U16(id);
    w.WriteColorTransform(cx, false);
    return Tag(tag::kDefineButtonCxform, w.Take());
}

namespace {

// Shared by the tags that start sounds. One byte of flags is followed by the optional fields in
// the reverse of the flags' order, from the in point to the envelope.
void WriteSoundInfo(BitWriter& w, const SoundInfoRecord& info) {
    w.UB(0, 2);
    w.UB(info.syncStop, 1);
    w.UB(info.syncNoMultiple, 1);
    w.UB(info.envelope.has_value(), 1);
    w.UB(info.loops.has_value(), 1);
    w.UB(info.outPoint.has_value(), 1);
    w.UB(info.inPoint.has_value(), 1);
    if (info.inPoint) w.U32(*info.inPoint);
    if (info.outPoint) w.U32(*info.outPoint);
    if (info.loops) w.U16(*info.loops);
    if (info.envelope) {
        // The number of points is one byte, and each point takes 8 bytes: a 32-bit position and
        // two 16-bit levels.
        w.U8(static_cast<uint8_t>(info.envelope->size()));
        for (const auto& point : *info.envelope) {
            w.U32(point.position44);
            w.U16(point.left);
            w.U16(point.right);
        }
    }
}

}  // namespace

SwfWriter& SwfWriter::DefineSound(uint16_t id, uint8_t codec, uint8_t rateCode, bool sixteenBit,
                                  bool stereo, uint32_t sampleCount,
                                  std::span<const uint8_t> data) {
    BitWriter w;
    w.U16(id);
    // Codec, rate, sample size and channels share one byte, 4 + 2 + 1 + 1 bits, so the sample
    // count starts right after it.
    w.UB(codec, 4);
    w.UB(rateCode, 2);
    w.UB(sixteenBit, 1);
    w.UB(stereo, 1);
    w.U32(sampleCount);
    w.Bytes(data);
    return Tag(tag::kDefineSound, w.Take(), true);
}

SwfWriter& SwfWriter::StartSound(uint16_t soundId, const SoundInfoRecord& info) {
    BitWriter w;
    w.U16(soundId);
    WriteSoundInfo(w, info);
    return Tag(tag::kStartSound, w.Take());
}

SwfWriter& SwfWriter::StartSound2(const std::string& className, const SoundInfoRecord& info) {
    BitWriter w;
    w.String(className);
    WriteSoundInfo(w, info);
    return Tag(tag::kStartSound2, w.Take());
}

SwfWriter& SwfWriter::SoundStreamHead(uint8_t codec, uint8_t rateCode, bool sixteenBit,
                                      bool stereo, uint16_t samplesPerBlock, bool version2,
                                      int16_t latencySeek) {
    BitWriter w;
    // The format is written twice, first as advice for playback and then for the stream itself,
    // and both get the same rate, size and channels. The codec appears only in the second byte;
    // the first has four zero bits there.
    w.UB(0, 4);
    w.UB(rateCode, 2);
    w.UB(sixteenBit, 1);
    w.UB(stereo, 1);
    w.UB(codec, 4);
    w.UB(rateCode, 2);
    w.UB(sixteenBit, 1);
    w.UB(stereo, 1);
    w.U16(samplesPerBlock);
    // Only codec 2 has this field, so for the others the value passed in is ignored.
    if (codec == 2) w.S16(latencySeek);
    return Tag(version2 ? tag::kSoundStreamHead2 : tag::kSoundStreamHead, w.Take());
}

SwfWriter& SwfWriter::SoundStreamBlock(std::span<const uint8_t> data) {
    return Tag(tag::kSoundStreamBlock, data, true);
}

SwfWriter& SwfWriter::DefineButtonSound(uint16_t buttonId, const std::array<uint16_t, 4>& sounds,
                                        const SoundInfoRecord& info) {
    BitWriter w;
    w.U16(buttonId);
    // The four slots are told apart by position, so an unused one still writes its id of 0, but no
    // sound info after it. The slots in use share the same info.
    for (uint16_t sound : sounds) {
        w.U16(sound);
        if (sound != 0) WriteSoundInfo(w, info);
    }
    return Tag(tag::kDefineButtonSound, w.Take());
}

}  // namespace movie
