#include "movie/format/parse.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <utility>

#include "movie/format/bit_reader.h"
#include "movie/format/parse_context.h"
#include "movie/format/parse_header.h"
#include "movie/format/swf_writer.h"
#include "movie/format/text_strings.h"

namespace movie {

bool ParseContext::Take(size_t& used, size_t limit, size_t n, size_t itemBytes,
                        const wchar_t* what) {
    if (n > limit - used) {
        if (exhausted_.empty())
            exhausted_ = L"the movie has more than " + std::to_wstring(limit) + L" " + what;
        return false;
    }
    size_t budget = limits_.maxModelBytes - bytes_;
    if (itemBytes != 0 && n > budget / itemBytes) {
        if (exhausted_.empty())
            exhausted_ = L"the movie needs more than " +
                         std::to_wstring(limits_.maxModelBytes >> 20) + L" MiB of memory";
        return false;
    }
    used += n;
    bytes_ += n * itemBytes;
    return true;
}

namespace {

struct TagHeader {
    uint16_t code = 0;
    uint32_t length = 0;
};

// Reads the tags of one timeline: the movie's own, or a sprite's.
class TimelineReader {
  public:
    TimelineReader(Movie& movie, ParseContext& context, bool isSprite)
        : movie_(movie), context_(context), isSprite_(isSprite) {}

    // Reads until End or the end of the data; a tag cut short ends the timeline there.
    // False once a budget is spent.
    bool Read(BitReader& tags, Timeline& timeline) {
        timeline_ = &timeline;
        timeline.endsCleanly = false;
        while (tags.Remaining() > 0) {
            TagHeader header;
            uint16_t codeAndLength = tags.U16();
            header.code = codeAndLength >> 6;
            header.length = codeAndLength & 0x3f;
            if (header.length == 0x3f) header.length = tags.U32();
            if (tags.Failed() || header.length > tags.Remaining()) break;
            BitReader body = tags.Sub(header.length);
            ++movie_.tagCounts[header.code];
            if (header.code == tag::kEnd) {
                timeline.endsCleanly = !hasPending_;
                break;
            }
            if (!Dispatch(header.code, body)) return false;
        }
        return FlushTrailingFrame();
    }

