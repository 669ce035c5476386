#pragma once
// The parts of a shape's encoding that shapes and morph shapes share.

#include "movie/format/bit_reader.h"
#include "movie/model.h"
#include "movie/format/parse_context.h"

namespace movie {

// RGB before shape version 3, RGBA from it on.
Rgba ReadColor(BitReader& r, int shapeVersion);

// The caps, join, scaling and closing flags of a version 4 line style (and its miter limit);
// returns whether a fill style follows in place of a colour.
bool ReadLineFlags(BitReader& r, LineStyle& line);

// Reads the records (moves, style changes and edges) that follow the styles already in `shape`,
// whose last group is the current one. Edges get shape-wide style indexes. False only for a
// failure that voids the shape; running out of data just ends it.
bool ReadShapeRecords(BitReader& r, int shapeVersion, Shape& shape, unsigned fillBits,
                      unsigned lineBits, ParseContext& context);

}  // namespace movie
