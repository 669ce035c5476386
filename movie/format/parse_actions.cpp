/*
 * Charges the budget for the rest of an action tag's body, then copies those bytes into a shared,
 * immutable buffer.
 */
#include "movie/format/parse_context.h"

namespace movie {

std::optional<ActionCode> ParseActionCode(BitReader& body, ParseContext& context) {
    const size_t size = body.Remaining();
    if (!context.TakeActions(size)) return std::nullopt;
    const auto bytes = body.Bytes(size);
    return std::make_shared<const std::vector<uint8_t>>(bytes.begin(), bytes.end());
}

}  // namespace movie