  private:
    bool Dispatch(uint16_t code, BitReader& body) {
        switch (code) {
            case tag::kShowFrame:
                return EndFrame();
            case tag::kFrameLabel:
                return Label(body);
            case tag::kPlaceObject:
            case tag::kPlaceObject2:
            case tag::kPlaceObject3:
                if (auto place = ParsePlaceObject(body, code, context_.Version())) {
                    // Handlers make a clip's tags part of the action budget too.
                    for (const auto& action : place->clipActions)
                        if (!context_.TakeActions(action.code->size())) return false;
                    return AddDisplayTag(*place);
                }
                return true;
            case tag::kRemoveObject:
            case tag::kRemoveObject2:
                if (auto remove = ParseRemoveObject(body, code)) return AddDisplayTag(*remove);
                return true;
            case tag::kDoAction: {
                auto code = ParseActionCode(body, context_);
                if (!code) return false;
                pending_.actions.push_back({std::move(*code), pending_.displayTags.size()});
                hasPending_ = true;
                return true;
            }
            case tag::kDoInitAction: {
                InitActionBlock init;
                init.spriteId = body.U16();
                if (body.Failed()) return true;
                auto code = ParseActionCode(body, context_);
                if (!code) return false;
                init.code = std::move(*code);
                pending_.initActions.push_back(std::move(init));
                hasPending_ = true;
                return true;
            }
            default:
                break;
        }
        if (IsSoundTag(code)) {
            if (IsFrameSoundTag(code)) hasPending_ = true;
            return ReadSoundTag(code, body, movie_, *timeline_, pending_, streamHead_, isSprite_,
                                context_);
        }
        // Definitions and the background belong to the movie itself; a sprite's timeline holds
        // control tags only, and a definition found there (a sprite inside a sprite, say) is
        // skipped, which also keeps sprite nesting one level deep.
        if (isSprite_) return true;
        switch (code) {
            case tag::kSetBackgroundColor: {
                Rgba color = body.ReadRgb();
                if (!body.Failed() && !movie_.background) movie_.background = color;
                return true;
            }
            case tag::kScriptLimits: {
                // Its script time-out is not kept: a frame's scripts are bounded by the
                // actions they run.
                const uint16_t levels = body.U16();
                if (!body.Failed() && !movie_.maxRecursion) movie_.maxRecursion = levels;
                return true;
            }
            case tag::kDefineShape:
            case tag::kDefineShape2:
            case tag::kDefineShape3:
            case tag::kDefineShape4:
                if (auto shape = ParseDefineShape(body, code, context_))
                    Define(shape->id, std::move(*shape));
                return !context_.Exhausted();
            case tag::kDefineSprite:
                return DefineSprite(body);
            case tag::kDefineMorphShape:
            case tag::kDefineMorphShape2:
                if (auto morph = ParseDefineMorphShape(body, code, context_))
                    Define(morph->id, std::move(*morph));
                return !context_.Exhausted();
            case tag::kExportAssets:
                return ExportAssets(body);
            case tag::kJpegTables:
                context_.SetJpegTables(body.Bytes(body.Remaining()));
                return true;
            case tag::kDefineBits:
            case tag::kDefineBitsJpeg2:
            case tag::kDefineBitsJpeg3:
            case tag::kDefineBitsJpeg4:
            case tag::kDefineBitsLossless:
            case tag::kDefineBitsLossless2:
                // The first definition of an id stands: a later one is not even decoded.
                if (movie_.characters.count(PeekId(body))) return true;
                if (auto bitmap = ParseDefineBitmap(body, code, context_))
                    Define(bitmap->id, std::move(*bitmap));
                return true;
            case tag::kDefineButton:
            case tag::kDefineButton2:
                if (auto button = ParseDefineButton(body, code, context_))
                    Define(button->id, std::move(*button));
                return !context_.Exhausted();
            case tag::kDefineButtonCxform:
                return ButtonCxform(body);
            default:
                if (IsTextTag(code)) return ReadTextTag(code, body, movie_, context_);
                return true;  // tags the engine does not use yet
        }
    }

    template <typename T>
    void Define(uint16_t id, T&& character) {
        // The first definition of an id stands; later ones are ignored.
        if (movie_.characters.count(id)) return;
        movie_.characters.emplace(id,
                                  std::make_shared<const Character>(std::forward<T>(character)));
    }

    static uint16_t PeekId(const BitReader& body) {
        BitReader peek = body;
        return peek.U16();
    }

    // Changes a button already defined: the dictionary holds it as a constant, so it is replaced
    // by a changed copy before anything can have taken hold of it.
    bool ButtonCxform(BitReader& body) {
        const uint16_t id = body.U16();
        auto found = movie_.characters.find(id);
        if (body.Failed() || found == movie_.characters.end()) return true;
        const Button* button = std::get_if<Button>(found->second.get());
        if (button == nullptr) return true;
        Button changed = *button;
        ApplyButtonCxform(body, changed);
        found->second = std::make_shared<const Character>(std::move(changed));
        return true;
    }

    bool DefineSprite(BitReader& body) {
        Sprite sprite;
        sprite.id = body.U16();
        sprite.headerFrameCount = body.U16();
        if (body.Failed()) return true;
        sprite.tagBytes = static_cast<uint32_t>(body.Remaining());
        TimelineReader nested(movie_, context_, true);
        if (!nested.Read(body, sprite.timeline)) return false;
        Define(sprite.id, std::move(sprite));
        return true;
    }

    bool ExportAssets(BitReader& body) {
        const uint16_t count = body.U16();
        for (uint16_t i = 0; i < count && !body.Failed(); ++i) {
            const uint16_t id = body.U16();
            std::string name = body.String();
            if (body.Failed()) break;
            if (!context_.TakeLabel(name.size())) return false;
            // A name exported again names the later character.
            movie_.exports.insert_or_assign(std::move(name), id);
        }
        return true;
    }

