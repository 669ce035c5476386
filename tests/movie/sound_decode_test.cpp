// Sound definitions read from movies made by our writer: every uncompressed layout and ADPCM
// decode sample for sample, MP3 through the platform decoder to the tone it was made from, and
// damaged or hostile definitions end in silence rather than harm.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "movie/sound/sound_model.h"
#include "sound_fixtures.h"

using namespace sound_test;

namespace {

const movie::Sound* SoundOf(const std::shared_ptr<const movie::Movie>& m, uint16_t id = 1) {
    if (!m) return nullptr;
    auto found = m->sounds.find(id);
    return found == m->sounds.end() ? nullptr : found->second.get();
}

TEST(SoundDecode, UncompressedLayouts) {
    struct Case {
        uint8_t codec, rateCode;
        bool sixteen, stereo;
        std::vector<uint8_t> data;
        uint32_t rate;
        std::vector<int16_t> expected;
    };
    const std::vector<Case> cases = {
        // 8-bit samples are unsigned around 128.
        {3, 0, false, false, {0, 128, 255, 129}, 5512, {-32768, 0, 32512, 256}},
        {3, 1, true, false, {0x34, 0x12, 0xff, 0xff}, 11025, {0x1234, -1}},
        {3, 2, true, true, {1, 0, 2, 0, 0, 0x80, 0xff, 0x7f}, 22050, {1, 2, -32768, 32767}},
        // Native-endian data is read as little-endian too.
        {0, 3, true, false, {0x34, 0x12}, 44100, {0x1234}},
        // A trailing half sample (or half a stereo frame) is not a sample.
        {3, 3, true, true, {1, 0, 2, 0, 3, 0}, 44100, {1, 2}},
        {3, 3, false, true, {200, 100, 50}, 44100, {72 * 256, -28 * 256}},
    };
    for (const Case& c : cases) {
        // The claimed count lies: the data decides.
        auto m =
            Parse(OneSoundMovie(c.codec, c.rateCode, c.sixteen, c.stereo, 1'000'000'000, c.data));
        const movie::Sound* sound = SoundOf(m);
        ASSERT_NE(sound, nullptr);
        ASSERT_NE(sound->samples, nullptr);
        EXPECT_EQ(sound->samples->rate, c.rate);
        EXPECT_EQ(sound->samples->channels, c.stereo ? 2 : 1);
        EXPECT_EQ(sound->samples->data, c.expected) << int(c.codec) << " " << int(c.rateCode);
        EXPECT_EQ(sound->claimedSamples, 1'000'000'000u);
    }
}

TEST(SoundDecode, AdpcmEverySizeMonoAndStereoAcrossPackets) {
    for (int channels = 1; channels <= 2; ++channels) {
        for (unsigned bits = 2; bits <= 5; ++bits) {
            // Two whole packets and part of a third, with a loud sine so the steps move.
            const size_t frames = 4096 * 2 + 777;
            std::vector<int16_t> input;
            const auto left = Sine(frames, 440, 22050, 20000);
            const auto right = Sine(frames, 97, 22050, 9000);
            for (size_t i = 0; i < frames; ++i) {
                input.push_back(left[i]);
                if (channels == 2) input.push_back(right[i]);
            }
            const AdpcmEncoded encoded = EncodeAdpcm(input, channels, bits);
            auto m = Parse(OneSoundMovie(1, 2, true, channels == 2, static_cast<uint32_t>(frames),
                                         encoded.data));
            const movie::Sound* sound = SoundOf(m);
            ASSERT_NE(sound, nullptr);
            ASSERT_NE(sound->samples, nullptr);
            // The last byte's spare bits may hold part of one more frame's codes, never a whole
            // one: the decoded frames are exactly those written.
            ASSERT_EQ(sound->samples->data.size(), encoded.reconstructed.size())
                << channels << " channels, " << bits << " bits";
            EXPECT_EQ(sound->samples->data, encoded.reconstructed)
                << channels << " channels, " << bits << " bits";
            if (bits >= 4) {
                // A real codec, not only a consistent one: four bits and more follow the sine.
                double error = 0;
                for (size_t i = 0; i < input.size(); ++i)
                    error += std::abs(input[i] - sound->samples->data[i]);
                EXPECT_LT(error / input.size(), 600) << bits << " bits";
            }
        }
    }
}

// The tone lame encodes: 440 Hz, 0.5 s, mono, 44.1 kHz.
std::optional<std::vector<uint8_t>> LameTone(const std::vector<int16_t>& tone) {
    if (std::system("command -v lame >/dev/null 2>&1") != 0) return std::nullopt;
    const auto dir =
        std::filesystem::temp_directory_path() /
        ("varnex_sound_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         std::to_string(reinterpret_cast<uintptr_t>(&tone)));
    std::filesystem::create_directories(dir);
    const auto raw = dir / "tone.raw", mp3 = dir / "tone.mp3";
    {
        std::ofstream out(raw, std::ios::binary);
        const auto bytes = Le16(tone);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    const std::string command =
        "lame --quiet -r -s 44.1 --bitwidth 16 --signed --little-endian "
        "-m m -b 128 '" +
        raw.string() + "' '" + mp3.string() + "'";
    std::optional<std::vector<uint8_t>> result;
    if (std::system(command.c_str()) == 0) {
        std::ifstream in(mp3, std::ios::binary);
        result = std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    std::filesystem::remove_all(dir);
    return result;
}

TEST(SoundDecode, Mp3DecodesToTheToneItWasMadeFrom) {
    const auto tone = Sine(22050, 440, 44100, 16000);
    const auto mp3 = LameTone(tone);
    if (!mp3) GTEST_SKIP() << "lame is not installed";
    std::vector<uint8_t> data = {0, 0};  // seek samples
    data.insert(data.end(), mp3->begin(), mp3->end());
    auto m = Parse(OneSoundMovie(2, 3, true, false, 22050, data));
    const movie::Sound* sound = SoundOf(m);
    ASSERT_NE(sound, nullptr);
    ASSERT_NE(sound->samples, nullptr);
    const movie::SoundSamples& s = *sound->samples;
    EXPECT_EQ(s.rate, 44100u);
    EXPECT_EQ(s.channels, 2);
    // The encoder pads the start and end by under two frames of 1152 samples.
    ASSERT_GE(s.Frames(), 22050u);
    ASSERT_LE(s.Frames(), 22050u + 4 * 1152);
    // Tolerance: the decoded tone, aligned with the original by the encoder's delay, stays
    // within 5% of its amplitude (RMS) over its middle, and the two sides are equal.
    size_t bestLag = 0;
    double bestError = 1e300;
    for (size_t lag = 0; lag < 3000; ++lag) {
        double error = 0;
        for (size_t i = 4000; i < 18000; i += 7) {
            const double d = s.data[(i + lag) * 2] - tone[i];
            error += d * d;
        }
        if (error < bestError) {
            bestError = error;
            bestLag = lag;
        }
    }
    double error = 0;
    size_t n = 0;
    for (size_t i = 4000; i < 18000; ++i, ++n) {
        const double d = s.data[(i + bestLag) * 2] - tone[i];
        error += d * d;
        EXPECT_EQ(s.data[(i + bestLag) * 2], s.data[(i + bestLag) * 2 + 1]);
    }
    EXPECT_LT(std::sqrt(error / n), 0.05 * 16000) << "lag " << bestLag;

    // Cut short: what came before the cut still decodes, nothing more.
    std::vector<uint8_t> cut(data.begin(), data.begin() + static_cast<ptrdiff_t>(data.size() / 2));
    auto halfMovie = Parse(OneSoundMovie(2, 3, true, false, 22050, cut));
    const movie::Sound* half = SoundOf(halfMovie);
    ASSERT_NE(half, nullptr);
    ASSERT_NE(half->samples, nullptr);
    EXPECT_LT(half->samples->Frames(), s.Frames());
    EXPECT_GT(half->samples->Frames(), s.Frames() / 4);

    // Garbage between frames is passed over: the tone after it still decodes.
    std::vector<uint8_t> dirty(data.begin(), data.begin() + 2 + 418 * 5);
    for (int i = 0; i < 300; ++i) dirty.push_back(static_cast<uint8_t>(i * 37));
    dirty.insert(dirty.end(), data.begin() + 2 + 418 * 5, data.end());
    auto dirtyMovie = Parse(OneSoundMovie(2, 3, true, false, 22050, dirty));
    const movie::Sound* d = SoundOf(dirtyMovie);
    ASSERT_NE(d, nullptr);
    ASSERT_NE(d->samples, nullptr);
    EXPECT_GT(d->samples->Frames(), s.Frames() / 2);
}

TEST(SoundDecode, HostileDefinitionsEndInSilence) {
    // MP3 data that is no MP3 at all.
    std::vector<uint8_t> garbage = {0, 0};
    for (int i = 0; i < 5000; ++i) garbage.push_back(static_cast<uint8_t>(i * 7 + 3));
    auto m = Parse(OneSoundMovie(2, 3, true, false, 4'000'000'000u, garbage));
    ASSERT_NE(SoundOf(m), nullptr);
    EXPECT_EQ(SoundOf(m)->samples, nullptr);

    // Nellymoser and Speex are listed, not decoded; a codec code that names nothing likewise.
    for (uint8_t codec : {4, 5, 6, 11, 9}) {
        auto other = Parse(OneSoundMovie(codec, 1, true, false, 100, std::vector<uint8_t>(64, 1)));
        ASSERT_NE(SoundOf(other), nullptr) << int(codec);
        EXPECT_EQ(SoundOf(other)->samples, nullptr);
        EXPECT_EQ(SoundOf(other)->format.codecCode, codec);
    }

    // ADPCM cut inside its first packet's header, and data of one byte.
    for (const std::vector<uint8_t>& data :
         {std::vector<uint8_t>{0x40, 0x12}, std::vector<uint8_t>{0x80}, std::vector<uint8_t>{}}) {
        auto cut = Parse(OneSoundMovie(1, 3, true, false, 100000, data));
        ASSERT_NE(SoundOf(cut), nullptr);
        EXPECT_EQ(SoundOf(cut)->samples, nullptr);
    }

    // A sound whose id a shape already holds is not defined.
    movie::SwfWriter w;
    movie::ShapeBuilder shape;
    w.DefineShape(1, shape).DefineSound(1, 3, 3, true, false, 1, Le16({5})).ShowFrame();
    auto clash = Parse(w.Finish());
    ASSERT_NE(clash, nullptr);
    EXPECT_EQ(SoundOf(clash), nullptr);

    // The budget for decoded sounds: the first fits, the second is kept undecoded.
    movie::ParseLimits limits;
    limits.maxSoundBytes = 3000;
    movie::SwfWriter two;
    two.DefineSound(1, 3, 3, true, false, 1000, Le16(std::vector<int16_t>(1000, 1)))
        .DefineSound(2, 3, 3, true, false, 1000, Le16(std::vector<int16_t>(1000, 2)))
        .ShowFrame();
    auto budget = Parse(two.Finish(), limits);
    ASSERT_NE(SoundOf(budget, 1), nullptr);
    ASSERT_NE(SoundOf(budget, 2), nullptr);
    EXPECT_NE(SoundOf(budget, 1)->samples, nullptr);
    EXPECT_EQ(SoundOf(budget, 2)->samples, nullptr);
}

TEST(SoundDecode, FrameTagsAndSoundInfo) {
    movie::SoundInfoRecord info;
    info.syncNoMultiple = true;
    info.inPoint = 10;
    info.outPoint = 4'000'000'000u;
    info.loops = 65535;
    // Out of order points are taken by position.
    info.envelope = std::vector<movie::SoundInfoRecord::Point>{{500, 1, 2}, {100, 3, 4}};
    movie::SwfWriter sprite;
    sprite.SoundStreamHead(3, 3, true, false, 10).SoundStreamBlock(Le16({7, 8})).ShowFrame();
    movie::SwfWriter w;
    w.DefineSound(1, 3, 3, true, false, 1, Le16({5}))
        // A block before any head has nothing to say what it holds.
        .SoundStreamBlock(Le16({1, 2}))
        .StartSound(1, info)
        .StartSound2("Chime")
        .ShowFrame()
        .SoundStreamHead(3, 2, true, true, 10, true)
        .SoundStreamBlock(Le16({1, 2}))
        .ShowFrame()
        // A head that changes mid-movie holds for the blocks after it.
        .SoundStreamHead(1, 1, true, false, 10)
        .SoundStreamBlock(std::vector<uint8_t>{0x80, 0, 0, 0})
        .ShowFrame()
        .DefineSprite(5, sprite)
        .ShowFrame();
    auto m = Parse(w.Finish());
    ASSERT_NE(m, nullptr);
    const auto& frames = m->root.frames;
    ASSERT_EQ(frames.size(), 4u);
    ASSERT_NE(frames[0].sounds, nullptr);
    EXPECT_FALSE(frames[0].sounds->block);
    ASSERT_EQ(frames[0].sounds->starts.size(), 2u);
    const movie::SoundInfo& read = frames[0].sounds->starts[0].info;
    EXPECT_TRUE(read.syncNoMultiple);
    EXPECT_FALSE(read.syncStop);
    EXPECT_EQ(read.inPoint, 10u);
    EXPECT_EQ(read.outPoint, 4'000'000'000u);
    EXPECT_EQ(read.loops, 65535);
    ASSERT_EQ(read.envelope.size(), 2u);
    EXPECT_EQ(read.envelope[0].position44, 100u);
    EXPECT_EQ(read.envelope[0].left, 3);
    EXPECT_EQ(read.envelope[1].right, 2);
    EXPECT_EQ(frames[0].sounds->starts[1].className, "Chime");

    ASSERT_NE(m->root.soundStream, nullptr);
    EXPECT_EQ(m->root.soundStream->stream.rate, 22050u);
    EXPECT_TRUE(m->root.soundStream->stream.stereo);
    ASSERT_TRUE(frames[1].sounds && frames[1].sounds->block);
    ASSERT_TRUE(frames[2].sounds && frames[2].sounds->block);
    EXPECT_EQ(frames[1].sounds->block->head, m->root.soundStream);
    EXPECT_EQ(frames[2].sounds->block->head->stream.codecCode, 1);
    EXPECT_EQ(*frames[2].sounds->block->data, (std::vector<uint8_t>{0x80, 0, 0, 0}));

    const auto* spriteChar = std::get_if<movie::Sprite>(m->Find(5));
    ASSERT_NE(spriteChar, nullptr);
    ASSERT_NE(spriteChar->timeline.soundStream, nullptr);
    ASSERT_TRUE(spriteChar->timeline.frames[0].sounds);
    EXPECT_EQ(*spriteChar->timeline.frames[0].sounds->block->data, Le16({7, 8}));
}

}  // namespace
