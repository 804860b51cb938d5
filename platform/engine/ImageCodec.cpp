/*
 * Turns JPEG and PNG files into RGBA pixels and back. A decode passes through ever costlier gates:
 * the file size, the magic bytes, the dimensions in the header, for JPEG the estimated memory, and
 * only then the pixels. The step that fails writes the error text and returns nullopt, so nothing
 * after it runs. The encoders first check that the pixel buffer matches the stated dimensions, and
 * report failure only by an empty result.
 */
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

// The limits are inclusive: a width of 4096 passes a maximum of 4096, and 4097 is refused.
// Non-positive sizes are turned away first, so later code can convert both sides to size_t.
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

// Whether the frame header of a JPEG is progressive (SOF2, SOF6, SOF10, SOF14); a file whose
// markers cannot be walked up to its frame header counts as progressive, the costlier case.
bool Progressive(std::span<const std::uint8_t> bytes) {
    // Starts behind the two-byte start-of-image marker, which SniffImageFormat has already
    // matched.
    std::size_t i = 2;
    // Four bytes must remain: the marker's two and the two of the segment length read below.
    while (i + 4 <= bytes.size()) {
        if (bytes[i] != 0xFF) return true;
        const std::uint8_t marker = bytes[i + 1];
        if (marker == 0xFF) {  // fill byte
            ++i;
            continue;
        }
        // C4, C8 and CC lie inside the range of frame headers but are not frame headers, so they
        // are stepped over like other segments.
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
            return marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
        if (marker == 0xDA) return true;  // scan data before any frame header
        // The length is big-endian and counts its own two bytes but not the marker: 00 10 moves i
        // by 18. Even a length of 0 moves it by 2, so the loop ends.
        i += 2 + ((std::size_t(bytes[i + 2]) << 8) | bytes[i + 3]);
    }
    return true;
}

// Bytes that decoding the picture takes: 4 a pixel for the result and, for a progressive file,
// 2 a coefficient for the whole picture's coefficients (blocks rounded up per component).
std::size_t JpegDecodeBytes(int width, int height, int subsampling, bool progressive) {
    // The cast comes before the multiplication, so the product is formed in size_t and not in int.
    const std::size_t pixels = std::size_t(width) * height;
    std::size_t bytes = pixels * 4;
    if (progressive) {
        // Coefficients per pixel, in halves: 4:4:4 has three full planes, 4:2:0 one and two quarters.
        std::size_t halves = 6;
        switch (subsampling) {
            case TJSAMP_GRAY: halves = 2; break;
            case TJSAMP_420:
            case TJSAMP_411: halves = 3; break;
            case TJSAMP_422:
            case TJSAMP_440: halves = 4; break;
            // 4:4:4 and unlisted subsamplings keep the highest estimate, 6 halves.
            default: break;
        }
        // Each side is rounded up to a multiple of 16. A progressive 4:2:0 picture of 17 x 10
        // counts as 32 x 16 = 512 pixels here and adds 512 * 3 = 1536 bytes to the 680 of its
        // result.
        const std::size_t padded = (std::size_t(width) + 15) / 16 * 16 * ((std::size_t(height) + 15) / 16 * 16);
        bytes += padded * halves;  // 2 bytes a coefficient times halves/2 coefficients a pixel
    }
    return bytes;
}

// Lets every early return release the turbojpeg handle, whether it was opened for compressing or
// decompressing.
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
    // Reads only the header. The subsampling it reports is needed for the memory estimate below.
    if (tjDecompressHeader3(handle.get(), data, size, &width, &height, &subsampling, &colorspace) != 0) {
        SetError(error, std::string("unreadable JPEG header: ") + tjGetErrorStr2(handle.get()));
        return std::nullopt;
    }
    if (!WithinLimits(width, height, limits, error)) {
        return std::nullopt;
    }
    const std::size_t needed = JpegDecodeBytes(width, height, subsampling, Progressive(bytes));
    // The allowance grows with the file. With the default limits a 10,000-byte file may take 48 *
    // 10,000 + 786,432 = 1,266,432 bytes, so a baseline picture of 562 x 562 passes and one of 563
    // x 563 does not.
    if (needed > limits.maxDecodeBytesPerFileByte * bytes.size() + limits.decodeBytesFloor) {
        SetError(error, "picture of " + std::to_string(width) + " x " + std::to_string(height) +
                            " is too large for a file of " + std::to_string(bytes.size()) + " bytes");
        return std::nullopt;
    }
    // This is the first allocation of picture size, so it must stay behind both checks above. The
    // pitch of 0 in the call below means rows without padding, which matches this buffer.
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
    // stb takes the length as an int, so a larger size would not survive the cast below.
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
        SetError(error, "PNG file too large");
        return std::nullopt;
    }
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int size = static_cast<int>(bytes.size());
    int width = 0, height = 0, channels = 0;
    // Reads the dimensions without decoding, so that WithinLimits can refuse the picture before
    // stb allocates its pixels.
    if (!stbi_info_from_memory(data, size, &width, &height, &channels)) {
        SetError(error, std::string("unreadable PNG header: ") + stbi_failure_reason());
        return std::nullopt;
    }
    if (!WithinLimits(width, height, limits, error)) {
        return std::nullopt;
    }
    // Asking for 4 channels makes stb expand grey or RGB files to RGBA, while channels still
    // receives the file's own count. The buffer belongs to stb and has to go back through
    // stbi_image_free.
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

// The encoders get a bare pointer and would read width * height * 4 bytes whatever the vector
// holds, so the length must match exactly.
bool Consistent(const RgbaImage& image) {
    return !image.Empty() && image.pixels.size() == std::size_t(image.width) * image.height * 4;
}

}  // namespace

// Each length is tested before the bytes are read, so empty or very short input gives Unknown. The
// third JPEG byte is the FF that opens the next marker.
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
    // Needs no look at the content, so an oversized file is refused before any decoder sees it.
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
    // Only an unknown format gets here; the two decoders return their own result and error text.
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
    // A null pointer and zero size make turbojpeg allocate the output itself, and that buffer must
    // be released with tjFree.
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    const int rc = tjCompress2(handle.get(), image.pixels.data(), image.width, 0, image.height, TJPF_RGBA, &out,
                               &outSize, TJSAMP_444, quality, TJFLAG_ACCURATEDCT);
    std::vector<std::uint8_t> bytes;
    if (rc == 0 && out) {
        bytes.assign(out, out + outSize);
    }
    // Runs after a failed compression too, in which case bytes is still empty.
    tjFree(out);
    return bytes;
}

std::vector<std::uint8_t> EncodePng(const RgbaImage& image) {
    if (!Consistent(image)) {
        return {};
    }
    std::vector<std::uint8_t> bytes;
    // stb may deliver the file in several pieces, so each is added at the end. The lambda captures
    // nothing because it has to convert to a plain function pointer; the vector travels as the
    // context.
    auto append = [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<std::uint8_t>*>(context);
        const auto* begin = static_cast<const std::uint8_t*>(data);
        out->insert(out->end(), begin, begin + size);
    };
    // The last argument is the distance between rows in bytes, here 4 a pixel without padding.
    if (!stbi_write_png_to_func(append, &bytes, image.width, image.height, 4, image.pixels.data(), image.width * 4)) {
        return {};
    }
    return bytes;
}

}  // namespace Corvel
