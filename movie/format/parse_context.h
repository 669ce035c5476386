#pragma once
// What the tag parsers share while one movie is read: the file's version and the running totals
// that keep a hostile file from allocating without bound.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "movie/format/bit_reader.h"
#include "movie/model.h"
#include "movie/format/parse.h"

namespace movie {

class ParseContext {
  public:
    ParseContext(uint8_t version, const ParseLimits& limits) : version_(version), limits_(limits) {}

    uint8_t Version() const { return version_; }

    // Each takes `n` more items from its budget; false (and a reason kept for the caller) once
    // the budget is spent.
    bool TakeEdges(size_t n) { return Take(edges_, limits_.maxEdges, n, sizeof(Edge), L"edges"); }
    // A fill, line or gradient stop; charged as the largest of them.
    bool TakeStyles(size_t n) {
        return Take(styles_, limits_.maxStyles, n, sizeof(LineStyle), L"styles");
    }
    bool TakeFrames(size_t n) {
        return Take(frames_, limits_.maxFrames, n, sizeof(Frame), L"frames");
    }
    bool TakeDisplayTags(size_t n) {
        return Take(displayTags_, limits_.maxDisplayTags, n, sizeof(DisplayTag), L"placements");
    }
    // One block of action bytecode of `bytes` bytes.
    bool TakeActions(size_t bytes) {
        return Take(actions_, limits_.maxActions, 1, sizeof(ActionBlock) + bytes, L"actions");
    }
    // A label's map entry, before its text.
    static constexpr size_t kLabelEntryBytes = 64 + sizeof(std::string);
    bool TakeLabel(size_t textBytes) {
        return Take(labels_, limits_.maxLabels, 1, kLabelEntryBytes + textBytes, L"labels");
    }

    // Decoded bitmap bytes; a bitmap that does not fit is left undecoded, the movie goes on.
    size_t BitmapBytesLeft() const { return limits_.maxBitmapBytes - bitmapBytes_; }
    bool TakeBitmapBytes(size_t n) {
        if (n > BitmapBytesLeft()) return false;
        bitmapBytes_ += n;
        return true;
    }
    // Decoded sound bytes, like bitmaps: a sound that does not fit is left undecoded.
    size_t SoundBytesLeft() const { return limits_.maxSoundBytes - soundBytes_; }
    bool TakeSoundBytes(size_t n) {
        if (n > SoundBytesLeft()) return false;
        soundBytes_ += n;
        return true;
    }
    // A soundtrack block kept as read, `bytes` long.
    bool TakeStreamBlock(size_t bytes) {
        return Take(streamBlocks_, limits_.maxFrames, 1, 64 + bytes, L"sound blocks");
    }
    int MaxBitmapSide() const { return limits_.maxBitmapSide; }
    // The JPEG tables that DefineBits data leaves out (the JPEGTables tag).
    void SetJpegTables(std::span<const uint8_t> tables) {
        jpegTables_.assign(tables.begin(), tables.end());
    }
    std::span<const uint8_t> JpegTables() const { return jpegTables_; }

    bool Exhausted() const { return !exhausted_.empty(); }
    const std::wstring& ExhaustedReason() const { return exhausted_; }

  private:
    bool Take(size_t& used, size_t limit, size_t n, size_t itemBytes, const wchar_t* what);

    uint8_t version_;
    const ParseLimits& limits_;
    size_t edges_ = 0, styles_ = 0, frames_ = 0, displayTags_ = 0, actions_ = 0, labels_ = 0;
    size_t bytes_ = 0;
    size_t bitmapBytes_ = 0;
    size_t soundBytes_ = 0, streamBlocks_ = 0;
    std::vector<uint8_t> jpegTables_;
    std::wstring exhausted_;
};

// One function per tag family, each defined in its family's room. Each reads a whole tag body and returns nothing when the body
// is malformed; the caller then skips the tag.
std::optional<Shape> ParseDefineShape(BitReader& body, uint16_t code, ParseContext& context);
std::optional<PlaceObject> ParsePlaceObject(BitReader& body, uint16_t code, uint8_t version);
std::optional<RemoveObject> ParseRemoveObject(BitReader& body, uint16_t code);
// The bytecode of a DoAction or DoInitAction body, kept whole; nothing when the budget ran out.
std::optional<ActionCode> ParseActionCode(BitReader& body, ParseContext& context);
// A PlaceObject3 or button record filter list as raw bytes (count byte included); nothing when
// a filter is unknown or the list is cut short.
std::optional<std::vector<uint8_t>> ReadFilterList(BitReader& r);
// DefineBits, DefineBitsJPEG2..4 and DefineBitsLossless(2): the bitmap, decoded when its data
// and the bitmap budget allow (see Bitmap); nothing only when the id itself is missing.
std::optional<Bitmap> ParseDefineBitmap(BitReader& body, uint16_t code, ParseContext& context);
// DefineButton and DefineButton2; nothing when the records are malformed.
std::optional<Button> ParseDefineButton(BitReader& body, uint16_t code, ParseContext& context);
// Applies a DefineButtonCxform body to the button it names, which must be a DefineButton.
void ApplyButtonCxform(BitReader& body, Button& button);

// DefineMorphShape and DefineMorphShape2: the start and end styles and edges of a shape tween.
std::optional<MorphShape> ParseDefineMorphShape(BitReader& body, uint16_t code,
                                                ParseContext& context);
// Reads one text tag (fonts, their information, static and edit texts) into the movie's
// dictionary, laying texts out with the fonts defined so far. False once a budget is spent.
bool ReadTextTag(uint16_t code, BitReader& body, Movie& movie, ParseContext& context);
bool IsTextTag(uint16_t code);

// Sound tags: DefineSound and DefineButtonSound into the movie (ignored inside a sprite), and
// StartSound, StartSound2, SoundStreamHead(2) and SoundStreamBlock into `frame`, the frame of
// `timeline` being read; `streamHead` is the soundtrack head in effect on that timeline. False
// once a budget is spent.
bool IsSoundTag(uint16_t code);
// True for the tags that belong to the frame being read.
bool IsFrameSoundTag(uint16_t code);
bool ReadSoundTag(uint16_t code, BitReader& body, Movie& movie, Timeline& timeline, Frame& frame,
                  std::shared_ptr<const SoundStreamHead>& streamHead, bool inSprite,
                  ParseContext& context);

}  // namespace movie
