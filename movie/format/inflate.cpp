#include "movie/format/inflate.h"

#include <zlib.h>

#include <algorithm>

namespace movie {

namespace {

// Owns one zlib inflate stream for the length of a call.
class InflateStream {
  public:
    InflateStream() { ok_ = inflateInit(&stream_) == Z_OK; }
    ~InflateStream() {
        if (ok_) inflateEnd(&stream_);
    }
    InflateStream(const InflateStream&) = delete;
    InflateStream& operator=(const InflateStream&) = delete;

    bool Ok() const { return ok_; }
    z_stream& Get() { return stream_; }

  private:
    z_stream stream_{};
    bool ok_ = false;
};

}  // namespace

Inflated InflateBounded(std::span<const uint8_t> compressed, size_t wanted) {
    Inflated out;
    InflateStream stream;
    if (!stream.Ok()) {
        out.result = varnex::Result::Failure(L"the decompressor could not start");
        return out;
    }
    z_stream& z = stream.Get();
    size_t consumed = 0;
    int status = Z_OK;
    // Grow the output as data actually arrives, so a small file that claims a huge length costs
    // only what it really expands to.
    constexpr size_t kChunk = 64 * 1024;
    constexpr size_t kMaxInput = 1u << 30;  // zlib counts in 32-bit units
    while (out.bytes.size() < wanted) {
        size_t before = out.bytes.size();
        size_t room = std::min(wanted - before, std::max(kChunk, before));
        out.bytes.resize(before + room);
        size_t inputLeft = compressed.size() - consumed;
        z.next_in = const_cast<Bytef*>(compressed.data() + consumed);
        z.avail_in = static_cast<uInt>(std::min(inputLeft, kMaxInput));
        z.next_out = out.bytes.data() + before;
        z.avail_out = static_cast<uInt>(room);
        status = inflate(&z, Z_NO_FLUSH);
        consumed += z.next_in - (compressed.data() + consumed);
        out.bytes.resize(before + (room - z.avail_out));
        if (status == Z_STREAM_END) break;
        if (status != Z_OK) break;  // damaged data, or no input left (Z_BUF_ERROR)
    }
    out.complete = out.bytes.size() == wanted;
    if (out.bytes.empty() && wanted > 0)
        out.result = varnex::Result::Failure(L"the compressed movie data is damaged");
    return out;
}

}  // namespace movie
