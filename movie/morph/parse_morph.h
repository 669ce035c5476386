#pragma once
// DefineMorphShape and DefineMorphShape2: the start and end styles and edges of a shape tween.

#include <cstdint>
#include <optional>

#include "movie/bit_reader.h"
#include "movie/model.h"
#include "movie/parse_context.h"

namespace movie {

// Nothing when the body is malformed; the caller then skips the tag.
std::optional<MorphShape> ParseDefineMorphShape(BitReader& body, uint16_t code,
                                                ParseContext& context);

}  // namespace movie
