/*
 * Reads a morph shape's body into two parallel shapes whose fills, lines and edges match by index,
 * which is what blending them later relies on. Control runs strictly in file order: id and bounds,
 * the offset of the end edges, the styles, the start edges, then the end edges. Styles are stored
 * as start and end pairs, so each reader fills both ends at once. A failed read, a refused style
 * budget or an unknown fill type makes the helpers return false, and the half-built result is
 * dropped.
 */
#include "movie/format/parse_context.h"

#include <algorithm>
#include <utility>

#include "movie/format/shape_records.h"
#include "movie/format/swf_writer.h"

namespace movie {

namespace {

// Morph styles are written in shape version 3's colours (RGBA) and version 4's line flags.
constexpr int kMorphShapeVersion = 3;

// Stops alternate in the data, one for the start and one for the end, so both lists come out
// equally long. Spread and interpolation are stored once and shared by both ends; values without a
// meaning here fall back to Pad and Normal. The budget is charged for both lists before a stop is
// stored.
bool ReadMorphGradient(BitReader& r, bool focal, Gradient& start, Gradient& end,
                       ParseContext& context) {
    const uint32_t spread = r.UB(2);
    const uint32_t interpolation = r.UB(2);
    const uint32_t count = r.UB(4);
    start.spread = spread <= 2 ? static_cast<SpreadMode>(spread) : SpreadMode::Pad;
    start.interpolation =
        interpolation == 1 ? InterpolationMode::Linear : InterpolationMode::Normal;
    end.spread = start.spread;
    end.interpolation = start.interpolation;
    if (!context.TakeStyles(2 * size_t{count})) return false;
    for (uint32_t i = 0; i < count; ++i) {
        GradientStop from, to;
        from.ratio = r.U8();
        from.color = r.ReadRgba();
        to.ratio = r.U8();
        to.color = r.ReadRgba();
        start.stops.push_back(from);
        end.stops.push_back(to);
    }
    if (focal) {
        start.focalPoint = std::clamp(r.Fixed8(), -1.0, 1.0);
        end.focalPoint = std::clamp(r.Fixed8(), -1.0, 1.0);
    }
    return !r.Failed();
}

bool ReadMorphFill(BitReader& r, FillStyle& start, FillStyle& end, ParseContext& context) {
    const uint8_t type = r.U8();
    switch (type) {
        case 0x00:
            start.kind = end.kind = FillKind::Solid;
            start.color = r.ReadRgba();
            end.color = r.ReadRgba();
            break;
        case 0x10:
        case 0x12:
        case 0x13:
            start.kind = end.kind = type == 0x10   ? FillKind::LinearGradient
                                    : type == 0x12 ? FillKind::RadialGradient
                                                   : FillKind::FocalRadialGradient;
            start.matrix = r.ReadMatrix();
            end.matrix = r.ReadMatrix();
            if (!ReadMorphGradient(r, type == 0x13, start.gradient, end.gradient, context)) {
                return false;
            }
            break;
        case 0x40:
        case 0x41:
        case 0x42:
        case 0x43:
            // Relies on FillKind declaring the four bitmap kinds in the order of their type codes:
            // 0x42 gives RepeatingBitmap + 2, which is NonSmoothedRepeatingBitmap.
            start.kind = end.kind =
                static_cast<FillKind>(static_cast<int>(FillKind::RepeatingBitmap) + (type - 0x40));
            start.bitmapId = end.bitmapId = r.U16();
            start.matrix = r.ReadMatrix();
            end.matrix = r.ReadMatrix();
            break;
        default:
            return false;  // an unknown fill has no known length
    }
    return !r.Failed();
}

bool ReadMorphLine(BitReader& r, bool version2, LineStyle& start, LineStyle& end,
                   ParseContext& context) {
    start.width = r.U16();
    end.width = r.U16();
    bool hasFill = false;
    if (version2) {
        hasFill = ReadLineFlags(r, start);
        // The flags are stored once for both ends, so the end copies the whole start style. That
        // copy would also overwrite the end's width, hence the detour: widths 20 and 60 would
        // otherwise both become 20.
        const uint16_t endWidth = end.width;
        end = start;
        end.width = endWidth;
    }
    if (hasFill) {
        FillStyle from, to;
        if (!ReadMorphFill(r, from, to, context)) return false;
        // A solid fill is also copied to the plain colour, so code that looks only at color still
        // gets the right one.
        if (from.kind == FillKind::Solid) {
            start.color = from.color;
            end.color = to.color;
        }
        start.fill = std::move(from);
        end.fill = std::move(to);
    } else {
        start.color = r.ReadRgba();
        end.color = r.ReadRgba();
    }
    return !r.Failed();
}

// A first value of 0xff is an escape for a wider count: 254 stands for itself, while 300 is
// written as 0xff followed by 300. The result means nothing after a failed read, so callers test
// Failed() before using it.
size_t ReadCount(BitReader& r) {
    size_t count = r.U8();
    if (count == 0xff) count = r.U16();
    return count;
}

bool ReadMorphStyles(BitReader& r, bool version2, MorphShape& morph, ParseContext& context) {
    const size_t fills = ReadCount(r);
    // Every style takes at least one byte, so a count larger than what remains is a lie.
    if (r.Failed() || fills > r.Remaining() || !context.TakeStyles(2 * fills)) return false;
    for (size_t i = 0; i < fills; ++i) {
        FillStyle start, end;
        if (!ReadMorphFill(r, start, end, context)) return false;
        morph.start.fills.push_back(std::move(start));
        morph.end.fills.push_back(std::move(end));
    }
    const size_t lines = ReadCount(r);
    if (r.Failed() || lines > r.Remaining() || !context.TakeStyles(2 * lines)) return false;
    for (size_t i = 0; i < lines; ++i) {
        LineStyle start, end;
        if (!ReadMorphLine(r, version2, start, end, context)) return false;
        morph.start.lines.push_back(std::move(start));
        morph.end.lines.push_back(std::move(end));
    }
    const StyleGroup group{static_cast<uint32_t>(fills), static_cast<uint32_t>(lines)};
    morph.start.groups.push_back(group);
    morph.end.groups.push_back(group);
    return true;
}

}  // namespace

std::optional<MorphShape> ParseDefineMorphShape(BitReader& r, uint16_t code,
                                                ParseContext& context) {
    const bool version2 = code == tag::kDefineMorphShape2;
    MorphShape morph;
    morph.id = morph.start.id = morph.end.id = r.U16();
    // The older tag has a single pair of rectangles, so the edge bounds start out equal to the
    // bounds and are replaced only when the newer tag supplies its own.
    morph.start.bounds = morph.start.edgeBounds = r.ReadRect();
    morph.end.bounds = morph.end.edgeBounds = r.ReadRect();
    if (version2) {
        morph.start.edgeBounds = r.ReadRect();
        morph.end.edgeBounds = r.ReadRect();
        r.U8();  // which kinds of strokes scale: nothing to draw differently by
    }
    const uint32_t offset = r.U32();
    if (r.Failed()) return std::nullopt;
    // Where the end edges begin, counted back from the body's end; a writer that left the offset
    // at 0 put them right after the start edges.
    const bool endEdgesPlaced = offset != 0;
    // Must be taken before the styles are read, because the offset counts from this point. With
    // 500 bytes left and an offset of 300, the end edges begin when 200 remain; if the start
    // records stop at 210, 10 are skipped. An offset beyond the body gives 0, which leaves nothing
    // for the end edges.
    const size_t endEdgesAt = r.Remaining() >= offset ? r.Remaining() - offset : 0;
    if (!ReadMorphStyles(r, version2, morph, context)) return std::nullopt;

    r.Align();
    const unsigned fillBits = r.UB(4);
    const unsigned lineBits = r.UB(4);
    if (r.Failed() ||
        !ReadShapeRecords(r, kMorphShapeVersion, morph.start, fillBits, lineBits, context)) {
        return std::nullopt;
    }
    // The end edges stand where the offset says, whatever the start records left behind.
    r.Align();
    if (endEdgesPlaced) {
        // The start records have already run past the place of the end edges, and the reader is
        // only moved forward here, so the tag is given up.
        if (r.Remaining() < endEdgesAt) return std::nullopt;
        r.Skip(r.Remaining() - endEdgesAt);
    }
    const unsigned endFillBits = r.UB(4);
    const unsigned endLineBits = r.UB(4);
    Shape endEdges;
    // A scratch shape with one empty group, since a shape has at least one. Only its edges are
    // kept; the style indexes they carry are replaced below.
    endEdges.groups.push_back({});
    if (r.Failed() ||
        !ReadShapeRecords(r, kMorphShapeVersion, endEdges, endFillBits, endLineBits, context)) {
        return std::nullopt;
    }
    // Each end edge takes the styles of the start edge it morphs from; edges without a partner
    // at the other end are left out.
    const size_t pairs = std::min(morph.start.edges.size(), endEdges.edges.size());
    morph.start.edges.resize(pairs);
    morph.end.edges = std::move(endEdges.edges);
    morph.end.edges.resize(pairs);
    for (size_t i = 0; i < pairs; ++i) {
        morph.end.edges[i].fill0 = morph.start.edges[i].fill0;
        morph.end.edges[i].fill1 = morph.start.edges[i].fill1;
        morph.end.edges[i].line = morph.start.edges[i].line;
    }
    return morph;
}

}  // namespace movie
