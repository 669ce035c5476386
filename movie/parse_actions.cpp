/*
 * Turns a stream of action records into a list of Action values. ParseDoAction cuts each record's
 * payload out of the body and passes it to DecodeAction, which knows six timeline codes and
 * answers nothing for others.
 */
#include "movie/parse_context.h"

namespace movie {

namespace {

constexpr uint8_t kNextFrame = 0x04;
constexpr uint8_t kPreviousFrame = 0x05;
constexpr uint8_t kPlay = 0x06;
constexpr uint8_t kStop = 0x07;
constexpr uint8_t kGotoFrame = 0x81;
constexpr uint8_t kGoToLabel = 0x8c;

std::optional<Action> DecodeAction(uint8_t code, BitReader& payload) {
    Action action;
    switch (code) {
        case kStop:
            action.op = Action::Op::Stop;
            break;
        case kPlay:
            action.op = Action::Op::Play;
            break;
        case kNextFrame:
            action.op = Action::Op::NextFrame;
            break;
        case kPreviousFrame:
            action.op = Action::Op::PrevFrame;
            break;
        case kGotoFrame:
            action.op = Action::Op::GotoFrame;
            action.frame = payload.U16();
            break;
        case kGoToLabel:
            action.op = Action::Op::GotoLabel;
            action.label = payload.String();
            break;
        default:
            return std::nullopt;
    }
    // A payload too short for its frame number or label loses this action alone, as the caller
    // goes on to the next record.
    if (payload.Failed()) return std::nullopt;
    return action;
}

}  // namespace

bool ParseDoAction(BitReader& body, std::vector<Action>& actions, ParseContext& context) {
    while (body.Remaining() > 0) {
        uint8_t code = body.U8();
        if (code == 0) break;
        // Codes from 0x80 carry a length, so every action we do not run is skipped exactly.
        BitReader payload(std::span<const uint8_t>{});
        if (code >= 0x80) {
            uint16_t length = body.U16();
            payload = body.Sub(length);
            // A length running past the body ends the list, but the actions decoded before it stay
            // and the result is still true.
            if (body.Failed()) break;
        }
        if (auto action = DecodeAction(code, payload)) {
            // Only decoded actions count against the context's budget; a refusal is the sole false
            // result and leaves earlier ones in `actions`.
            if (!context.TakeActions(1)) return false;
            actions.push_back(std::move(*action));
        }
    }
    return true;
}

}  // namespace movie
