#include "platform/ui/SpriteDecoder.h"

#include "platform/runtime/EngineLog.h"

#include <gtest/gtest.h>

namespace {

using namespace Corvel;

RgbaImage TwoColours() {
    RgbaImage image{4, 2, std::vector<std::uint8_t>(4 * 2 * 4)};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            auto* p = &image.pixels[static_cast<std::size_t>((y * 4 + x) * 4)];
            p[0] = y == 0 ? 255 : 0;
            p[2] = y == 0 ? 0 : 255;
            p[3] = 255;
        }
    return image;
}

TEST(SpriteDecoderTest, DecodesPngAndJpegIntoPixels) {
    const auto png = EncodePng(TwoColours());
    const auto sprite = SpriteDecoder::Decode("panel", png, {1, 2, 3, 4});
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->name, "panel");
    EXPECT_EQ(sprite->width, 4);
    EXPECT_EQ(sprite->height, 2);
    EXPECT_EQ(sprite->border, (SpriteBorder{1, 2, 3, 4}));
    ASSERT_EQ(sprite->rgba->size(), 32u);
    EXPECT_EQ((*sprite->rgba)[0], 255);   // top row red
    EXPECT_EQ((*sprite->rgba)[16 + 2], 255);  // bottom row blue

    const auto jpeg = EncodeJpeg(TwoColours(), 95);
    const auto fromJpeg = SpriteDecoder::Decode("picture", jpeg);
    ASSERT_NE(fromJpeg, nullptr);
    EXPECT_EQ(fromJpeg->width, 4);
    EXPECT_EQ(fromJpeg->rgba->size(), 32u);
}

TEST(SpriteDecoderTest, BadFileGivesNoSpriteAndAnErrorLine) {
    LogCapture log;
    EngineLog::SetEcho(false);
    const std::vector<std::uint8_t> junk{1, 2, 3, 4, 5};
    EXPECT_EQ(SpriteDecoder::Decode("broken", junk), nullptr);
    EXPECT_TRUE(log.Contains("[Sprite] broken: "));
}

}  // namespace
