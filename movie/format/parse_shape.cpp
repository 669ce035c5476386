/*
 * Turns a shape tag's body into flat lists of fills, lines and edges. ParseDefineShape reads the
 * id, bounds and first style group, then RecordReader walks the records with a pen position and
 * the selected styles, stamping both on each edge. A style change may append another group to the
 * same lists, after which local indexes count from that group. Styles and edges are charged to the
 * shared context before they are stored. A spent budget voids the shape, while data that ends
 * among the records does not.
 */
#include <algorithm>
#include <limits>

#include "movie/format/parse_context.h"
#include "movie/format/shape_records.h"
#include "movie/format/swf_writer.h"

namespace movie {

namespace {

// Codes not listed count as version 1, the form with RGB colours and no 16-bit fill count.
int ShapeVersion(uint16_t code) {
    switch (code) {
        case tag::kDefineShape2:
            return 2;
        case tag::kDefineShape3:
            return 3;
        case tag::kDefineShape4:
            return 4;
        default:
            return 1;
    }
}

// The count has four bits, so a gradient holds at most 15 stops. They are charged to the style
// budget on top of the fill that owns them, and before the reserve.
bool ReadGradient(BitReader& r, int shapeVersion, bool focal, Gradient& g, ParseContext& context) {
    uint32_t spread = r.UB(2);
    uint32_t interpolation = r.UB(2);
    uint32_t count = r.UB(4);
    // The reserved codes 3 (spread) and 2..3 (interpolation) fall back to the defaults.
    g.spread = spread <= 2 ? static_cast<SpreadMode>(spread) : SpreadMode::Pad;
    g.interpolation = interpolation == 1 ? InterpolationMode::Linear : InterpolationMode::Normal;
    if (!context.TakeStyles(count)) return false;
    g.stops.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        GradientStop stop;
        stop.ratio = r.U8();
        stop.color = ReadColor(r, shapeVersion);
        g.stops.push_back(stop);
    }
    // The focal point follows the last stop and is present only for fill type 0x13; reading it for
    // another type would eat the bytes of the next style.
    if (focal) g.focalPoint = std::clamp(r.Fixed8(), -1.0, 1.0);
    return !r.Failed();
}

// The type byte decides how many bytes follow, so each case must consume exactly its own fields or
// later styles are read from the wrong place.
bool ReadFillStyle(BitReader& r, int shapeVersion, FillStyle& fill, ParseContext& context) {
    uint8_t type = r.U8();
    switch (type) {
        case 0x00:
            fill.kind = FillKind::Solid;
            fill.color = ReadColor(r, shapeVersion);
            break;
        case 0x10:
        case 0x12:
        case 0x13:
            fill.kind = type == 0x10   ? FillKind::LinearGradient
                        : type == 0x12 ? FillKind::RadialGradient
                                       : FillKind::FocalRadialGradient;
            fill.matrix = r.ReadMatrix();
            if (!ReadGradient(r, shapeVersion, type == 0x13, fill.gradient, context)) return false;
            break;
        case 0x40:
        case 0x41:
        case 0x42:
        case 0x43:
            // Relies on the four bitmap kinds standing next to each other in FillKind, in the
            // order of their codes: 0x42 becomes RepeatingBitmap plus 2.
            fill.kind =
                static_cast<FillKind>(static_cast<int>(FillKind::RepeatingBitmap) + (type - 0x40));
            fill.bitmapId = r.U16();
            fill.matrix = r.ReadMatrix();
            break;
        default:
            return false;  // an unknown fill has no known length
    }
    return !r.Failed();
}

// Before version 4 a line is a width and a colour. From then on flags come in between, and they
// tell whether a whole fill style stands in place of the colour.
bool ReadLineStyle(BitReader& r, int shapeVersion, LineStyle& line, ParseContext& context) {
    line.width = r.U16();
    if (shapeVersion < 4) {
        line.color = ReadColor(r, shapeVersion);
        return !r.Failed();
    }
    const bool hasFill = ReadLineFlags(r, line);
    if (hasFill) {
        FillStyle fill;
        if (!ReadFillStyle(r, shapeVersion, fill, context)) return false;
        // A solid fill is mirrored into the plain colour, so both forms of a one-colour line
        // agree.
        if (fill.kind == FillKind::Solid) line.color = fill.color;
        line.fill = std::move(fill);
    } else {
        line.color = r.ReadRgba();
    }
    return !r.Failed();
}

// Reads one style group into the shape; `fillBits`/`lineBits` receive the index widths that
// follow it.
bool ReadStyleGroup(BitReader& r, int shapeVersion, Shape& shape, unsigned& fillBits,
                    unsigned& lineBits, ParseContext& context) {
    size_t fillCount = r.U8();
    // 0xff announces a 16-bit count only from version 2 on; in version 1 it simply means 255
    // fills.
    if (fillCount == 0xff && shapeVersion >= 2) fillCount = r.U16();
    // Every style takes at least one byte, so a count larger than what remains is a lie.
    if (r.Failed() || fillCount > r.Remaining() || !context.TakeStyles(fillCount)) return false;
    for (size_t i = 0; i < fillCount; ++i) {
        FillStyle fill;
        if (!ReadFillStyle(r, shapeVersion, fill, context)) return false;
        shape.fills.push_back(std::move(fill));
    }
    size_t lineCount = r.U8();
    if (lineCount == 0xff) lineCount = r.U16();
    if (r.Failed() || lineCount > r.Remaining() || !context.TakeStyles(lineCount)) return false;
    for (size_t i = 0; i < lineCount; ++i) {
        LineStyle line;
        if (!ReadLineStyle(r, shapeVersion, line, context)) return false;
        shape.lines.push_back(std::move(line));
    }
    // The widths come after both lists and hold for the records that follow, until another group
    // replaces them.
    fillBits = r.UB(4);
    lineBits = r.UB(4);
    // A group stores where its styles end in the shape-wide lists, not how many it has: groups of
    // 3 and then 2 fills store 3 and 5.
    shape.groups.push_back(
        {static_cast<uint32_t>(shape.fills.size()), static_cast<uint32_t>(shape.lines.size())});
    return !r.Failed();
}

}  // namespace

