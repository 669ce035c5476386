// The bitmap tags: JPEG data (with its tables, its alpha plane, or PNG and GIF in its place) and
// the lossless formats, decoded into premultiplied RGBA while the movie is read.

#include <algorithm>

#include "movie/bitmap/image_decoder.h"
#include "movie/bitmap/jpeg_stream.h"
#include "movie/bitmap/lossless.h"
#include "movie/format/inflate.h"
#include "movie/format/parse_context.h"
#include "movie/format/swf_writer.h"

namespace movie {

namespace {

BitmapEncoding EncodingOf(ImageCodec codec) {
    switch (codec) {
        case ImageCodec::Png:
            return BitmapEncoding::Png;
        case ImageCodec::Gif:
            return BitmapEncoding::Gif;
        case ImageCodec::Jpeg:
            break;
    }
    return BitmapEncoding::Jpeg;
}

void Premultiply(std::vector<uint8_t>& rgba) {
    for (size_t i = 0; i < rgba.size(); i += 4) {
        const unsigned a = rgba[i + 3];
        if (a == 255) continue;
        for (int c = 0; c < 3; ++c)
            rgba[i + c] = static_cast<uint8_t>((rgba[i + c] * a + 127) / 255);
    }
}

// Decodes `data` (whose format its signature tells) and lays the alpha plane, if any, over a JPEG.
void DecodeCompressed(Bitmap& bitmap, std::span<const uint8_t> data,
                      std::span<const uint8_t> tables, std::span<const uint8_t> alpha,
                      ParseContext& context) {
    const ImageCodec codec = SniffCodec(data);
    bitmap.encoding = EncodingOf(codec);
    DecodeLimits limits;
    limits.maxSide = context.MaxBitmapSide();
    limits.maxPixels = std::min(static_cast<size_t>(limits.maxSide) * limits.maxSide,
                                context.BitmapBytesLeft() / 4);
    std::optional<Image> image;
    if (codec == ImageCodec::Jpeg) {
        const std::vector<uint8_t> stream = JoinJpegStream(tables, data);
        image = DecodeImage(codec, stream, limits);
    } else {
        image = DecodeImage(codec, data, limits);
    }
    if (!image || !context.TakeBitmapBytes(image->rgba.size())) return;
    bitmap.width = image->width;
    bitmap.height = image->height;
    bitmap.hasAlpha = codec != ImageCodec::Jpeg;
    // The alpha plane belongs to JPEG data alone; PNG and GIF carry their own.
    if (codec == ImageCodec::Jpeg && !alpha.empty()) {
        const size_t pixels = static_cast<size_t>(image->width) * image->height;
        // Never more than a byte a pixel, whatever the stream would expand to; pixels the plane
        // does not reach stay opaque.
        const Inflated plane = InflateBounded(alpha, pixels);
        for (size_t i = 0; i < plane.bytes.size(); ++i) image->rgba[i * 4 + 3] = plane.bytes[i];
        bitmap.hasAlpha = !plane.bytes.empty();
    }
    Premultiply(image->rgba);
    bitmap.pixels = std::make_shared<const std::vector<uint8_t>>(std::move(image->rgba));
}

void DecodeLosslessTag(Bitmap& bitmap, BitReader& r, bool withAlpha, ParseContext& context) {
    LosslessLayout layout;
    layout.withAlpha = withAlpha;
    layout.format = r.U8();
    layout.width = r.U16();
    layout.height = r.U16();
    if (layout.format == 3) layout.colorTableSize = r.U8() + 1;
    if (r.Failed()) return;
    bitmap.encoding = layout.format == 3   ? BitmapEncoding::ColorMapped8
                      : layout.format == 4 ? BitmapEncoding::Rgb15
                                           : BitmapEncoding::Rgb24;
    bitmap.hasAlpha = withAlpha;
    bitmap.width = layout.width;
    bitmap.height = layout.height;
    const auto size = LosslessDataSize(layout);
    const size_t pixelBytes = static_cast<size_t>(layout.width) * layout.height * 4;
    if (!size || layout.width > context.MaxBitmapSide() || layout.height > context.MaxBitmapSide() ||
        pixelBytes > context.BitmapBytesLeft())
        return;
    const std::span<const uint8_t> compressed = r.Bytes(r.Remaining());
    // Data that stops short of what the size promises is not a picture; data that goes on is cut.
    const Inflated data = InflateBounded(compressed, *size);
    if (!data.complete || !context.TakeBitmapBytes(pixelBytes)) return;
    bitmap.pixels = std::make_shared<const std::vector<uint8_t>>(DecodeLossless(layout, data.bytes));
}

}  // namespace

std::optional<Bitmap> ParseDefineBitmap(BitReader& r, uint16_t code, ParseContext& context) {
    Bitmap bitmap;
    bitmap.tagCode = code;
    bitmap.id = r.U16();
    if (r.Failed()) return std::nullopt;
    switch (code) {
        case tag::kDefineBitsLossless:
        case tag::kDefineBitsLossless2:
            DecodeLosslessTag(bitmap, r, code == tag::kDefineBitsLossless2, context);
            return bitmap;
        case tag::kDefineBits:
            DecodeCompressed(bitmap, r.Bytes(r.Remaining()), context.JpegTables(), {}, context);
            return bitmap;
        case tag::kDefineBitsJpeg2:
            DecodeCompressed(bitmap, r.Bytes(r.Remaining()), {}, {}, context);
            return bitmap;
        default:
            break;
    }
    // DefineBitsJPEG3 and 4: the image's length, (4: a deblocking strength the renderer does
    // not use,) the image, then the alpha plane.
    const uint32_t imageLength = r.U32();
    if (code == tag::kDefineBitsJpeg4) r.U16();
    if (r.Failed()) return bitmap;
    const std::span<const uint8_t> image = r.Bytes(std::min<size_t>(imageLength, r.Remaining()));
    const std::span<const uint8_t> alpha = r.Bytes(r.Remaining());
    DecodeCompressed(bitmap, image, {}, alpha, context);
    return bitmap;
}

}  // namespace movie
