// Sound speed, in times real time (seconds of sound handled per second of work): ADPCM and MP3
// decoding, the mixer with 8 sounds at once, and a whole movie's sound path (an MP3 soundtrack
// and 4 effects, played as the control plays it); its share of a core is 1 / x_real_time. MP3
// data is made by lame when it is installed.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include "movie/format/parse.h"
#include "movie/format/swf_writer.h"
#include "movie/playback/movie_player.h"
#include "movie/sound/mixer.h"
#include "movie/sound/mp3_decoder.h"
#include "movie/sound/sound_decode.h"

namespace {

constexpr double kSeconds = 10;

void AdpcmDecode(benchmark::State& state) {
    // Decoding costs the same whatever the codes: random bytes are ten seconds of 4-bit stereo.
    const size_t frames = static_cast<size_t>(kSeconds * 44100);
    std::vector<uint8_t> data(frames * 2 * 4 / 8 + 1024);
    std::mt19937 random(7);
    for (auto& b : data) b = static_cast<uint8_t>(random());
    data[0] = 0x80;  // four bits a code
    std::vector<int16_t> out;
    for (auto _ : state) {
        out.clear();
        movie::DecodeAdpcm(data, 2, frames, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["x_real_time"] = benchmark::Counter(
        kSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(AdpcmDecode)->Unit(benchmark::kMillisecond);

std::vector<uint8_t> ToneMp3() {
    if (std::system("command -v lame >/dev/null 2>&1") != 0) return {};
    const auto dir = std::filesystem::temp_directory_path() / "varnex_sound_bench";
    std::filesystem::create_directories(dir);
    {
        std::ofstream raw(dir / "tone.raw", std::ios::binary);
        for (size_t i = 0; i < static_cast<size_t>(kSeconds * 44100); ++i) {
            const auto s = static_cast<int16_t>(12000 * std::sin(i * 2 * M_PI * 440 / 44100) +
                                                4000 * std::sin(i * 2 * M_PI * 3100 / 44100));
            raw.put(static_cast<char>(s & 0xff)).put(static_cast<char>((s >> 8) & 0xff));
            raw.put(static_cast<char>(s & 0xff)).put(static_cast<char>((s >> 8) & 0xff));
        }
    }
    const std::string command =
        "lame --quiet -r -s 44.1 --bitwidth 16 --signed --little-endian -b 128 '" +
        (dir / "tone.raw").string() + "' '" + (dir / "tone.mp3").string() + "'";
    std::vector<uint8_t> mp3;
    if (std::system(command.c_str()) == 0) {
        std::ifstream in(dir / "tone.mp3", std::ios::binary);
        mp3.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::filesystem::remove_all(dir);
    return mp3;
}

void Mp3Decode(benchmark::State& state) {
    static const std::vector<uint8_t> mp3 = ToneMp3();
    if (mp3.empty()) {
        state.SkipWithError("lame is not installed");
        return;
    }
    std::vector<int16_t> out;
    for (auto _ : state) {
        out.clear();
        auto decoder = movie::NewMp3Decoder();
        decoder->Feed(mp3);
        decoder->Decode(out, SIZE_MAX / 4);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["x_real_time"] = benchmark::Counter(
        kSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(Mp3Decode)->Unit(benchmark::kMillisecond);

// Eight sounds at once, of every rate, mono and stereo, looping, two with envelopes, mixed in
// blocks of 2048 frames as an output device asks for them.
void MixEight(benchmark::State& state) {
    movie::Mixer mixer;
    const uint32_t rates[] = {5512, 11025, 22050, 44100};
    for (int i = 0; i < 8; ++i) {
        auto samples = std::make_shared<movie::SoundSamples>();
        samples->rate = rates[i % 4];
        samples->channels = 1 + i % 2;
        samples->data.resize(samples->rate * samples->channels);
        for (size_t k = 0; k < samples->data.size(); ++k)
            samples->data[k] = static_cast<int16_t>((k * 37 + i * 1000) % 8000 - 4000);
        movie::SoundInfo info;
        info.loops = 65535;
        if (i < 2) info.envelope = {{0, 0, 32768}, {44100, 32768, 0}, {88200, 16000, 16000}};
        mixer.Play(samples, static_cast<uint16_t>(i + 1), info);
    }
    std::vector<int16_t> block(2048 * 2);
    const size_t blocksASecond = 44100 / 2048 + 1;
    for (auto _ : state) {
        for (size_t b = 0; b < blocksASecond; ++b) mixer.Mix(block);
        benchmark::DoNotOptimize(block.data());
    }
    state.counters["x_real_time"] =
        benchmark::Counter(static_cast<double>(state.iterations() * blocksASecond * 2048) / 44100,
                           benchmark::Counter::kIsRate);
}
BENCHMARK(MixEight)->Unit(benchmark::kMillisecond);

// The MP3 frames of `mp3` (MPEG-1 Layer III), each whole.
std::vector<std::span<const uint8_t>> Mp3Frames(const std::vector<uint8_t>& mp3) {
    static constexpr int kBitrates[] = {0,   32,  40,  48,  56,  64,  80,  96,
                                        112, 128, 160, 192, 224, 256, 320, 0};
    static constexpr int kRates[] = {44100, 48000, 32000, 0};
    std::vector<std::span<const uint8_t>> frames;
    size_t at = 0;
    while (at + 4 <= mp3.size()) {
        const uint8_t* h = mp3.data() + at;
        const int bitrate = kBitrates[h[2] >> 4], rate = kRates[(h[2] >> 2) & 3];
        if (h[0] != 0xff || (h[1] & 0xfe) != 0xfa || bitrate == 0 || rate == 0) {
            ++at;
            continue;
        }
        const size_t length = 144000 * static_cast<size_t>(bitrate) / rate + ((h[2] >> 1) & 1);
        if (at + length > mp3.size()) break;
        frames.emplace_back(h, length);
        at += length;
    }
    return frames;
}

// A movie of kSeconds at 12 frames a second whose main timeline carries an MP3 soundtrack and
// starts 4 event sounds on its first frame (mono and stereo, 22 and 44 kHz, looping); played
// as the control plays it: a tick a frame, its sound mixed in 30 ms blocks as an output asks.
void MoviePath(benchmark::State& state) {
    static const std::vector<uint8_t> mp3 = ToneMp3();
    if (mp3.empty()) {
        state.SkipWithError("lame is not installed");
        return;
    }
    constexpr int kFps = 12;
    constexpr size_t kPerFrame = 44100 / kFps;
    movie::SwfWriter w;
    for (uint16_t i = 0; i < 4; ++i) {
        const bool stereo = i % 2 == 1;
        const uint8_t rateCode = i < 2 ? 2 : 3;
        const size_t frames = (rateCode == 2 ? 22050 : 44100) * (stereo ? 2 : 1);
        std::vector<uint8_t> pcm(frames * 2);
        for (size_t k = 0; k < frames; ++k) {
            const auto v = static_cast<int16_t>(3000 * std::sin(k * 0.05 * (i + 1)));
            pcm[k * 2] = static_cast<uint8_t>(v & 0xff);
            pcm[k * 2 + 1] = static_cast<uint8_t>((v >> 8) & 0xff);
        }
        movie::SoundInfoRecord loop;
        loop.loops = 1000;
        w.DefineSound(static_cast<uint16_t>(i + 1), 3, rateCode, true, stereo,
                      static_cast<uint32_t>(stereo ? frames / 2 : frames), pcm)
            .StartSound(static_cast<uint16_t>(i + 1), loop);
    }
    w.SoundStreamHead(2, 3, true, true, kPerFrame);
    // Each frame's block holds the MP3 frames that keep the soundtrack up with the frames.
    const auto mp3Frames = Mp3Frames(mp3);
    size_t next = 0, samples = 0;
    for (int f = 0; f < kSeconds * kFps; ++f) {
        std::vector<uint8_t> block(4, 0);
        const size_t before = samples;
        while (next < mp3Frames.size() && samples < (f + 1) * kPerFrame) {
            block.insert(block.end(), mp3Frames[next].begin(), mp3Frames[next].end());
            samples += 1152;
            ++next;
        }
        const auto count = static_cast<uint16_t>(samples - before);
        block[0] = static_cast<uint8_t>(count & 0xff);
        block[1] = static_cast<uint8_t>(count >> 8);
        w.SoundStreamBlock(block).ShowFrame();
    }
    movie::SwfHeader header;
    header.frameRate = kFps;
    const auto movie = movie::ParseMovie(w.Finish(header)).movie;
    std::vector<int16_t> out(1323 * 2);  // 30 ms
    for (auto _ : state) {
        movie::MoviePlayer player;
        player.Load(movie);
        size_t mixed = 0;
        for (int f = 0; f < kSeconds * kFps; ++f) {
            for (; mixed < (f + 1) * kPerFrame; mixed += out.size() / 2) player.MixSound(out);
            player.Tick();
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["x_real_time"] = benchmark::Counter(
        kSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(MoviePath)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