// Colours carry an alpha byte from version 3 on. Reading the wrong form would shift everything
// after it by one byte.
Rgba ReadColor(BitReader& r, int shapeVersion) {
    return shapeVersion >= 3 ? r.ReadRgba() : r.ReadRgb();
}

namespace {

// Two bits can also hold 3, which names no cap; it becomes Round so that no value outside the enum
// is stored. ToJoin does the same for joins.
CapStyle ToCap(uint32_t v) {
    return v <= 2 ? static_cast<CapStyle>(v) : CapStyle::Round;
}
JoinStyle ToJoin(uint32_t v) {
    return v <= 2 ? static_cast<JoinStyle>(v) : JoinStyle::Round;
}

}  // namespace

// Reads the version 4 line flags in stream order and returns whether a fill style follows instead
// of a colour. The caller has to read that part next.
bool ReadLineFlags(BitReader& r, LineStyle& line) {
    line.startCap = ToCap(r.UB(2));
    line.join = ToJoin(r.UB(2));
    const bool hasFill = r.Flag();
    line.noHScale = r.Flag();
    line.noVScale = r.Flag();
    line.pixelHinting = r.Flag();
    // These five bits are unused, but must be consumed to reach the flags after them.
    r.UB(5);
    line.noClose = r.Flag();
    line.endCap = ToCap(r.UB(2));
    // The limit is in the stream only for miter joins, in 1/256 units: 768 means 3.0.
    if (line.join == JoinStyle::Miter) line.miterLimit = r.U16() / 256.0;
    return hasFill;
}