    bool Label(BitReader& body) {
        std::string name = body.String();
        if (body.Failed()) return true;
        pending_.label = name;
        hasPending_ = true;
        // The first frame to carry a label keeps it.
        if (timeline_->labels.count(name)) return true;
        if (!context_.TakeLabel(name.size())) return false;
        timeline_->labels.emplace(std::move(name), static_cast<uint32_t>(timeline_->frames.size()));
        return true;
    }

    bool AddDisplayTag(DisplayTag tag) {
        if (!context_.TakeDisplayTags(1)) return false;
        pending_.displayTags.push_back(std::move(tag));
        hasPending_ = true;
        return true;
    }

    bool EndFrame() {
        if (!context_.TakeFrames(1)) return false;
        timeline_->frames.push_back(std::move(pending_));
        pending_ = Frame{};
        hasPending_ = false;
        return true;
    }

    bool FlushTrailingFrame() { return hasPending_ ? EndFrame() : true; }

    Movie& movie_;
    ParseContext& context_;
    bool isSprite_;
    Timeline* timeline_ = nullptr;
    Frame pending_;
    bool hasPending_ = false;
    std::shared_ptr<const SoundStreamHead> streamHead_;
};

}  // namespace

ParsedMovie ParseMovie(std::span<const uint8_t> bytes, const ParseLimits& limits) {
    ParsedMovie parsed;
    auto movie = std::make_shared<Movie>();
    MovieBody body = ReadMovieHeader(bytes, limits, *movie);
    if (!body.result) {
        parsed.result = std::move(body.result);
        return parsed;
    }
    ParseContext context(movie->version, limits);
    BitReader tags(body.tags);
    TimelineReader reader(*movie, context, false);
    if (!reader.Read(tags, movie->root)) {
        parsed.result = varnex::Result::Failure(context.ExhaustedReason());
        return parsed;
    }
    parsed.movie = std::move(movie);
    return parsed;
}

namespace {

// The path as UTF-8, which std::filesystem takes the same way on every platform (wchar_t is
// UTF-16 on Windows and UTF-32 elsewhere).
std::u8string PathAsUtf8(const std::wstring& path) {
    std::string out;
    for (size_t i = 0; i < path.size(); ++i) {
        uint32_t c = static_cast<uint32_t>(path[i]);
        if (c >= 0xd800 && c <= 0xdbff && i + 1 < path.size()) {
            uint32_t low = static_cast<uint32_t>(path[i + 1]);
            if (low >= 0xdc00 && low <= 0xdfff) {
                c = 0x10000 + ((c - 0xd800) << 10) + (low - 0xdc00);
                ++i;
            }
        }
        AppendUtf8(out, static_cast<char32_t>(c));
    }
    return std::u8string(out.begin(), out.end());
}

}  // namespace

ParsedMovie ParseMovieFile(const std::wstring& path, const ParseLimits& limits) {
    ParsedMovie parsed;
    std::filesystem::path file(PathAsUtf8(path));
    std::error_code error;
    uintmax_t size = std::filesystem::file_size(file, error);
    std::ifstream in(file, std::ios::binary);
    if (error || !in) {
        parsed.result = varnex::Result::Failure(L"the movie file cannot be opened");
        return parsed;
    }
    // A movie within the size limit needs no more of the file than its own length, plus
    // zlib's small overhead on data that does not compress; the rest (a trailer, or the bulk
    // of an oversized file) is never read.
    uintmax_t needed = limits.maxFileBytes + limits.maxFileBytes / 256 + 1024;
    std::vector<uint8_t> bytes(static_cast<size_t>(std::min(size, needed)));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (static_cast<size_t>(in.gcount()) != bytes.size()) {
        parsed.result = varnex::Result::Failure(L"the movie file cannot be read");
        return parsed;
    }
    return ParseMovie(bytes, limits);
}

}  // namespace movie
