// The sound tags, read into the movie and the frame being read.

#include <algorithm>
#include <utility>

#include "movie/format/parse_context.h"
#include "movie/format/swf_writer.h"
#include "movie/sound/sound_decode.h"
#include "movie/sound/sound_model.h"

namespace movie {

uint32_t RateOfCode(uint8_t rateCode) {
    static constexpr uint32_t kRates[] = {5512, 11025, 22050, 44100};
    return kRates[rateCode & 3];
}

std::string CodecName(uint8_t codecCode) {
    switch (static_cast<SoundCodec>(codecCode)) {
        case SoundCodec::PcmNative:
            return "pcm-native";
        case SoundCodec::Adpcm:
            return "adpcm";
        case SoundCodec::Mp3:
            return "mp3";
        case SoundCodec::PcmLittle:
            return "pcm";
        case SoundCodec::Nellymoser16k:
            return "nellymoser-16k";
        case SoundCodec::Nellymoser8k:
            return "nellymoser-8k";
        case SoundCodec::Nellymoser:
            return "nellymoser";
        case SoundCodec::Speex:
            return "speex";
    }
    return "unknown-" + std::to_string(codecCode);
}

namespace {

// Rate, size and channels as a format byte's low four bits give them.
SoundFormat ReadFormatBits(uint8_t codecCode, uint8_t bits) {
    SoundFormat format;
    format.codecCode = codecCode;
    format.rate = RateOfCode(static_cast<uint8_t>(bits >> 2));
    format.sixteenBit = (bits & 2) != 0;
    format.stereo = (bits & 1) != 0;
    // The Nellymoser variants and Speex fix their own rate, whatever the field says.
    if (codecCode == static_cast<uint8_t>(SoundCodec::Nellymoser16k) ||
        codecCode == static_cast<uint8_t>(SoundCodec::Speex))
        format.rate = 16000;
    if (codecCode == static_cast<uint8_t>(SoundCodec::Nellymoser8k)) format.rate = 8000;
    return format;
}

// The sound decoded within what the budget has left; null when nothing could be.
std::shared_ptr<const SoundSamples> DecodeSound(const Sound& sound, std::span<const uint8_t> data,
                                                ParseContext& context) {
    const int channels = sound.format.Channels();
    const size_t frameBytes =
        sizeof(int16_t) * (sound.format.codecCode == static_cast<uint8_t>(SoundCodec::Mp3)
                               ? 2
                               : static_cast<size_t>(channels));
    const size_t maxFrames = context.SoundBytesLeft() / frameBytes;
    std::shared_ptr<SoundSamples> samples;
    switch (static_cast<SoundCodec>(sound.format.codecCode)) {
        case SoundCodec::PcmNative:
        case SoundCodec::PcmLittle:
            // A sound that does not fit whole is not decoded at all.
            if (data.size() / (static_cast<size_t>(channels) * (sound.format.sixteenBit ? 2 : 1)) >
                maxFrames)
                return nullptr;
            samples = std::make_shared<SoundSamples>();
            DecodePcm(sound.format, data, maxFrames, samples->data);
            break;
        case SoundCodec::Adpcm:
            samples = std::make_shared<SoundSamples>();
            // The last byte's spare bits can read as a few more codes: the count says where the
            // sound ends, though never past what the data holds.
            if (!DecodeAdpcm(data, channels, std::min<size_t>(maxFrames, sound.claimedSamples),
                             samples->data))
                return nullptr;
            break;
        case SoundCodec::Mp3: {
            auto mp3 = DecodeMp3Sound(data, sound.mp3SeekSamples, maxFrames);
            if (!mp3 || !context.TakeSoundBytes(mp3->data.size() * sizeof(int16_t))) return nullptr;
            return mp3;
        }
        default:
            return nullptr;  // Nellymoser and Speex: listed, not decoded
    }
    samples->rate = sound.format.rate;
    samples->channels = channels;
    if (samples->data.empty() || !context.TakeSoundBytes(samples->data.size() * sizeof(int16_t)))
        return nullptr;
    return samples;
}

bool ReadDefineSound(BitReader& body, Movie& movie, ParseContext& context) {
    Sound sound;
    sound.id = body.U16();
    const uint8_t codec = static_cast<uint8_t>(body.UB(4));
    const uint8_t bits = static_cast<uint8_t>(body.UB(4));
    sound.claimedSamples = body.U32();
    if (body.Failed()) return true;
    // The first definition of an id stands, a character's as much as a sound's.
    if (movie.sounds.count(sound.id) || movie.characters.count(sound.id)) return true;
    sound.format = ReadFormatBits(codec, bits);
    if (codec == static_cast<uint8_t>(SoundCodec::Mp3)) {
        sound.mp3SeekSamples = body.S16();
        if (body.Failed()) return true;
    }
    std::span<const uint8_t> data = body.Bytes(body.Remaining());
    sound.dataBytes = static_cast<uint32_t>(data.size());
    sound.samples = DecodeSound(sound, data, context);
    movie.sounds.emplace(sound.id, std::make_shared<const Sound>(std::move(sound)));
    return true;
}

std::optional<SoundInfo> ReadSoundInfo(BitReader& body) {
    SoundInfo info;
    body.UB(2);  // reserved
    info.syncStop = body.Flag();
    info.syncNoMultiple = body.Flag();
    const bool hasEnvelope = body.Flag();
    const bool hasLoops = body.Flag();
    const bool hasOut = body.Flag();
    const bool hasIn = body.Flag();
    if (hasIn) info.inPoint = body.U32();
    if (hasOut) info.outPoint = body.U32();
    if (hasLoops) info.loops = body.U16();
    if (hasEnvelope) {
        const uint8_t points = body.U8();
        // Eight bytes a point: never more than the body holds.
        if (points > body.Remaining() / 8) return std::nullopt;
        for (uint8_t i = 0; i < points; ++i) {
            EnvelopePoint point;
            point.position44 = body.U32();
            point.left = body.U16();
            point.right = body.U16();
            info.envelope.push_back(point);
        }
        // Points out of order are taken in the order of their positions.
        std::stable_sort(info.envelope.begin(), info.envelope.end(),
                         [](const EnvelopePoint& a, const EnvelopePoint& b) {
                             return a.position44 < b.position44;
                         });
    }
    if (body.Failed()) return std::nullopt;
    return info;
}

FrameSounds& Edit(Frame& frame) {
    // The frame's sounds are shared once the frame is read; while it is being read nothing else
    // holds them, and a changed copy replaces them.
    auto copy = frame.sounds ? std::make_shared<FrameSounds>(*frame.sounds)
                             : std::make_shared<FrameSounds>();
    FrameSounds& sounds = *copy;
    frame.sounds = std::move(copy);
    return sounds;
}

bool ReadStreamHead(BitReader& body, Timeline& timeline,
                    std::shared_ptr<const SoundStreamHead>& streamHead) {
    SoundStreamHead head;
    body.UB(4);  // reserved
    const uint8_t playbackBits = static_cast<uint8_t>(body.UB(4));
    const uint8_t codec = static_cast<uint8_t>(body.UB(4));
    const uint8_t streamBits = static_cast<uint8_t>(body.UB(4));
    head.playback = ReadFormatBits(0, playbackBits);
    head.stream = ReadFormatBits(codec, streamBits);
    head.samplesPerBlock = body.U16();
    if (body.Failed()) return true;
    if (codec == static_cast<uint8_t>(SoundCodec::Mp3) && body.Remaining() >= 2)
        head.latencySeek = body.S16();
    streamHead = std::make_shared<const SoundStreamHead>(head);
    if (!timeline.soundStream) timeline.soundStream = streamHead;
    return true;
}

bool ReadStreamBlock(BitReader& body, Frame& frame,
                     const std::shared_ptr<const SoundStreamHead>& streamHead,
                     ParseContext& context) {
    // Blocks before any head cannot be played: nothing says what they hold.
    if (!streamHead) return true;
    SoundStreamBlock block;
    block.head = streamHead;
    if (streamHead->stream.codecCode == static_cast<uint8_t>(SoundCodec::Mp3)) {
        block.mp3Samples = body.U16();
        block.mp3Seek = body.S16();
        if (body.Failed()) return true;
    }
    std::span<const uint8_t> data = body.Bytes(body.Remaining());
    if (!context.TakeStreamBlock(data.size())) return false;
    block.data = std::make_shared<const std::vector<uint8_t>>(data.begin(), data.end());
    // A second block in one frame replaces the first.
    Edit(frame).block = std::move(block);
    return true;
}

bool ReadStartSound(BitReader& body, uint16_t code, Frame& frame) {
    SoundStart start;
    if (code == tag::kStartSound2)
        start.className = body.String();
    else
        start.soundId = body.U16();
    if (body.Failed()) return true;
    std::optional<SoundInfo> info = ReadSoundInfo(body);
    if (!info) return true;
    start.info = std::move(*info);
    Edit(frame).starts.push_back(std::move(start));
    return true;
}

bool ReadButtonSound(BitReader& body, Movie& movie) {
    const uint16_t id = body.U16();
    auto found = movie.characters.find(id);
    if (body.Failed() || found == movie.characters.end()) return true;
    const Button* button = std::get_if<Button>(found->second.get());
    if (button == nullptr || button->sounds) return true;
    auto sounds = std::make_shared<ButtonSounds>();
    for (SoundStart& transition : sounds->transitions) {
        transition.soundId = body.U16();
        if (body.Failed()) return true;
        if (transition.soundId == 0) continue;
        std::optional<SoundInfo> info = ReadSoundInfo(body);
        if (!info) return true;
        transition.info = std::move(*info);
    }
    // The dictionary holds the button as a constant: a changed copy replaces it before anything
    // can have taken hold of it.
    Button changed = *button;
    changed.sounds = std::move(sounds);
    found->second = std::make_shared<const Character>(std::move(changed));
    return true;
}

}  // namespace

bool IsSoundTag(uint16_t code) {
    switch (code) {
        case tag::kDefineSound:
        case tag::kStartSound:
        case tag::kStartSound2:
        case tag::kDefineButtonSound:
        case tag::kSoundStreamHead:
        case tag::kSoundStreamHead2:
        case tag::kSoundStreamBlock:
            return true;
        default:
            return false;
    }
}

bool IsFrameSoundTag(uint16_t code) {
    return code == tag::kStartSound || code == tag::kStartSound2 || code == tag::kSoundStreamBlock;
}

bool ReadSoundTag(uint16_t code, BitReader& body, Movie& movie, Timeline& timeline, Frame& frame,
                  std::shared_ptr<const SoundStreamHead>& streamHead, bool inSprite,
                  ParseContext& context) {
    switch (code) {
        case tag::kStartSound:
        case tag::kStartSound2:
            return ReadStartSound(body, code, frame);
        case tag::kSoundStreamHead:
        case tag::kSoundStreamHead2:
            return ReadStreamHead(body, timeline, streamHead);
        case tag::kSoundStreamBlock:
            return ReadStreamBlock(body, frame, streamHead, context);
        case tag::kDefineSound:
            return inSprite || ReadDefineSound(body, movie, context);
        case tag::kDefineButtonSound:
            return inSprite || ReadButtonSound(body, movie);
        default:
            return true;
    }
}

}  // namespace movie
