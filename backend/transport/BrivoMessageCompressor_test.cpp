/*
 * Checks both directions of the compressor against a separate deflate implementation, so a mistake
 * shared by Compress and Decompress cannot cancel itself out. Inputs come from a repeatable
 * generator or are runs of one byte. Beyond the round trip, the tests pin down the reused buffer:
 * its exact length, its address across calls and its content after a second message. The rest feed
 * damaged, oversized or overlong input and then, on the same object, a good message, which shows
 * that a failed call leaves nothing behind.
 */
#include "backend/transport/BrivoMessageCompressor.h"

#include "backend/transport/BrivoConfig.h"

#include "tests/peers/WebSocketPeer.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>

namespace Corvel::Brivo {
namespace {

// The fixed seed makes every call with the same length return the same bytes, so a test may call
// it again instead of keeping the first result.
std::vector<std::uint8_t> Pattern(std::size_t n) {
    std::vector<std::uint8_t> bytes(n);
    std::mt19937 random(7);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random() % 16);  // compressible, not trivial
    return bytes;
}

TEST(BrivoMessageCompressorTest, CompressWritesRawDeflateThatOnlyARawInflaterReads) {
    BrivoMessageCompressor compressor;
    const auto original = Pattern(5000);
    const auto compressed = compressor.Compress(original);

    EXPECT_EQ(Peers::RawInflate(compressed), original);

    // An inflater that expects the zlib header rejects it.
    std::vector<std::uint8_t> out(original.size() * 2);
    // The output has twice the room the original needs, so a refusal cannot be due to a full
    // buffer.
    uLongf outLength = static_cast<uLongf>(out.size());
    EXPECT_NE(uncompress(out.data(), &outLength, compressed.data(), static_cast<uLong>(compressed.size())), Z_OK);
}

TEST(BrivoMessageCompressorTest, DecompressReadsWhatAnIndependentDeflaterWrote) {
    BrivoMessageCompressor compressor;
    for (int level : {1, 6, 9}) {
        const auto original = Pattern(3000);
        // The deflated temporary is gone after this statement, but the returned span points into
        // the compressor's own buffer and stays readable.
        auto inflated = compressor.Decompress(Peers::RawDeflate(original, level));
        EXPECT_EQ(std::vector<std::uint8_t>(inflated.begin(), inflated.end()), original) << "level " << level;
    }
}

struct BufferCase {
    std::size_t inflatedBytes;
    std::size_t bufferLength;  // one free step of 1024 bytes after the data
};

class DecompressionBufferTest : public ::testing::TestWithParam<BufferCase> {};

TEST_P(DecompressionBufferTest, BufferEndsOneStepLongerThanTheData) {
    BrivoMessageCompressor compressor;
    EXPECT_EQ(compressor.DecompressionBufferLength(), 0u);
    const auto original = Pattern(GetParam().inflatedBytes);
    auto inflated = compressor.Decompress(Peers::RawDeflate(original));
    EXPECT_EQ(inflated.size(), original.size());
    EXPECT_EQ(compressor.DecompressionBufferLength(), GetParam().bufferLength);
}

// The sizes around 1024 show that the length is data plus 1024 and not rounded up to whole steps:
// 1025 bytes give 2049, not 3072. Empty data still takes one step.
INSTANTIATE_TEST_SUITE_P(Sizes, DecompressionBufferTest,
                         ::testing::Values(BufferCase{0, 1024}, BufferCase{1, 1025}, BufferCase{1023, 2047},
                                           BufferCase{1024, 2048}, BufferCase{1025, 2049},
                                           BufferCase{10000, 11024}));

TEST(BrivoMessageCompressorTest, LaterDecompressOverwritesTheEarlierResultAndNeverShrinksTheBuffer) {
    BrivoMessageCompressor compressor;
    const std::vector<std::uint8_t> first(4000, 0x11);
    const std::vector<std::uint8_t> second(100, 0x22);

    auto a = compressor.Decompress(Peers::RawDeflate(first));
    const std::uint8_t* firstData = a.data();
    // The second message needs 100 + 1024 = 1124 bytes, which fit in the 4000 + 1024 = 5024
    // already there. Nothing is reallocated, so reading through the first span below is still
    // valid.
    auto b = compressor.Decompress(Peers::RawDeflate(second));

    EXPECT_EQ(b.data(), firstData);  // the same reused buffer
    EXPECT_EQ(a[0], 0x22);           // the first result now shows the second's bytes
    EXPECT_EQ(b.size(), 100u);
    EXPECT_EQ(compressor.DecompressionBufferLength(), 5024u);
}

TEST(BrivoMessageCompressorTest, BadOrOversizedInputThrowsAndLeavesTheCompressorUsable) {
    BrivoMessageCompressor compressor;
    const auto good = Peers::RawDeflate(Pattern(2000));
    auto truncated = good;
    truncated.resize(truncated.size() / 2);
    // The low three bits of the first 0xFF mark a final block of type 3, which deflate reserves,
    // so inflating fails at the block header.
    const std::vector<std::uint8_t> garbage = {0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    const std::vector<std::uint8_t> overCap(BrivoConfig::DEFAULT_MAX_INFLATED_MESSAGE_BYTES + 1, 0);

    // Four ways to fail: a stream cut before its final block ends, an invalid block type, one byte
    // over the cap, and no stream at all.
    for (const auto& input : {truncated, garbage, Peers::RawDeflate(overCap), std::vector<std::uint8_t>{}}) {
        EXPECT_THROW(compressor.Decompress(input), BrivoDecompressionError) << input.size() << " bytes";
    }
    EXPECT_EQ(compressor.Decompress(good).size(), 2000u);
}

TEST(BrivoMessageCompressorTest, DataOfExactlyTheCapInflates) {
    BrivoMessageCompressor compressor;
    EXPECT_EQ(BrivoConfig::MaxInflatedMessageBytes(), 16u * 1024u * 1024u);
    // The fill is not zero, so the check of the last byte cannot pass on zeroed space that was
    // never written.
    const std::vector<std::uint8_t> atCap(BrivoConfig::MaxInflatedMessageBytes(), 0x5A);
    auto inflated = compressor.Decompress(Peers::RawDeflate(atCap));
    ASSERT_EQ(inflated.size(), atCap.size());
    EXPECT_EQ(inflated.back(), 0x5A);
}

TEST(BrivoMessageCompressorTest, TheCapIsASettingAndARefusalSaysIt) {
    BrivoMessageCompressor compressor;
    BrivoConfig::SetMaxInflatedMessageBytes(5000);
    EXPECT_EQ(compressor.Decompress(Peers::RawDeflate(Pattern(5000))).size(), 5000u);
    try {
        compressor.Decompress(Peers::RawDeflate(Pattern(5001)));
        FAIL() << "no error";
    } catch (const BrivoDecompressionError& e) {
        EXPECT_NE(std::string(e.what()).find("inflates beyond the cap of 5000 bytes"), std::string::npos) << e.what();
    }
    // The refused message took no more than the cap and a step or two.
    EXPECT_LE(compressor.DecompressionBufferLength(), 5000u + 2 * BrivoMessageCompressor::DECOMPRESSION_STEP_BYTES);
    // The cap is shared by all compressors in the process, and other tests here count on the
    // default.
    BrivoConfig::SetMaxInflatedMessageBytes(BrivoConfig::DEFAULT_MAX_INFLATED_MESSAGE_BYTES);
}

TEST(BrivoMessageCompressorTest, TrailingBytesAfterTheStreamAreCorrupt) {
    BrivoMessageCompressor compressor;
    auto input = Peers::RawDeflate(Pattern(100));
    // A raw deflate stream marks its own end, so the added byte lies outside it and is refused
    // rather than ignored.
    input.push_back(0x00);
    EXPECT_THROW(compressor.Decompress(input), BrivoDecompressionError);
    EXPECT_EQ(compressor.Decompress(Peers::RawDeflate(Pattern(100))).size(), 100u);
}

}  // namespace
}  // namespace Corvel::Brivo
