/*
 * Checks the codec by round trips and by refusals. A synthetic picture is encoded, sniffed and
 * decoded again: PNG must return the same bytes, JPEG only close ones. The refusal cases damage or
 * resize valid files so that each one fails at a different gate, and compare a fragment of the
 * error text.
 */
#include "platform/engine/ImageCodec.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace Corvel {
namespace {

// A picture with a gradient and a solid block, so that both smooth and sharp areas are checked.
RgbaImage TestPicture(int width, int height) {
    RgbaImage image{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 4)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &image.pixels[(std::size_t(y) * width + x) * 4];
            // At 80 x 50 the block covers x from 20 to 39 and y from 12 to 24.
            const bool block = x >= width / 4 && x < width / 2 && y >= height / 4 && y < height / 2;
            // The ramp stops short of 255: the last column of an 80-pixel row gets 79 * 255 / 80 =
            // 251.
            p[0] = block ? 200 : static_cast<std::uint8_t>(x * 255 / width);
            p[1] = block ? 30 : static_cast<std::uint8_t>(y * 255 / height);
            p[2] = block ? 40 : 128;
            p[3] = 255;
        }
    }
    return image;
}

// Leaves out every fourth byte, the alpha, which JPEG does not store. Both pictures must have the
// same size, since b is indexed by the length of a; the caller asserts that first.
int MaxChannelDifference(const RgbaImage& a, const RgbaImage& b) {
    int worst = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) {
        if (i % 4 != 3) {
            worst = std::max(worst, std::abs(int(a.pixels[i]) - int(b.pixels[i])));
        }
    }
    return worst;
}

TEST(ImageCodecTest, PngRoundTripIsExactAndKeepsAlpha) {
    RgbaImage picture = TestPicture(37, 21);
    // Byte 3 is the alpha of the first pixel. A value other than 255 shows that PNG really carries
    // it.
    picture.pixels[3] = 7;
    const auto bytes = EncodePng(picture);
    ASSERT_EQ(SniffImageFormat(bytes), ImageFormat::Png);
    const auto decoded = DecodeImage(bytes);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width, 37);
    EXPECT_EQ(decoded->height, 21);
    EXPECT_EQ(decoded->pixels, picture.pixels);
}

TEST(ImageCodecTest, JpegRoundTripStaysCloseAtQuality90) {
    const RgbaImage picture = TestPicture(80, 50);
    const auto bytes = EncodeJpeg(picture, 90);
    ASSERT_EQ(SniffImageFormat(bytes), ImageFormat::Jpeg);
    const auto decoded = DecodeImage(bytes);
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->pixels.size(), picture.pixels.size());
    EXPECT_LE(MaxChannelDifference(*decoded, picture), 48);  // only at the block's sharp edges
    // The decoder fills in opaque alpha, as the file has none.
    EXPECT_EQ(decoded->pixels[3], 255);
}

TEST(ImageCodecTest, RefusesWhatItCannotOrMayNotDecode) {
    const auto jpeg = EncodeJpeg(TestPicture(64, 64), 90);
    const auto wide = EncodePng(TestPicture(4097, 1));
    // The first half keeps the frame header, so the failure comes from decoding the pixels and not
    // from reading the header.
    std::vector<std::uint8_t> truncated(jpeg.begin(), jpeg.begin() + jpeg.size() / 2);
    std::vector<std::uint8_t> badHeader = jpeg;
    // Starts at 3 to leave the magic bytes intact; otherwise the file would be refused as an
    // unknown format.
    for (std::size_t i = 3; i < 40 && i < badHeader.size(); ++i) {
        badHeader[i] = 0;
    }
    // A small file whose frame header declares 4096 x 4096: its pixels would take 64 MiB.
    std::vector<std::uint8_t> inflated = jpeg;
    // Walks the segments by their big-endian lengths up to the baseline frame header. Height sits
    // at offsets 5 and 6, width at 7 and 8, and the bytes 10 00 make 4096 for both.
    for (std::size_t i = 2; i + 9 < inflated.size(); i += 2 + (inflated[i + 2] << 8 | inflated[i + 3])) {
        if (inflated[i + 1] == 0xC0) {
            inflated[i + 5] = inflated[i + 7] = 0x10;
            inflated[i + 6] = inflated[i + 8] = 0x00;
            break;
        }
    }
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        ImageLimits limits;
        const char* error;
    };
    // Empty braces for the limits mean the defaults. The byte cap case allows one byte less than
    // the file has, so it also pins the boundary.
    const Case cases[] = {
        {"empty", {}, {}, "not a JPEG or PNG file"},
        {"text", {'h', 'i', '!', '!'}, {}, "not a JPEG or PNG file"},
        {"truncated JPEG", truncated, {}, "corrupt JPEG"},
        {"broken JPEG header", badHeader, {}, "JPEG"},
        {"wider than 4096", wide, {}, "picture of 4097 x 1 is larger than 4096 x 4096"},
        {"over the byte cap", jpeg, {4096, 4096, jpeg.size() - 1}, "bytes is larger than"},
        {"over a smaller size cap", jpeg, {32, 32, 1 << 20}, "picture of 64 x 64 is larger than 32 x 32"},
        {"declaring more pixels than its bytes can hold", inflated, {},
         "picture of 4096 x 4096 is too large for a file of"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(DecodeImage(c.bytes, &error, c.limits)) << c.name;
        // Looks for a fragment, since the full text may hold sizes or a library's own message.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
    }
}

TEST(ImageCodecTest, EncodersRefuseAnInconsistentPicture) {
    // 10 x 10 pixels need 400 bytes and only 12 are there, so encoding would read past the end of
    // the buffer.
    RgbaImage broken{10, 10, std::vector<std::uint8_t>(12)};
    EXPECT_TRUE(EncodePng(broken).empty());
    EXPECT_TRUE(EncodeJpeg(broken, 90).empty());
    EXPECT_TRUE(EncodePng(RgbaImage{}).empty());
}

}  // namespace
}  // namespace Corvel