namespace {

// Pen positions are summed in 64 bits and pinned to the 32-bit range here, because long runs of
// deltas could otherwise overflow a signed int, which is undefined behaviour.
int32_t Clamp32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// Walks the shape records. Edges get shape-wide style indexes: a group's local index k becomes
// the group's first index + k - 1; an index past the group's styles means none.
class RecordReader {
  public:
    RecordReader(BitReader& r, int shapeVersion, Shape& shape, ParseContext& context)
        : r_(r), version_(shapeVersion), shape_(shape), context_(context) {}

    // False only for a failure that voids the shape; running out of data just ends it.
    bool Read(unsigned fillBits, unsigned lineBits) {
        fillBits_ = fillBits;
        lineBits_ = lineBits;
        while (true) {
            bool isEdge = r_.Flag();
            if (r_.Failed()) return true;
            if (isEdge) {
                // ReadEdge gives false both for cut data and for a spent budget. Only the budget
                // voids the shape; otherwise the edges stored so far stand.
                if (!ReadEdge()) return !context_.Exhausted();
                continue;
            }
            uint32_t flags = r_.UB(5);
            // A non-edge record with all five flags clear is the end marker.
            if (r_.Failed() || flags == 0) return true;
            if (!ReadStyleChange(flags)) return !context_.Exhausted();
        }
    }

  private:
    // Results count from 1 and 0 means no style. With a group that starts at 3 and ends at 5,
    // local 2 gives 5, the shape's fifth fill, while local 3 is past the group and gives 0.
    uint32_t MapIndex(uint32_t local, uint32_t groupStart, uint32_t groupEnd) const {
        if (local == 0 || local > groupEnd - groupStart) return 0;
        return groupStart + local;
    }

    bool ReadStyleChange(uint32_t flags) {
        bool newStyles = flags & 0x10, hasLine = flags & 0x08, hasFill1 = flags & 0x04;
        bool hasFill0 = flags & 0x02, hasMove = flags & 0x01;
        if (hasMove) {
            unsigned n = r_.UB(5);
            // A move sets the pen relative to the shape's origin, not to where the pen was, unlike
            // the deltas of edges.
            x_ = r_.SB(n);
            y_ = r_.SB(n);
        }
        // These indexes are packed with the widths in force before this record, so they must be
        // read before a new group replaces the widths. They are mapped only afterwards, once the
        // group they refer to is known.
        uint32_t fill0 = hasFill0 ? r_.UB(fillBits_) : 0;
        uint32_t fill1 = hasFill1 ? r_.UB(fillBits_) : 0;
        uint32_t line = hasLine ? r_.UB(lineBits_) : 0;
        if (r_.Failed()) return false;
        if (newStyles) {
            fillBase_ = static_cast<uint32_t>(shape_.fills.size());
            lineBase_ = static_cast<uint32_t>(shape_.lines.size());
            // A style group starts on a byte boundary, while the records before it are packed by
            // bits.
            r_.Align();
            if (!ReadStyleGroup(r_, version_, shape_, fillBits_, lineBits_, context_)) {
                // Styles of a group that did not finish belong to no group: drop them.
                shape_.fills.resize(fillBase_);
                shape_.lines.resize(lineBase_);
                return false;
            }
            // Selections in the record that brings new styles refer to those styles; the
            // rest start out empty.
            fill0_ = fill1_ = line_ = 0;
        }
        // Needs at least one group in the shape, which ParseDefineShape ensures by reading one
        // before the records.
        uint32_t fillEnd = shape_.groups.back().fillEnd;
        uint32_t lineEnd = shape_.groups.back().lineEnd;
        // A selection without its flag keeps its earlier value, so one record can change the line
        // and leave both fills alone.
        if (hasFill0) fill0_ = MapIndex(fill0, fillBase_, fillEnd);
        if (hasFill1) fill1_ = MapIndex(fill1, fillBase_, fillEnd);
        if (hasLine) line_ = MapIndex(line, lineBase_, lineEnd);
        return true;
    }

