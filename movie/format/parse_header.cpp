/*
 * Checks the signature and the declared length first, so a file refused on either costs no
 * decompression. The rest is then inflated or sliced to that length, the stage, frame rate and
 * frame count are read from it, and what follows them becomes the tag stream. Each failure returns
 * early with a reason, and movie fields filled before it stay filled.
 */
#include "movie/format/parse_header.h"

#include <algorithm>
#include <string>

#include "movie/format/bit_reader.h"
#include "movie/format/inflate.h"

namespace movie {

namespace {

constexpr size_t kSignatureLength = 8;  // signature, version, file length

}  // namespace

MovieBody ReadMovieHeader(std::span<const uint8_t> file, const ParseLimits& limits, Movie& movie) {
    MovieBody body;
    if (file.size() < kSignatureLength) {
        body.result = varnex::Result::Failure(L"the file is too short to be a Flash movie");
        return body;
    }
    if (file[1] != 'W' || file[2] != 'S' || (file[0] != 'F' && file[0] != 'C' && file[0] != 'Z')) {
        body.result = varnex::Result::Failure(L"the file is not a Flash movie");
        return body;
    }
    if (file[0] == 'Z') {
        movie.compression = Compression::Lzma;
        body.result = varnex::Result::Failure(L"LZMA-compressed Flash movies are not supported");
        return body;
    }
    BitReader head(file.first(kSignatureLength));
    head.Skip(3);
    movie.version = head.U8();
    movie.fileLength = head.U32();
    if (movie.fileLength < kSignatureLength) {
        body.result = varnex::Result::Failure(L"the movie's header gives an impossible length");
        return body;
    }
    if (movie.fileLength > limits.maxFileBytes) {
        body.result = varnex::Result::Failure(L"the movie is larger than " +
                                              std::to_wstring(limits.maxFileBytes >> 20) + L" MiB");
        return body;
    }
    // The declared length counts the eight bytes already read: a length of 100 leaves 92 to fetch.
    // The minimum checked earlier keeps this from wrapping.
    size_t wanted = movie.fileLength - kSignatureLength;
    auto rest = file.subspan(kSignatureLength);
    std::span<const uint8_t> data;
    if (file[0] == 'C') {
        movie.compression = Compression::Zlib;
        Inflated inflated = InflateBounded(rest, wanted);
        if (!inflated.result) {
            body.result = inflated.result;
            return body;
        }
        // The body must own the bytes before a span is taken over them. Moving the body keeps its
        // tags valid, but a copy's tags would still point into the original's buffer.
        body.inflated = std::move(inflated.bytes);
        data = body.inflated;
    } else {
        movie.compression = Compression::None;
        // Bytes past the header's length (a screensaver's trailer, say) are not the movie's.
        data = rest.first(std::min(rest.size(), wanted));
    }

    BitReader r(data);
    movie.stage = r.ReadRect();
    // The rate is in 1/256 frames per second: 6144 gives 24.
    movie.frameRate = r.U16() / 256.0;
    movie.headerFrameCount = r.U16();
    if (r.Failed()) {
        body.result = varnex::Result::Failure(L"the file ends inside the movie's header");
        return body;
    }
    // For an uncompressed movie this points into the caller's file bytes, which must outlive the
    // body.
    body.tags = data.subspan(r.BytePosition());
    return body;
}

}  // namespace movie
