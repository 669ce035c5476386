// DefineButton and DefineButton2: the records of every state are kept, and the up, over and down
// states are laid out as one-frame timelines, which is how a button shows each. The actions are
// kept with the transitions they answer.

#include "movie/format/parse_context.h"
#include "movie/format/swf_writer.h"

namespace movie {

namespace {

Sprite BuildState(const Button& button, uint8_t state) {
    Frame frame;
    for (const ButtonRecord& record : button.records) {
        if (!(record.states & state)) continue;
        PlaceObject place = Place(record.depth, record.characterId, record.matrix);
        place.colorTransform = record.colorTransform;
        if (record.blendMode != 0) place.blendMode = record.blendMode;
        place.filterData = record.filterData;
        frame.displayTags.push_back(std::move(place));
    }
    Sprite sprite;
    sprite.id = button.id;
    sprite.headerFrameCount = 1;
    sprite.timeline.frames.push_back(std::move(frame));
    return sprite;
}

void BuildStates(Button& button) {
    button.upState = BuildState(button, kButtonUp);
    button.overState = BuildState(button, kButtonOver);
    button.downState = BuildState(button, kButtonDown);
}

// DefineButton2's BUTTONCONDACTION records: each says how long it is, the last says 0 and runs
// to the end of the tag.
bool ReadConditionActions(BitReader& r, Button& button, ParseContext& context) {
    while (r.Remaining() >= 4) {
        const uint16_t size = r.U16();
        const uint16_t conditions = r.U16();
        if (size != 0 && size < 4) return false;
        const size_t length = size == 0 ? r.Remaining() : size_t{size} - 4u;
        if (length > r.Remaining() || !context.TakeActions(length)) return false;
        const auto bytes = r.Bytes(length);
        ButtonAction action;
        action.conditions = conditions & 0x01ff;
        action.keyCode = static_cast<uint8_t>(conditions >> 9);
        action.code = std::make_shared<const std::vector<uint8_t>>(bytes.begin(), bytes.end());
        button.actions.push_back(std::move(action));
        if (size == 0) break;
    }
    return !r.Failed();
}

// Reads records up to the end flag. False when a record is cut short or malformed.
bool ReadRecords(BitReader& r, bool version2, uint8_t swfVersion, Button& button,
                 ParseContext& context) {
    while (true) {
        const uint8_t flags = r.U8();
        if (r.Failed()) return false;
        if (flags == 0) return true;
        ButtonRecord record;
        record.states = flags & 0x0f;
        record.characterId = r.U16();
        record.depth = r.U16();
        record.matrix = r.ReadMatrix();
        if (version2) record.colorTransform = r.ReadColorTransform(true);
        r.Align();
        // Filters and blend modes came with version 8; older files leave these bits clear, but
        // a writer that set them there meant nothing by them.
        if (swfVersion >= 8 && (flags & 0x10)) {
            auto filters = ReadFilterList(r);
            if (!filters) return false;
            record.filterData = std::move(*filters);
        }
        if (swfVersion >= 8 && (flags & 0x20)) record.blendMode = r.U8();
        if (r.Failed() || !context.TakeDisplayTags(1)) return false;
        button.records.push_back(std::move(record));
    }
}

}  // namespace

std::optional<Button> ParseDefineButton(BitReader& r, uint16_t code, ParseContext& context) {
    Button button;
    button.tagCode = code;
    button.id = r.U16();
    const bool version2 = code == tag::kDefineButton2;
    uint16_t actionOffset = 0;
    if (version2) {
        button.trackAsMenu = r.U8() & 1;
        // Where the actions start; the records end with their own flag, which is where they do.
        actionOffset = r.U16();
    }
    if (r.Failed() || !ReadRecords(r, version2, context.Version(), button, context))
        return std::nullopt;
    BuildStates(button);
    // A button whose actions are cut short is still shown: only its actions are lost.
    if (version2) {
        if (actionOffset != 0 && !ReadConditionActions(r, button, context)) button.actions.clear();
    } else if (r.Remaining() > 0) {
        if (auto actions = ParseActionCode(r, context))
            button.actions.push_back(ButtonAction{kCondOverDownToOverUp, 0, std::move(*actions)});
    }
    return button;
}

void ApplyButtonCxform(BitReader& r, Button& button) {
    const ColorTransform cx = r.ReadColorTransform(false);
    if (r.Failed() || button.tagCode != tag::kDefineButton) return;
    for (ButtonRecord& record : button.records) record.colorTransform = cx;
    BuildStates(button);
}

}  // namespace movie
