#include "backend/record/EndianBitConverter.h"

#include "backend/record/BytesUtil.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace Corvel {
namespace {

TEST(EndianBitConverterTest, BigEndianRoundTripsEveryWidth) {
    const auto& big = EndianBitConverter::Big();
    EXPECT_EQ(big.GetBytes(std::int16_t{-2}), (std::vector<std::uint8_t>{0xFF, 0xFE}));
    EXPECT_EQ(big.GetBytes(std::uint32_t{0x01020304}), (std::vector<std::uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(big.GetBytes(1.5f), (std::vector<std::uint8_t>{0x3F, 0xC0, 0, 0}));
    std::vector<std::uint8_t> buf{0, 0x80, 0, 0, 0, 0, 0, 0, 1};
    EXPECT_EQ(big.ToInt16(buf, 1), -32768);
    EXPECT_EQ(big.ToUInt16(buf, 1), 32768);
    EXPECT_EQ(big.ToInt64(buf, 1), static_cast<std::int64_t>(0x8000000000000001ull));
    EXPECT_EQ(big.ToDouble(big.GetBytes(0.1), 0), 0.1);
    EXPECT_EQ(big.ToSingle(big.GetBytes(-2.5f), 0), -2.5f);
    EXPECT_EQ(big.ToUInt64(big.GetBytes(std::uint64_t{18446744073709551615ull}), 0), 18446744073709551615ull);
}

TEST(EndianBitConverterTest, ChecksArgumentsBeforeReading) {
    const auto& big = EndianBitConverter::Big();
    std::vector<std::uint8_t> buf(4);
    EXPECT_THROW(big.ToInt32(std::span<const std::uint8_t>(), 0), std::invalid_argument);
    EXPECT_THROW(big.ToInt32(buf, -1), std::out_of_range);
    EXPECT_THROW(big.ToInt32(buf, 1), std::out_of_range);
    EXPECT_NO_THROW(big.ToInt32(buf, 0));
}

TEST(BytesUtilTest, WritesLittleEndianAndRefusesToOverrun) {
    std::vector<std::uint8_t> buf(6, 0xAA);
    Brivo::BytesUtil::WriteInt(buf, 1, 0x01020304);
    EXPECT_EQ(buf, (std::vector<std::uint8_t>{0xAA, 4, 3, 2, 1, 0xAA}));
    Brivo::BytesUtil::WriteInt3(buf, 3, 0x0A0B0C0D);
    EXPECT_EQ(buf, (std::vector<std::uint8_t>{0xAA, 4, 3, 0x0D, 0x0C, 0x0B}));
    EXPECT_THROW(Brivo::BytesUtil::WriteInt(buf, 3, 1), std::out_of_range);
}

}  // namespace
}  // namespace Corvel
