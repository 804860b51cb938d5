#pragma once
// Picture files in and out: JPEG (libjpeg-turbo) and PNG (stb). Decoding checks the size limits
// before it allocates the pixels, so a hostile file cannot make it take more than the limits allow.
// Pure functions, safe from any thread.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Corvel {

// RGBA, 8 bits a channel, rows from the top of the picture down.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width * height * 4

    bool Empty() const { return width <= 0 || height <= 0; }
};

struct ImageLimits {
    int maxWidth = 4096;
    int maxHeight = 4096;
    std::size_t maxBytes = std::size_t{8} << 20;  // of the encoded file
    // A JPEG declares its size in its header, and a few kilobytes can declare 4096 x 4096: the
    // memory its decoding takes (the pixels, and for a progressive file the coefficients) may be
    // at most this many times the file's size, plus the floor. Real pictures compress far less.
    std::size_t maxDecodeBytesPerFileByte = 48;
    std::size_t decodeBytesFloor = std::size_t{768} << 10;
};

enum class ImageFormat { Unknown, Jpeg, Png };

// By the file's magic bytes.
ImageFormat SniffImageFormat(std::span<const std::uint8_t> bytes);

// Decodes a JPEG or a PNG. On failure gives nullopt and, when `error` is given, one line saying why
// ("not a JPEG or PNG file", "picture of 5000 x 20 is larger than 4096 x 4096", ...).
std::optional<RgbaImage> DecodeImage(std::span<const std::uint8_t> bytes, std::string* error = nullptr,
                                     const ImageLimits& limits = {});

// 24-bit RGB JPEG (the alpha channel is dropped), full chroma resolution. Empty on failure.
std::vector<std::uint8_t> EncodeJpeg(const RgbaImage& image, int quality);

// 32-bit RGBA PNG. Empty on failure.
std::vector<std::uint8_t> EncodePng(const RgbaImage& image);

}  // namespace Corvel
