#pragma once
// zlib decompression of a compressed movie's body, bounded before a byte is produced.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "common/result.h"

namespace movie {

struct Inflated {
    varnex::Result result;
    std::vector<uint8_t> bytes;
    bool complete = false;  // false when the compressed data ended or broke before `wanted`
};

// Decompresses until `wanted` bytes are out, the stream ends, or the data proves damaged.
// Never produces more than `wanted` bytes, whatever the stream would expand to. A stream that
// breaks after some output keeps that output (a cut-short file); one that yields nothing fails.
Inflated InflateBounded(std::span<const uint8_t> compressed, size_t wanted);

}  // namespace movie