    bool ReadEdge() {
        bool straight = r_.Flag();
        // The stored width is two less than the real one, so deltas take 2 to 17 bits.
        unsigned n = r_.UB(4) + 2;
        Edge edge;
        edge.x0 = x_;
        edge.y0 = y_;
        if (straight) {
            int32_t dx = 0, dy = 0;
            // The first flag means both deltas are present. Without it, a second flag picks a
            // vertical line when set and a horizontal one when clear, and the other delta stays 0.
            if (r_.Flag()) {
                dx = r_.SB(n);
                dy = r_.SB(n);
            } else if (r_.Flag()) {
                dy = r_.SB(n);
            } else {
                dx = r_.SB(n);
            }
            x_ = Clamp32(int64_t{x_} + dx);
            y_ = Clamp32(int64_t{y_} + dy);
        } else {
            // The control point is relative to the pen and the end point to the control point.
            // From (100, 100), deltas (10, 0) and (0, 10) give control (110, 100) and end (110,
            // 110).
            int32_t cdx = r_.SB(n), cdy = r_.SB(n), adx = r_.SB(n), ady = r_.SB(n);
            edge.curved = true;
            edge.cx = Clamp32(int64_t{x_} + cdx);
            edge.cy = Clamp32(int64_t{y_} + cdy);
            x_ = Clamp32(int64_t{edge.cx} + adx);
            y_ = Clamp32(int64_t{edge.cy} + ady);
        }
        // Checked before anything is stored, so an edge cut off in the middle never reaches the
        // shape.
        if (r_.Failed()) return false;
        edge.x1 = x_;
        edge.y1 = y_;
        edge.fill0 = fill0_;
        edge.fill1 = fill1_;
        edge.line = line_;
        if (!context_.TakeEdges(1)) return false;
        shape_.edges.push_back(edge);
        return true;
    }

    BitReader& r_;
    int version_;
    Shape& shape_;
    ParseContext& context_;
    unsigned fillBits_ = 0, lineBits_ = 0;
    // Number of shape-wide styles that come before the current group; MapIndex adds it to a local
    // index.
    uint32_t fillBase_ = 0, lineBase_ = 0;
    // Current selections as shape-wide indexes counted from 1, with 0 for none. They last from
    // record to record until changed.
    uint32_t fill0_ = 0, fill1_ = 0, line_ = 0;
    int32_t x_ = 0, y_ = 0;
};

}  // namespace

// The caller must already have read a style group into the shape and pass the two index widths
// that came with it.
bool ReadShapeRecords(BitReader& r, int shapeVersion, Shape& shape, unsigned fillBits,
                      unsigned lineBits, ParseContext& context) {
    RecordReader records(r, shapeVersion, shape, context);
    return records.Read(fillBits, lineBits);
}

std::optional<Shape> ParseDefineShape(BitReader& r, uint16_t code, ParseContext& context) {
    int version = ShapeVersion(code);
    Shape shape;
    shape.id = r.U16();
    shape.bounds = r.ReadRect();
    // Only version 4 stores separate edge bounds; earlier shapes use the full bounds for both.
    shape.edgeBounds = shape.bounds;
    if (version == 4) {
        shape.edgeBounds = r.ReadRect();
        uint8_t flags = r.U8();
        shape.usesNonZeroWinding = flags & 0x04;
    }
    unsigned fillBits = 0, lineBits = 0;
    if (r.Failed() || !ReadStyleGroup(r, version, shape, fillBits, lineBits, context))
        return std::nullopt;
    // A shape whose records stop early keeps the complete edges before the break.
    if (!ReadShapeRecords(r, version, shape, fillBits, lineBits, context)) return std::nullopt;
    return shape;
}

}  // namespace movie
