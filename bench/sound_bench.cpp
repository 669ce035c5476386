// Sound speed, in times real time (seconds of sound handled per second of work): ADPCM and MP3
// decoding, and the mixer with 8 sounds at once. MP3 data is made by lame when it is installed.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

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

}  // namespace

BENCHMARK_MAIN();
