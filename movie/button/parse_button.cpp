// DefineButton and DefineButton2: the records of every state are kept; the up state is also laid
// out as a one-frame timeline, which is how a button is shown until it answers the mouse.

#include "movie/parse_context.h"
#include "movie/swf_writer.h"

namespace movie {

namespace {

void BuildUpState(Button& button) {
    Frame frame;
    for (const ButtonRecord& record : button.records) {
        if (!(record.states & kButtonUp)) continue;
        PlaceObject place = Place(record.depth, record.characterId, record.matrix);
        place.colorTransform = record.colorTransform;
        if (record.blendMode != 0) place.blendMode = record.blendMode;
        place.filterData = record.filterData;
        frame.displayTags.push_back(std::move(place));
    }
    button.upState = Sprite{};
    button.upState.id = button.id;
    button.upState.headerFrameCount = 1;
    button.upState.timeline.frames.push_back(std::move(frame));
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
    if (version2) {
        button.trackAsMenu = r.U8() & 1;
        r.U16();  // where the actions start; the records end with their own flag anyway
    }
    if (r.Failed() || !ReadRecords(r, version2, context.Version(), button, context))
        return std::nullopt;
    BuildUpState(button);
    return button;
}

void ApplyButtonCxform(BitReader& r, Button& button) {
    const ColorTransform cx = r.ReadColorTransform(false);
    if (r.Failed() || button.tagCode != tag::kDefineButton) return;
    for (ButtonRecord& record : button.records) record.colorTransform = cx;
    BuildUpState(button);
}

}  // namespace movie
