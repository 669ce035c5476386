#include "movie/format/parse_context.h"
#include "movie/format/swf_writer.h"

namespace movie {

namespace {

// Bytes a filter takes after its id byte, or nothing for an id we do not know (its length
// cannot be known either, so the list cannot be crossed).
std::optional<size_t> FilterLength(uint8_t id, BitReader& r) {
    switch (id) {
        case 0:
            return 23;  // drop shadow
        case 1:
            return 9;  // blur
        case 2:
            return 15;  // glow
        case 3:
            return 27;  // bevel
        case 4:         // gradient glow
        case 7: {       // gradient bevel
            size_t colors = r.U8();
            return 5 * colors + 19;
        }
        case 5: {  // convolution
            size_t columns = r.U8();
            size_t rows = r.U8();
            return 13 + 4 * columns * rows;
        }
        case 6:
            return 80;  // colour matrix
        default:
            return std::nullopt;
    }
}

}  // namespace

// The filter list is kept as raw bytes, count byte included; only its length matters now.
std::optional<std::vector<uint8_t>> ReadFilterList(BitReader& r) {
    size_t start = r.BytePosition();
    BitReader probe = r;
    uint8_t count = probe.U8();
    for (uint8_t i = 0; i < count && !probe.Failed(); ++i) {
        auto length = FilterLength(probe.U8(), probe);
        if (!length) return std::nullopt;
        probe.Skip(*length);
    }
    if (probe.Failed()) return std::nullopt;
    auto raw = r.Bytes(probe.BytePosition() - start);
    return std::vector<uint8_t>(raw.begin(), raw.end());
}

namespace {

std::optional<PlaceObject> ParsePlaceObject1(BitReader& r) {
    PlaceObject place;
    place.characterId = r.U16();
    place.depth = r.U16();
    place.matrix = r.ReadMatrix();
    if (r.Failed()) return std::nullopt;
    if (r.Remaining() > 0) {
        BitReader rest = r;
        ColorTransform cx = rest.ReadColorTransform(false);
        if (!rest.Failed()) place.colorTransform = cx;
    }
    return place;
}

// The onClipEvent handlers at the end of PlaceObject2/3: event flags are 16 bits wide before
// version 6 and 32 bits from then on. A record cut short ends the list.
void ReadClipActions(BitReader& r, uint8_t version, std::vector<ClipAction>& out) {
    auto flags = [&]() -> uint32_t { return version >= 6 ? r.U32() : r.U16(); };
    r.U16();  // reserved
    flags();  // all events together
    constexpr uint32_t kKeyPress = 1u << 17;
    while (!r.Failed() && r.Remaining() > 0) {
        const uint32_t events = flags();
        if (r.Failed() || events == 0) return;
        uint32_t size = r.U32();
        if (r.Failed() || size > r.Remaining()) return;
        ClipAction action;
        action.events = events;
        if ((events & kKeyPress) && size > 0) {
            action.keyCode = r.U8();
            --size;
        }
        const auto bytes = r.Bytes(size);
        if (r.Failed()) return;
        action.code = std::make_shared<const std::vector<uint8_t>>(bytes.begin(), bytes.end());
        out.push_back(std::move(action));
    }
}

std::optional<PlaceObject> ParsePlaceObject23(BitReader& r, bool version3, uint8_t version) {
    PlaceObject place;
    uint8_t flags = r.U8();
    uint8_t flags3 = version3 ? r.U8() : 0;
    bool hasClipActions = flags & 0x80;
    bool hasClipDepth = flags & 0x40, hasName = flags & 0x20, hasRatio = flags & 0x10;
    bool hasColor = flags & 0x08, hasMatrix = flags & 0x04, hasCharacter = flags & 0x02;
    place.move = flags & 0x01;
    bool hasBackground = flags3 & 0x40, hasVisible = flags3 & 0x20, hasImage = flags3 & 0x10;
    bool hasClassName = flags3 & 0x08, hasCache = flags3 & 0x04, hasBlend = flags3 & 0x02;
    bool hasFilters = flags3 & 0x01;

    place.depth = r.U16();
    if (hasClassName || (hasImage && hasCharacter)) place.className = r.String();
    if (hasCharacter) place.characterId = r.U16();
    if (hasMatrix) place.matrix = r.ReadMatrix();
    if (hasColor) place.colorTransform = r.ReadColorTransform(true);
    if (hasRatio) place.ratio = r.U16();
    if (hasName) place.name = r.String();
    if (hasClipDepth) place.clipDepth = r.U16();
    if (r.Failed()) return std::nullopt;
    if (hasFilters) {
        place.filterData = ReadFilterList(r);
        if (!place.filterData) return std::nullopt;
    }
    // The trailing one-byte fields are sometimes flagged yet missing at the end of the tag;
    // what is there is kept.
    auto byteIfPresent = [&r](bool flagged) -> std::optional<uint8_t> {
        if (!flagged || r.Remaining() == 0) return std::nullopt;
        return r.U8();
    };
    place.blendMode = byteIfPresent(hasBlend);
    if (auto cache = byteIfPresent(hasCache)) place.cacheAsBitmap = *cache != 0;
    if (auto visible = byteIfPresent(hasVisible)) place.visible = *visible != 0;
    if (hasBackground && r.Remaining() >= 4) place.backgroundColor = r.ReadRgba();
    if (hasClipActions) ReadClipActions(r, version, place.clipActions);
    return place;
}

}  // namespace

std::optional<PlaceObject> ParsePlaceObject(BitReader& body, uint16_t code, uint8_t version) {
    if (code == tag::kPlaceObject) return ParsePlaceObject1(body);
    return ParsePlaceObject23(body, code == tag::kPlaceObject3, version);
}

std::optional<RemoveObject> ParseRemoveObject(BitReader& body, uint16_t code) {
    RemoveObject remove;
    if (code == tag::kRemoveObject) remove.characterId = body.U16();
    remove.depth = body.U16();
    if (body.Failed()) return std::nullopt;
    return remove;
}

}  // namespace movie
