// The Linux decoders: libjpeg-turbo, libpng and giflib, each reading from memory.

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

#include "movie/bitmap/image_decoder.h"

namespace movie {

namespace {

// The sides are tested before the product, so under the default limits width * height is at most
// 8192 * 8192 and cannot overflow.
bool WithinLimits(size_t width, size_t height, const DecodeLimits& limits) {
    return width > 0 && height > 0 && width <= static_cast<size_t>(limits.maxSide) &&
           height <= static_cast<size_t>(limits.maxSide) && width * height <= limits.maxPixels;
}

// --- JPEG ------------------------------------------------------------------------------------

// Progressive streams with this many scans are hostile: each scan costs a pass over the image.
constexpr int kMaxJpegScans = 500;

// libjpeg hands back only a pointer to the jpeg_error_mgr, which JpegFail casts to JpegErrors, so
// base has to remain the first member.
struct JpegErrors {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

struct JpegProgress {
    jpeg_progress_mgr base;
    j_decompress_ptr info;
};

[[noreturn]] void JpegFail(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
}

// Stops at the end of the data instead of inventing an end marker: a stream cut short is damaged.
void NoInit(j_decompress_ptr) {}
// The whole stream is handed over at once, so a request for more means it has run out.
boolean NoMoreData(j_decompress_ptr info) {
    JpegFail(reinterpret_cast<j_common_ptr>(info));
}
void SkipData(j_decompress_ptr info, long count) {
    jpeg_source_mgr& source = *info->src;
    if (count <= 0) return;
    // With 10 bytes left, a skip of 10 empties the buffer and a skip of 11 fails. JpegFail does
    // not return, so the subtraction below cannot wrap.
    if (static_cast<size_t>(count) > source.bytes_in_buffer)
        JpegFail(reinterpret_cast<j_common_ptr>(info));
    source.next_input_byte += count;
    source.bytes_in_buffer -= static_cast<size_t>(count);
}
// Warnings about corrupt data are the decoder's business; nothing goes to the console.
void JpegQuiet(j_common_ptr, int) {}
void JpegNoOutput(j_common_ptr) {}

void CountScans(j_common_ptr common) {
    auto* info = reinterpret_cast<j_decompress_ptr>(common);
    // libjpeg calls this through the progress hook while it works through the scans, so a
    // progressive stream is given up once scan 501 is under way.
    if (info->is_decompressor && info->progressive_mode && info->input_scan_number > kMaxJpegScans)
        JpegFail(common);
}

// libjpeg reports failures by a long jump: the session keeps every object with a destructor
// outside the functions that set the jump point.
struct JpegSession {
    jpeg_decompress_struct info{};
    JpegErrors errors{};
    jpeg_source_mgr source{};
    jpeg_progress_mgr progress{};
    bool created = false;
    ~JpegSession() {
        // A failure inside jpeg_create_decompress leaves created false, which keeps the destroy
        // call away from a struct that was never set up.
        if (created) jpeg_destroy_decompress(&info);
    }
};

bool JpegHeader(JpegSession& s, std::span<const uint8_t> data) {
    s.info.err = jpeg_std_error(&s.errors.base);
    s.errors.base.error_exit = JpegFail;
    s.errors.base.emit_message = JpegQuiet;
    s.errors.base.output_message = JpegNoOutput;
    if (setjmp(s.errors.jump)) return false;
    // This clears the struct but keeps err. The error handlers must therefore be installed before
    // it, and the source and progress pointers after it, or they would be lost.
    jpeg_create_decompress(&s.info);
    s.created = true;
    s.source.next_input_byte = data.data();
    s.source.bytes_in_buffer = data.size();
    s.source.init_source = NoInit;
    s.source.fill_input_buffer = NoMoreData;
    s.source.skip_input_data = SkipData;
    s.source.resync_to_restart = jpeg_resync_to_restart;
    s.source.term_source = NoInit;
    s.info.src = &s.source;
    s.progress.progress_monitor = CountScans;
    s.info.progress = &s.progress;
    if (jpeg_read_header(&s.info, TRUE) != JPEG_HEADER_OK) return false;
    // libjpeg does not convert CMYK to RGB, so both CMYK forms come out as CMYK and DecodeJpeg
    // converts them afterwards. Either output takes four bytes a pixel, so JpegRows can use the
    // same stride for both.
    switch (s.info.jpeg_color_space) {
        case JCS_CMYK:
        case JCS_YCCK:
            s.info.out_color_space = JCS_CMYK;
            break;
        default:
            s.info.out_color_space = JCS_EXT_RGBA;
            break;
    }
    return true;
}

// Reads every row into `pixels` (width * 4 bytes a row). The end marker is not waited for: a
// stream whose rows are all there is whole enough.
bool JpegRows(JpegSession& s, uint8_t* pixels, size_t pixelCount) {
    // The jump point set in JpegHeader ended when that function returned, so a new one is needed
    // before libjpeg is called again.
    if (setjmp(s.errors.jump)) return false;
    // Progressive streams keep every coefficient until the last scan; beyond this the decoder
    // refuses rather than asks for more.
    s.info.mem->max_memory_to_use = static_cast<long>(pixelCount * 8 + (size_t{16} << 20));
    // Buffers are allocated in here, so the memory ceiling has to be set first. For a progressive
    // stream this call also reads the scans, with CountScans watching.
    if (!jpeg_start_decompress(&s.info)) return false;
    // No scaling is requested, so the output size equals the image size from which DecodeJpeg
    // allocated the pixels. Asking for a scale would break that match.
    const size_t stride = static_cast<size_t>(s.info.output_width) * 4;
    while (s.info.output_scanline < s.info.output_height) {
        JSAMPROW row = pixels + stride * s.info.output_scanline;
        if (jpeg_read_scanlines(&s.info, &row, 1) != 1) return false;
    }
    return true;
}

std::optional<Image> DecodeJpeg(std::span<const uint8_t> data, const DecodeLimits& limits) {
    JpegSession session;
    if (!JpegHeader(session, data)) return std::nullopt;
    const size_t width = session.info.image_width, height = session.info.image_height;
    // Only the header has been read at this point, so an oversized picture is refused before its
    // pixels are allocated.
    if (!WithinLimits(width, height, limits)) return std::nullopt;
    Image image(static_cast<int>(width), static_cast<int>(height));
    if (!JpegRows(session, image.rgba.data(), width * height)) return std::nullopt;
    if (session.info.out_color_space == JCS_CMYK) {
        // Adobe's files store CMYK inverted, which is every CMYK JPEG one meets in practice.
        const bool inverted = session.info.saw_Adobe_marker;
        for (size_t i = 0; i < width * height; ++i) {
            uint8_t* p = &image.rgba[i * 4];
            // The four values are copied out because the RGBA result overwrites the same bytes.
            // The formula expects inverted ink, where 255 means none: c = 200 and k = 128 give red
            // 200 * 128 / 255 = 100. A file without the Adobe marker holds 55 and 127 for that
            // colour and is flipped first.
            unsigned c = p[0], m = p[1], y = p[2], k = p[3];
            if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
            p[0] = static_cast<uint8_t>(c * k / 255);
            p[1] = static_cast<uint8_t>(m * k / 255);
            p[2] = static_cast<uint8_t>(y * k / 255);
            p[3] = 255;
        }
    }
    return image;
}

// --- PNG -------------------------------------------------------------------------------------

struct PngSession {
    png_image image{};
    ~PngSession() { png_image_free(&image); }
};

std::optional<Image> DecodePng(std::span<const uint8_t> data, const DecodeLimits& limits) {
    PngSession s;
    s.image.version = PNG_IMAGE_VERSION;
    // This reads the header but not the pixels, so the limits can be applied before Image
    // allocates.
    if (!png_image_begin_read_from_memory(&s.image, data.data(), data.size()))
        return std::nullopt;
    if (!WithinLimits(s.image.width, s.image.height, limits)) return std::nullopt;
    // Set after the header is read, since that step fills in the file's own format. It makes
    // libpng expand palette, grey and 16-bit pictures to 8-bit RGBA.
    s.image.format = PNG_FORMAT_RGBA;
    Image image(static_cast<int>(s.image.width), static_cast<int>(s.image.height));
    // A row stride of 0 means tightly packed rows. No background colour is needed because the
    // alpha channel is kept.
    if (!png_image_finish_read(&s.image, nullptr, image.rgba.data(), 0, nullptr))
        return std::nullopt;
    return image;
}

// --- GIF -------------------------------------------------------------------------------------

struct GifInput {
    std::span<const uint8_t> data;
    size_t at = 0;
};

int ReadGif(GifFileType* file, GifByteType* into, int count) {
    auto* input = static_cast<GifInput*>(file->UserData);
    // Hands out no more than what is left: with 3 bytes remaining, a request for 5 gets 3, and
    // giflib treats the short count as a read error.
    const size_t n = std::min(static_cast<size_t>(std::max(count, 0)), input->data.size() - input->at);
    std::memcpy(into, input->data.data() + input->at, n);
    input->at += n;
    return static_cast<int>(n);
}

struct GifSession {
    GifFileType* file = nullptr;
    ~GifSession() {
        if (file) DGifCloseFile(file, nullptr);
    }
};

// The first frame at its own size; transparency from the graphic control block before it.
std::optional<Image> DecodeGif(std::span<const uint8_t> data, const DecodeLimits& limits) {
    GifInput input{data};
    GifSession s;
    int error = 0;
    s.file = DGifOpen(&input, ReadGif, &error);
    if (!s.file) return std::nullopt;
    // This constant is -1, which no pixel index can equal, so without a transparent colour the
    // test further down never matches.
    int transparent = NO_TRANSPARENT_COLOR;
    while (true) {
        GifRecordType type;
        if (DGifGetRecordType(s.file, &type) == GIF_ERROR) return std::nullopt;
        if (type == TERMINATE_RECORD_TYPE) return std::nullopt;
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(s.file, &code, &block) == GIF_ERROR) return std::nullopt;
            // block[0] is the length of the data after it, so at least 4 is required before
            // block[4] may be read. Bit 0 of block[1] says whether the transparent index in
            // block[4] counts.
            if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4 && (block[1] & 1))
                transparent = block[4];
            // The remaining sub-blocks must be read through to the null that ends them, or the
            // next record type would be taken from the middle of this extension.
            while (block) {
                if (DGifGetExtensionNext(s.file, &block) == GIF_ERROR) return std::nullopt;
            }
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) continue;
        if (DGifGetImageDesc(s.file) == GIF_ERROR) return std::nullopt;
        const GifImageDesc& desc = s.file->Image;
        if (desc.Width <= 0 || desc.Height <= 0 ||
            !WithinLimits(static_cast<size_t>(desc.Width), static_cast<size_t>(desc.Height), limits))
            return std::nullopt;
        // The frame's own palette takes precedence over the one shared by the file; with neither,
        // the indexes have no colours and decoding fails.
        const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : s.file->SColorMap;
        if (!map) return std::nullopt;
        const int width = desc.Width, height = desc.Height;
        std::vector<GifPixelType> indexes(static_cast<size_t>(width) * height);
        // Interlaced frames come in four passes of rows.
        if (desc.Interlace) {
            // The file stores rows in pass order, and each is written to its final place. At
            // height 10 the passes fill rows 0 and 8, then 4, then 2 and 6, then the odd rows.
            static constexpr int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass) {
                for (int y = kStart[pass]; y < height; y += kStep[pass]) {
                    if (DGifGetLine(s.file, &indexes[static_cast<size_t>(y) * width], width) ==
                        GIF_ERROR)
                        return std::nullopt;
                }
            }
        } else {
            for (int y = 0; y < height; ++y) {
                if (DGifGetLine(s.file, &indexes[static_cast<size_t>(y) * width], width) ==
                    GIF_ERROR)
                    return std::nullopt;
            }
        }
        Image image(width, height);
        for (size_t i = 0; i < indexes.size(); ++i) {
            const int index = indexes[i];
            uint8_t* p = &image.rgba[i * 4];
            // Skipped pixels keep the value Image gave them. The second test also prevents a read
            // beyond the palette when the data holds an index it lacks.
            if (index == transparent || index >= map->ColorCount) continue;  // clear
            p[0] = map->Colors[index].Red;
            p[1] = map->Colors[index].Green;
            p[2] = map->Colors[index].Blue;
            p[3] = 255;
        }
        return image;
    }
}

}  // namespace

std::optional<Image> DecodeImage(ImageCodec codec, std::span<const uint8_t> data,
                                 const DecodeLimits& limits) {
    if (data.empty()) return std::nullopt;
    switch (codec) {
        case ImageCodec::Jpeg:
            return DecodeJpeg(data, limits);
        case ImageCodec::Png:
            return DecodePng(data, limits);
        case ImageCodec::Gif:
            return DecodeGif(data, limits);
    }
    // Reached only with a codec value outside the enumeration.
    return std::nullopt;
}

}  // namespace movie
