// MP3 decoding through libmpg123, fed as the data comes.

#include <mpg123.h>

#include <algorithm>
#include <cstring>

#include "movie/sound/mp3_decoder.h"

namespace movie {

namespace {

// One libmpg123 handle is driven in feed mode: Feed() queues bytes, Decode() pulls out whatever
// they yield. Once failed_ is set it stays set, so later calls add no data and read nothing more
// from the library, though samples already in carry_ are still delivered.
class Mpg123Decoder final : public Mp3Decoder {
  public:
    Mpg123Decoder() {
        int error = MPG123_OK;
        handle_ = mpg123_new(nullptr, &error);
        // The handle stays null here and on a failed open below, which is what Ready() reports and
        // turns into a null result from NewMp3Decoder().
        if (handle_ == nullptr) return;
        // Every stream comes out as 16-bit stereo at its own rate; messages about damaged frames
        // are not ours to print.
        mpg123_param(handle_, MPG123_FLAGS, MPG123_QUIET | MPG123_FORCE_STEREO, 0);
        mpg123_param(handle_, MPG123_RESYNC_LIMIT, -1, 0);
        // Accepted formats are cleared first so that only the pairs added below remain. Decode()
        // counts on this: it takes every four bytes as one 16-bit stereo frame.
        mpg123_format_none(handle_);
        const long* rates = nullptr;
        size_t count = 0;
        mpg123_rates(&rates, &count);
        for (size_t i = 0; i < count; ++i)
            mpg123_format(handle_, rates[i], MPG123_STEREO, MPG123_ENC_SIGNED_16);
        if (mpg123_open_feed(handle_) != MPG123_OK) {
            mpg123_delete(handle_);
            handle_ = nullptr;
        }
    }
    ~Mpg123Decoder() override {
        if (handle_ != nullptr) mpg123_delete(handle_);
    }
    Mpg123Decoder(const Mpg123Decoder&) = delete;
    Mpg123Decoder& operator=(const Mpg123Decoder&) = delete;

    bool Ready() const { return handle_ != nullptr; }

    void Feed(std::span<const uint8_t> data) override {
        if (data.empty() || failed_) return;
        if (mpg123_feed(handle_, data.data(), data.size()) != MPG123_OK) failed_ = true;
    }

    void Decode(std::vector<int16_t>& out, size_t maxFrames) override {
        size_t frames = 0;
        // Samples decoded past `maxFrames` in the last call wait here.
        const size_t carried = std::min(carry_.size() / 2, maxFrames);
        out.insert(out.end(), carry_.begin(), carry_.begin() + static_cast<ptrdiff_t>(carried * 2));
        carry_.erase(carry_.begin(), carry_.begin() + static_cast<ptrdiff_t>(carried * 2));
        frames += carried;
        unsigned char buffer[16384];
        // A stream of nothing but damaged frames gives up after this many calls without output.
        int idle = 0;
        // The loop runs only once carry_ is empty, since leftover samples there mean `carried`
        // already reached maxFrames. New samples therefore never overtake older ones.
        while (!failed_ && frames < maxFrames && idle < 64) {
            size_t done = 0;
            const int result = mpg123_read(handle_, buffer, sizeof buffer, &done);
            // The rate is learned only here, so Rate() is 0 until the first format report.
            if (result == MPG123_NEW_FORMAT) {
                long rate = 0;
                int channels = 0, encoding = 0;
                mpg123_getformat(handle_, &rate, &channels, &encoding);
                rate_ = static_cast<uint32_t>(rate);
                continue;
            }
            const size_t got = done / 4;
            idle = got == 0 ? idle + 1 : 0;
            for (size_t i = 0; i < got; ++i) {
                int16_t pair[2];
                std::memcpy(pair, buffer + i * 4, 4);
                // With maxFrames 1000 and a read of 1152 frames, 1000 go to `out` and 152 wait in
                // carry_.
                std::vector<int16_t>& into = frames < maxFrames ? out : carry_;
                into.push_back(pair[0]);
                into.push_back(pair[1]);
                if (frames < maxFrames) ++frames;
            }
            // Checked after the copy because a read can return samples along with this result.
            // Needing more data is no failure: a later Feed() and Decode() carry on from here.
            if (result == MPG123_NEED_MORE || result == MPG123_DONE) break;
            if (result == MPG123_ERR) failed_ = true;
        }
    }

    uint32_t Rate() const override { return rate_; }

  private:
    mpg123_handle* handle_ = nullptr;
    uint32_t rate_ = 0;
    bool failed_ = false;
    std::vector<int16_t> carry_;
};

}  // namespace

std::unique_ptr<Mp3Decoder> NewMp3Decoder() {
    auto decoder = std::make_unique<Mpg123Decoder>();
    if (!decoder->Ready()) return nullptr;
    return decoder;
}

}  // namespace movie
