#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "movie/format/inflate.h"
#include "movie/format/parse.h"
#include "movie/format/swf_writer.h"
#include "support/temp_dir.h"

namespace movie {
namespace {

using Bytes = std::vector<uint8_t>;

// A small movie that uses most tag kinds, so cutting it anywhere lands inside something.
SwfWriter SampleTimeline() {
    ShapeBuilder square;
    square.Fill1(square.AddFill(SolidFill({200, 10, 10, 255}))).Rectangle(0, 0, 400, 400);
    SwfWriter sprite;
    sprite.PlaceObject2(Place(1, 1)).ShowFrame();
    SwfWriter w;
    w.SetBackgroundColor({0, 0, 255, 255})
        .DefineShape(1, square)
        .DefineSprite(2, sprite)
        .FrameLabel("start")
        .PlaceObject2(Place(1, 2, Translation(100, 50)))
        .ShowFrame()
        .DoAction({StopAction()})
        .RemoveObject2(1)
        .ShowFrame();
    return w;
}

SwfHeader Zlib() {
    SwfHeader header;
    header.compression = Compression::Zlib;
    return header;
}

TEST(ParseHeader, ReadsStageRateFrameCountAndVersion) {
    SwfWriter w;
    w.ShowFrame();
    SwfHeader header;
    header.version = 6;
    header.stage = {-2000, 9000, 400, 8400};  // the stage need not start at 0,0
    header.frameRate = 29.97;
    header.frameCount = 12;
    for (Compression compression : {Compression::None, Compression::Zlib}) {
        header.compression = compression;
        ParsedMovie parsed = ParseMovie(w.Finish(header));
        ASSERT_TRUE(parsed.result) << parsed.result.reason.c_str();
        const Movie& m = *parsed.movie;
        EXPECT_EQ(m.version, 6);
        EXPECT_EQ(m.compression, compression);
        EXPECT_EQ(m.stage, header.stage);
        EXPECT_DOUBLE_EQ(m.frameRate, 7672 / 256.0);  // 29.97 in 8.8 fixed
        EXPECT_EQ(m.headerFrameCount, 12);
        EXPECT_EQ(m.root.frames.size(), 1u);
    }
}

TEST(ParseHeader, KeepsHugeStageValuesAsTheyAre) {
    SwfWriter w;
    SwfHeader header;
    header.stage = {-(1 << 30), (1 << 30) - 1, -5, (1 << 29)};  // 31-bit fields
    ParsedMovie parsed = ParseMovie(w.Finish(header));
    ASSERT_TRUE(parsed.result);
    EXPECT_EQ(parsed.movie->stage, header.stage);
}

TEST(ParseHeader, IgnoresBytesAfterTheHeaderLength) {
    // Without its End tag the movie's tags stop only where the header's length says.
    Bytes file = SampleTimeline().Finish();
    file.resize(file.size() - 2);
    const size_t movieLength = file.size();
    for (int i = 0; i < 4; ++i) file[4 + i] = static_cast<uint8_t>(movieLength >> (8 * i));
    // A screensaver's trailer, made to look like more tags: a frame that must not appear.
    Bytes trailer(47, 0);
    trailer[0] = 0x40;  // ShowFrame
    trailer[2] = 0x40;
    file.insert(file.end(), trailer.begin(), trailer.end());
    ParsedMovie parsed = ParseMovie(file);
    ASSERT_TRUE(parsed.result);
    EXPECT_EQ(parsed.movie->fileLength, movieLength);
    EXPECT_EQ(parsed.movie->root.frames.size(), 2u);
}

TEST(ParseHeader, RefusesWhatIsNotAReadableMovie) {
    Bytes lzma = SampleTimeline().Finish();
    lzma[0] = 'Z';
    Bytes wrongSignature = SampleTimeline().Finish();
    wrongSignature[1] = 'X';
    Bytes shortLength = SampleTimeline().Finish();
    shortLength[4] = 7;  // shorter than the signature itself
    shortLength[5] = shortLength[6] = shortLength[7] = 0;
    Bytes huge = SampleTimeline().Finish(Zlib());
    huge[4] = huge[5] = huge[6] = huge[7] = 0xff;  // claims 4 GiB
    Bytes damaged = SampleTimeline().Finish(Zlib());
    for (size_t i = 8; i < damaged.size(); ++i) damaged[i] = 0xff;

    struct Case {
        const char* name;
        Bytes file;
        const wchar_t* reasonMentions;
    };
    const Case cases[] = {
        {"empty", {}, L"too short"},
        {"seven bytes", {'F', 'W', 'S', 10, 30, 0, 0}, L"too short"},
        {"lzma", lzma, L"LZMA"},
        {"not a movie", wrongSignature, L"not a Flash movie"},
        {"length below 8", shortLength, L"length"},
        {"4 GiB claimed", huge, L"MiB"},
        {"damaged zlib data", damaged, L"damaged"},
        {"header cut inside the stage", Bytes{'F', 'W', 'S', 10, 30, 0, 0, 0, 0xf8, 0}, L"header"},
    };
    for (const Case& c : cases) {
        ParsedMovie parsed = ParseMovie(c.file);
        EXPECT_FALSE(parsed.result) << c.name;
        EXPECT_EQ(parsed.movie, nullptr) << c.name;
        EXPECT_NE(parsed.result.reason.find(c.reasonMentions), std::wstring::npos)
            << c.name << ": "
            << std::string(parsed.result.reason.begin(), parsed.result.reason.end());
    }
}

TEST(ParseHeader, FileCutAtEveryLengthFailsWithAReasonOrKeepsAPrefix) {
    for (Compression compression : {Compression::None, Compression::Zlib}) {
        SwfHeader header;
        header.compression = compression;
        const Bytes file = SampleTimeline().Finish(header);
        const ParsedMovie whole = ParseMovie(file);
        ASSERT_TRUE(whole.result);
        size_t previousFrames = 0;
        for (size_t length = 0; length < file.size(); ++length) {
            ParsedMovie parsed = ParseMovie(std::span(file).first(length));
            if (!parsed.result) {
                EXPECT_FALSE(parsed.result.reason.empty()) << length;
                continue;
            }
            // What survives is a prefix of the whole: frames only ever grow with the length.
            size_t frames = parsed.movie->root.frames.size();
            EXPECT_LE(frames, whole.movie->root.frames.size()) << length;
            EXPECT_GE(frames, previousFrames) << length;
            previousFrames = frames;
        }
        // Well before the end, every complete tag is there.
        EXPECT_EQ(previousFrames, 2u);
    }
}

TEST(ParseHeader, TagLengthPastTheEndEndsTheTimeline) {
    SwfWriter w = SampleTimeline();
    const Bytes huge = {0x12};
    w.Tag(tag::kDoAction, huge, true);
    Bytes file = w.Finish();
    // Make the long length of the last tag claim 4 GiB (its bytes sit before the End tag).
    size_t lengthAt = file.size() - 2 - 1 - 4;
    for (int i = 0; i < 4; ++i) file[lengthAt + i] = 0xff;
    ParsedMovie parsed = ParseMovie(file);
    ASSERT_TRUE(parsed.result);
    EXPECT_EQ(parsed.movie->root.frames.size(), 2u);
    EXPECT_EQ(parsed.movie->tagCounts.at(tag::kEnd),
              1u);  // the sprite's; the movie's is not reached
}

Bytes Deflate(const Bytes& data) {
    uLongf size = compressBound(data.size());
    Bytes out(size);
    compress2(out.data(), &size, data.data(), data.size(), 9);
    out.resize(size);
    return out;
}

TEST(ParseHeader, DeflateBombStopsAtTheDeclaredLength) {
    // 64 MiB of zeros packs into about 64 KiB.
    const Bytes bomb = Deflate(Bytes(64u << 20, 0));
    ASSERT_LT(bomb.size(), 100'000u);
    Inflated out = InflateBounded(bomb, 1u << 20);
    EXPECT_TRUE(out.result);
    EXPECT_TRUE(out.complete);
    EXPECT_EQ(out.bytes.size(), 1u << 20);

    // The same data behind a header that claims more than the parser allows fails before a
    // byte is inflated.
    Bytes file = {'C', 'W', 'S', 10, 0, 0, 0, 0};
    const uint32_t claimed = 300u << 20;
    for (int i = 0; i < 4; ++i) file[4 + i] = static_cast<uint8_t>(claimed >> (8 * i));
    file.insert(file.end(), bomb.begin(), bomb.end());
    ParsedMovie parsed = ParseMovie(file);
    EXPECT_FALSE(parsed.result);
    EXPECT_NE(parsed.result.reason.find(L"256 MiB"), std::wstring::npos);

    // Within the limit, the body is exactly the declared length (all zeros: an empty stage and
    // an End tag at once).
    ParseLimits small;
    small.maxFileBytes = 2u << 20;
    parsed = ParseMovie(file, small);
    EXPECT_FALSE(parsed.result);
    for (int i = 0; i < 4; ++i) file[4 + i] = static_cast<uint8_t>((1u << 20) >> (8 * i));
    parsed = ParseMovie(file, small);
    ASSERT_TRUE(parsed.result);
    EXPECT_TRUE(parsed.movie->root.frames.empty());
}

TEST(ParseHeader, InflateKeepsWhatACutStreamGave) {
    Bytes data(5000);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7);
    Bytes packed = Deflate(data);
    packed.resize(packed.size() / 2);
    Inflated out = InflateBounded(packed, data.size());
    EXPECT_TRUE(out.result);
    EXPECT_FALSE(out.complete);
    ASSERT_GT(out.bytes.size(), 0u);
    EXPECT_TRUE(std::equal(out.bytes.begin(), out.bytes.end(), data.begin()));
}

TEST(ParseHeader, ReadsAMovieFileByItsWidePath) {
    testing_support::TempDir dir;
    // Built by hand: the test's own locale may not convert wide text to a file name.
    const std::wstring path = dir.Path().wstring() + L"/vidéo 影片.swf";
    const Bytes file = SampleTimeline().Finish(Zlib());
    {
        std::ofstream out(dir.Path() / std::filesystem::path(u8"vidéo 影片.swf"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(file.data()), file.size());
    }
    ParsedMovie parsed = ParseMovieFile(path);
    ASSERT_TRUE(parsed.result) << std::string(parsed.result.reason.begin(),
                                              parsed.result.reason.end());
    EXPECT_EQ(parsed.movie->root.frames.size(), 2u);

    ParsedMovie missing = ParseMovieFile(dir.Path().wstring() + L"/missing.swf");
    EXPECT_FALSE(missing.result);
    EXPECT_FALSE(missing.result.reason.empty());
}

}  // namespace
}  // namespace movie
