#pragma once
// The JPEG data of bitmap tags as one ordinary stream that any decoder reads: tables kept in a
// JPEGTables tag, and the stray end-and-start marker pairs that old files carry before (or
// inside) their data, are joined into a single SOI ... EOI stream.

#include <cstdint>
#include <span>
#include <vector>

#include "movie/bitmap/image_decoder.h"

namespace movie {

// `tables` (may be empty) followed by `data`, with every SOI and EOI before the first scan
// dropped and one SOI put in front. Data that holds no marker structure is returned as given
// after the SOI, for the decoder to refuse.
std::vector<uint8_t> JoinJpegStream(std::span<const uint8_t> tables, std::span<const uint8_t> data);

// The format of the image data of DefineBitsJPEG2..4, from its signature.
ImageCodec SniffCodec(std::span<const uint8_t> data);

}  // namespace movie
