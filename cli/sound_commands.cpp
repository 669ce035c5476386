// varnex audio, and the sound part of varnex info: what a movie sounds like, for checking the
// mixer against the control and for listening to anyone's movie without a window.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <variant>
#include <vector>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/movie_arguments.h"
#include "cli/sound_info.h"
#include "movie/playback/movie_player.h"
#include "movie/sound/mixer.h"
#include "movie/sound/sound_model.h"

namespace {

constexpr const char* kAudioUsage = "MOVIE.swf --seconds S --out FILE.wav";

// Low byte first, as RIFF needs, whatever the byte order of the machine: 0x1234 becomes 34 12.
// Bits above the lower sixteen are dropped.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xff));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xff));
}
// The low half goes first, which makes the four bytes little-endian as a whole.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xffff);
    Put16(out, v >> 16);
}

// A RIFF WAVE header for 16-bit stereo at the mixer's rate, followed by `samples`.
std::vector<uint8_t> WaveFile(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> out;
    // Each element is one channel's value of two bytes, so left and right count separately. The
    // caller's limit of one hour keeps this product within 32 bits.
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own eight leading bytes. The 36 are 4 for WAVE, 24 for the fmt
    // chunk with its header and 8 for the header of the data chunk.
    Put32(out, 36 + dataBytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    // Length of the fmt body: the six fields that follow, 2 + 2 + 4 + 4 + 2 + 2 bytes. Adding a
    // field changes this and the 36 above.
    Put32(out, 16);
    Put16(out, 1);  // PCM
    Put16(out, 2);
    Put32(out, movie::kMixRate);
    // Bytes per second: two channels of two bytes make 4 bytes for each moment of sound, the same
    // 4 that follows as the block size.
    Put32(out, movie::kMixRate * 4);
    Put16(out, 4);
    Put16(out, 16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    Put32(out, dataBytes);
    out.reserve(out.size() + dataBytes);
    // The cast keeps the two's complement bits, so -1 is stored as FF FF.
    for (int16_t s : samples) Put16(out, static_cast<uint16_t>(s));
    return out;
}

// Plays the movie unattended (frame 0 on load, a tick each frame's time) and mixes its sound
// as it goes, a frame's share of samples before each tick.
int RunAudio(const std::vector<std::string>& argv) {
    const cli::Arguments args = cli::ParseArguments(argv, {"--seconds", "--out"});
    if (!args.problem.empty()) return cli::BadUsage("audio", args.problem, kAudioUsage);
    if (args.positional.size() != 1) return cli::BadUsage("audio", "give one movie", kAudioUsage);
    const auto out = args.Option("--out");
    if (!out) return cli::BadUsage("audio", "give --out", kAudioUsage);
    const auto secondsText = args.Option("--seconds");
    double seconds = 0;
    try {
        size_t used = 0;
        // A missing option becomes -1, which the range test below refuses. stod stops at the first
        // character it cannot use, so "10s" gives 10 with 2 of 3 characters used, and the next
        // line turns that into -1 too.
        seconds = secondsText ? std::stod(*secondsText, &used) : -1;
        if (secondsText && used != secondsText->size()) seconds = -1;
    } catch (const std::exception&) {
        // stod throws both for text without a number and for one too large for a double. The range
        // test is written as a negation so that "nan", which stod accepts, is refused as well.
        seconds = -1;
    }
    // An hour of sound is 635 MB of samples: more is surely a mistake.
    if (!(seconds > 0 && seconds <= 3600))
        return cli::BadUsage("audio", "--seconds takes a length in seconds, up to 3600",
                             kAudioUsage);
    const cli::LoadedMovie loaded = cli::Load(args.positional[0]);
    if (!loaded.movie) return cli::Fail("audio", loaded.problem);

    movie::MoviePlayer player;
    player.Load(loaded.movie);
    const double rate = player.FrameRate();
    const auto total = static_cast<uint64_t>(std::llround(seconds * movie::kMixRate));
    // Two values for each moment, left and right interleaved; total and done count moments, hence
    // the doubling wherever they index this buffer.
    std::vector<int16_t> samples(static_cast<size_t>(total) * 2);
    uint64_t done = 0;
    for (uint64_t frame = 1; done < total; ++frame) {
        // The end of each frame's share is worked out from the frame number, not by adding up
        // rounded shares, so rounding errors do not pile up. At 44100 Hz and 24 frames a second a
        // share is 1837.5: the ends fall at 1838, 3675 and 5513. The last share is cut at the
        // total.
        const auto until = std::min<uint64_t>(
            total, static_cast<uint64_t>(std::llround(frame * movie::kMixRate / rate)));
        player.MixSound(std::span<int16_t>(samples.data() + done * 2, (until - done) * 2));
        done = until;
        // No tick follows the last share, as nothing would be mixed after it.
        if (done < total) player.Tick();
    }
    const std::vector<uint8_t> file = WaveFile(samples);
    std::ofstream stream(*out, std::ios::binary);
    stream.write(reinterpret_cast<const char*>(file.data()),
                 static_cast<std::streamsize>(file.size()));
    // A failed open ends up here too: the stream stays in its failed state and the write does
    // nothing.
    if (!stream) return cli::Fail("audio", L"the sound file cannot be written");
    return 0;
}

std::string FormatText(const movie::SoundFormat& f) {
    char text[96];
    std::snprintf(text, sizeof text, "%s, %u Hz, %d-bit, %s", movie::CodecName(f.codecCode).c_str(),
                  f.rate, f.sixteenBit ? 16 : 8, f.stereo ? "stereo" : "mono");
    return text;
}

// An id of 0 marks the main timeline, which is printed without a number. A timeline that declares
// no stream prints nothing, while one that declares a stream but carries no blocks is listed with
// zeros.
void PrintSoundtrack(const char* owner, unsigned id, const movie::Timeline& timeline) {
    if (!timeline.soundStream) return;
    size_t blocks = 0, bytes = 0;
    for (const auto& frame : timeline.frames)
        if (frame.sounds && frame.sounds->block) {
            ++blocks;
            bytes += frame.sounds->block->data->size();
        }
    if (id == 0)
        std::printf("  %s: %s, %u samples a block, %zu blocks, %zu bytes\n", owner,
                    FormatText(timeline.soundStream->stream).c_str(),
                    timeline.soundStream->samplesPerBlock, blocks, bytes);
    else
        std::printf("  %s %u: %s, %u samples a block, %zu blocks, %zu bytes\n", owner, id,
                    FormatText(timeline.soundStream->stream).c_str(),
                    timeline.soundStream->samplesPerBlock, blocks, bytes);
}

}  // namespace

namespace cli {

// The sample count the movie claims is printed beside the count really decoded, so a mismatch
// shows. Sounds without decoded samples are still listed.
void PrintSoundInfo(const movie::Movie& m) {
    std::printf("sounds         %zu\n", m.sounds.size());
    for (const auto& [id, sound] : m.sounds) {
        const movie::SoundSamples* s = sound->samples.get();
        std::printf("  sound %u: %s, %u bytes, %u samples claimed", id,
                    FormatText(sound->format).c_str(), sound->dataBytes, sound->claimedSamples);
        if (s)
            std::printf(", decoded %zu samples, %d channels, %.3f s\n", s->Frames(), s->channels,
                        static_cast<double>(s->Frames()) / movie::ExactRate(s->rate));
        else
            std::printf(", not decoded\n");
    }
    std::printf("soundtracks\n");
    PrintSoundtrack("main timeline", 0, m.root);
    // Sprites have timelines of their own and so may carry their own soundtrack; for other kinds
    // of character get_if gives null and they are passed over.
    for (const auto& [id, character] : m.characters)
        if (const auto* sprite = std::get_if<movie::Sprite>(character.get()))
            PrintSoundtrack("sprite", id, sprite->timeline);
}

std::vector<Command> SoundCommands() {
    return {{"audio", kAudioUsage, RunAudio}};
}

}  // namespace cli
