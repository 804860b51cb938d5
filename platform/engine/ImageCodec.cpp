#include "platform/engine/ImageCodec.h"

#include <stb_image.h>
#include <stb_image_write.h>
#include <turbojpeg.h>

#include <climits>
#include <cstring>
#include <memory>

namespace Corvel {

namespace {

void SetError(std::string* error, std::string text) {
    if (error) {
        *error = std::move(text);
    }
}

bool WithinLimits(int width, int height, const ImageLimits& limits, std::string* error) {
    if (width <= 0 || height <= 0) {
        SetError(error, "picture has no pixels");
        return false;
    }
    if (width > limits.maxWidth || height > limits.maxHeight) {
        SetError(error, "picture of " + std::to_string(width) + " x " + std::to_string(height) +
                            " is larger than " + std::to_string(limits.maxWidth) + " x " +
                            std::to_string(limits.maxHeight));
        return false;
    }
    return true;
}

struct TjDeleter {
    void operator()(void* handle) const { tjDestroy(handle); }
};
using TjHandle = std::unique_ptr<void, TjDeleter>;

std::optional<RgbaImage> DecodeJpeg(std::span<const std::uint8_t> bytes, std::string* error,
                                    const ImageLimits& limits) {
    TjHandle handle(tjInitDecompress());
    if (!handle) {
        SetError(error, "JPEG decoder could not start");
        return std::nullopt;
    }
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    auto* data = const_cast<unsigned char*>(bytes.data());
    auto size = static_cast<unsigned long>(bytes.size());
    if (tjDecompressHeader3(handle.get(), data, size, &width, &height, &subsampling, &colorspace) != 0) {
        SetError(error, std::string("unreadable JPEG header: ") + tjGetErrorStr2(handle.get()));
        return std::nullopt;
    }
    if (!WithinLimits(width, height, limits, error)) {
        return std::nullopt;
    }
    RgbaImage image{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 4)};
    // A truncated file is a warning to libjpeg-turbo (it fills the rest grey); treat it as corrupt.
    if (tjDecompress2(handle.get(), data, size, image.pixels.data(), width, 0, height, TJPF_RGBA,
                      TJFLAG_STOPONWARNING) != 0) {
        SetError(error, std::string("corrupt JPEG: ") + tjGetErrorStr2(handle.get()));
        return std::nullopt;
    }
    return image;
}

std::optional<RgbaImage> DecodePng(std::span<const std::uint8_t> bytes, std::string* error,
                                   const ImageLimits& limits) {
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
        SetError(error, "PNG file too large");
        return std::nullopt;
    }
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int size = static_cast<int>(bytes.size());
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_memory(data, size, &width, &height, &channels)) {
        SetError(error, std::string("unreadable PNG header: ") + stbi_failure_reason());
        return std::nullopt;
    }
    if (!WithinLimits(width, height, limits, error)) {
        return std::nullopt;
    }
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(stbi_load_from_memory(data, size, &width, &height, &channels, 4),
                                                     stbi_image_free);
    if (!pixels) {
        SetError(error, std::string("corrupt PNG: ") + stbi_failure_reason());
        return std::nullopt;
    }
    RgbaImage image{width, height, {}};
    image.pixels.assign(pixels.get(), pixels.get() + std::size_t(width) * height * 4);
    return image;
}

bool Consistent(const RgbaImage& image) {
    return !image.Empty() && image.pixels.size() == std::size_t(image.width) * image.height * 4;
}

}  // namespace

ImageFormat SniffImageFormat(std::span<const std::uint8_t> bytes) {
    static constexpr std::uint8_t kPng[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) {
        return ImageFormat::Jpeg;
    }
    if (bytes.size() >= sizeof kPng && std::memcmp(bytes.data(), kPng, sizeof kPng) == 0) {
        return ImageFormat::Png;
    }
    return ImageFormat::Unknown;
}

std::optional<RgbaImage> DecodeImage(std::span<const std::uint8_t> bytes, std::string* error,
                                     const ImageLimits& limits) {
    if (bytes.size() > limits.maxBytes) {
        SetError(error, "picture file of " + std::to_string(bytes.size()) + " bytes is larger than " +
                            std::to_string(limits.maxBytes));
        return std::nullopt;
    }
    switch (SniffImageFormat(bytes)) {
        case ImageFormat::Jpeg: return DecodeJpeg(bytes, error, limits);
        case ImageFormat::Png: return DecodePng(bytes, error, limits);
        case ImageFormat::Unknown: break;
    }
    SetError(error, "not a JPEG or PNG file");
    return std::nullopt;
}

std::vector<std::uint8_t> EncodeJpeg(const RgbaImage& image, int quality) {
    if (!Consistent(image)) {
        return {};
    }
    TjHandle handle(tjInitCompress());
    if (!handle) {
        return {};
    }
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    const int rc = tjCompress2(handle.get(), image.pixels.data(), image.width, 0, image.height, TJPF_RGBA, &out,
                               &outSize, TJSAMP_444, quality, TJFLAG_ACCURATEDCT);
    std::vector<std::uint8_t> bytes;
    if (rc == 0 && out) {
        bytes.assign(out, out + outSize);
    }
    tjFree(out);
    return bytes;
}

std::vector<std::uint8_t> EncodePng(const RgbaImage& image) {
    if (!Consistent(image)) {
        return {};
    }
    std::vector<std::uint8_t> bytes;
    auto append = [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<std::uint8_t>*>(context);
        const auto* begin = static_cast<const std::uint8_t*>(data);
        out->insert(out->end(), begin, begin + size);
    };
    if (!stbi_write_png_to_func(append, &bytes, image.width, image.height, 4, image.pixels.data(), image.width * 4)) {
        return {};
    }
    return bytes;
}

}  // namespace Corvel
