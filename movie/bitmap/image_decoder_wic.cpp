// The Windows decoder: the Windows Imaging Component reads JPEG, PNG and GIF from memory. This
// is the one file of the engine that sees the Windows headers.

#include <windows.h>
#include <wincodec.h>

#include <cstring>

#include "movie/bitmap/image_decoder.h"

namespace movie {

namespace {

// Holds one COM interface and releases it.
template <class T>
class Com {
  public:
    Com() = default;
    Com(const Com&) = delete;
    Com& operator=(const Com&) = delete;
    ~Com() {
        if (p_) p_->Release();
    }
    T** Out() { return &p_; }
    T* operator->() const { return p_; }
    T* get() const { return p_; }

  private:
    T* p_ = nullptr;
};

// COM for this thread while a picture is decoded, unless the host has set it up already.
class ComScope {
  public:
    ComScope() : hr_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;
    ~ComScope() {
        if (SUCCEEDED(hr_)) CoUninitialize();
    }

  private:
    HRESULT hr_;
};

const GUID& ContainerOf(ImageCodec codec) {
    switch (codec) {
        case ImageCodec::Png:
            return GUID_ContainerFormatPng;
        case ImageCodec::Gif:
            return GUID_ContainerFormatGif;
        case ImageCodec::Jpeg:
            break;
    }
    return GUID_ContainerFormatJpeg;
}

}  // namespace

std::optional<Image> DecodeImage(ImageCodec codec, std::span<const uint8_t> data,
                                 const DecodeLimits& limits) {
    if (data.empty() || data.size() > 0x7fffffff) return std::nullopt;
    ComScope com;
    Com<IWICImagingFactory> factory;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IWICImagingFactory, reinterpret_cast<void**>(factory.Out()))))
        return std::nullopt;
    Com<IWICStream> stream;
    if (FAILED(factory->CreateStream(stream.Out())) ||
        FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(data.data()),
                                            static_cast<DWORD>(data.size()))))
        return std::nullopt;
    Com<IWICBitmapDecoder> decoder;
    if (FAILED(factory->CreateDecoder(ContainerOf(codec), nullptr, decoder.Out())) ||
        FAILED(decoder->Initialize(stream.get(), WICDecodeMetadataCacheOnDemand)))
        return std::nullopt;
    Com<IWICBitmapFrameDecode> frame;
    if (FAILED(decoder->GetFrame(0, frame.Out()))) return std::nullopt;
    UINT width = 0, height = 0;
    if (FAILED(frame->GetSize(&width, &height))) return std::nullopt;
    if (width == 0 || height == 0 || width > static_cast<UINT>(limits.maxSide) ||
        height > static_cast<UINT>(limits.maxSide) ||
        static_cast<size_t>(width) * height > limits.maxPixels)
        return std::nullopt;
    // Straight BGRA is the one 32-bit form every version of the component converts to.
    Com<IWICFormatConverter> converter;
    if (FAILED(factory->CreateFormatConverter(converter.Out())) ||
        FAILED(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppBGRA,
                                     WICBitmapDitherTypeNone, nullptr, 0,
                                     WICBitmapPaletteTypeCustom)))
        return std::nullopt;
    Image image(static_cast<int>(width), static_cast<int>(height));
    const UINT stride = width * 4;
    if (FAILED(converter->CopyPixels(nullptr, stride, static_cast<UINT>(image.rgba.size()),
                                     image.rgba.data())))
        return std::nullopt;
    for (size_t i = 0; i < image.rgba.size(); i += 4) std::swap(image.rgba[i], image.rgba[i + 2]);
    return image;
}

}  // namespace movie
