#include "backend/record/MessagePackSerializerNonAlloc.h"

#include "backend/record/MessagePackTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace Corvel::MessagePack {
namespace {

using TestSupport::Bytes;
using TestSupport::Describe;

std::vector<std::uint8_t> Write(const BrivoValue& value) {
    MessagePackSerializerNonAlloc writer;
    std::vector<std::uint8_t> buffer;
    auto out = writer.SerializeValue(buffer, 0, value);
    return {out.begin(), out.end()};
}

struct Converted : IBrivoObjectConvertable {
    BrivoObjectPtr result;
    BrivoObjectPtr ConvertToBrivoObject() const override { return result; }
};

struct WriteCase {
    const char* name;
    BrivoValue value;
    std::vector<std::uint8_t> bytes;
};
void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

class WriterBytes : public ::testing::TestWithParam<WriteCase> {};

TEST_P(WriterBytes, WritesTheExactFormat) { EXPECT_EQ(Write(GetParam().value), GetParam().bytes); }

std::shared_ptr<Converted> MakeConverted(BrivoObjectPtr r) {
    auto c = std::make_shared<Converted>();
    c->result = std::move(r);
    return c;
}

INSTANTIATE_TEST_SUITE_P(
    Table, WriterBytes,
    ::testing::Values(
        WriteCase{"Nil", nullptr, Bytes({0xC0})}, WriteCase{"True", true, Bytes({0xC3})},
        WriteCase{"False", false, Bytes({0xC2})}, WriteCase{"Zero", 0, Bytes({0x00})},
        WriteCase{"Max_fixint", 127, Bytes({0x7F})}, WriteCase{"Uint8_low", 128, Bytes({0xCC, 0x80})},
        WriteCase{"Uint8_high", 255, Bytes({0xCC, 0xFF})}, WriteCase{"Uint16_low", 256, Bytes({0xCD, 0x01, 0x00})},
        WriteCase{"Uint16_high", 65535, Bytes({0xCD, 0xFF, 0xFF})},
        WriteCase{"Uint32_low", 65536, Bytes({0xCE, 0x00, 0x01, 0x00, 0x00})},
        WriteCase{"Uint32_high", std::int64_t{4294967295LL}, Bytes({0xCE, 0xFF, 0xFF, 0xFF, 0xFF})},
        WriteCase{"Int64_above_uint32", std::int64_t{4294967296LL},
                  Bytes({0xD3, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00})},
        WriteCase{"Minus_one", -1, Bytes({0xFF})}, WriteCase{"Minus_31_fixint", -31, Bytes({0xE1})},
        WriteCase{"Minus_32_int8", -32, Bytes({0xD0, 0xE0})}, WriteCase{"Minus_127_int8", -127, Bytes({0xD0, 0x81})},
        WriteCase{"Minus_128_int16", -128, Bytes({0xD1, 0xFF, 0x80})},
        WriteCase{"Minus_32767_int16", -32767, Bytes({0xD1, 0x80, 0x01})},
        WriteCase{"Minus_32768_int32", -32768, Bytes({0xD2, 0xFF, 0xFF, 0x80, 0x00})},
        WriteCase{"Minus_2147483647_int32", -2147483647, Bytes({0xD2, 0x80, 0x00, 0x00, 0x01})},
        WriteCase{"Int32_min_int64", std::numeric_limits<std::int32_t>::min(),
                  Bytes({0xD3, 0xFF, 0xFF, 0xFF, 0xFF, 0x80, 0x00, 0x00, 0x00})},
        WriteCase{"Int64_min", std::numeric_limits<std::int64_t>::min(),
                  Bytes({0xD3, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00})},
        WriteCase{"UInt16_by_value", std::uint16_t{5}, Bytes({0x05})},
        WriteCase{"UInt32_by_value", 300u, Bytes({0xCD, 0x01, 0x2C})},
        WriteCase{"UInt64_always_cf", std::uint64_t{1}, Bytes({0xCF, 0, 0, 0, 0, 0, 0, 0, 0x01})},
        WriteCase{"Float32", 1.5f, Bytes({0xCA, 0x3F, 0xC0, 0x00, 0x00})},
        WriteCase{"Float64", 1.5, Bytes({0xCB, 0x3F, 0xF8, 0, 0, 0, 0, 0, 0})},
        WriteCase{"Empty_string", "", Bytes({0xA0})}, WriteCase{"Fixstr", "ab", Bytes({0xA2, 'a', 'b'})},
        WriteCase{"Utf8_length_in_bytes", "\xC3\xA9", Bytes({0xA2, 0xC3, 0xA9})},
        WriteCase{"Bytes_as_int_array", std::make_shared<BrivoBytes>(BrivoBytes{1, 200}),
                  Bytes({0x92, 0x01, 0xCC, 0xC8})},
        WriteCase{"Int_list", std::make_shared<BrivoIntList>(BrivoIntList{1, -1}), Bytes({0x92, 0x01, 0xFF})},
        WriteCase{"String_list", std::make_shared<BrivoStringList>(BrivoStringList{"a"}), Bytes({0x91, 0xA1, 'a'})},
        WriteCase{"List_of_values", std::make_shared<BrivoList>(BrivoList{nullptr, true}), Bytes({0x92, 0xC0, 0xC3})},
        WriteCase{"Empty_record", BrivoObject::Create(), Bytes({0x80})},
        WriteCase{"Plain_map", BrivoMap::Create({{"a", 1}}), Bytes({0x81, 0xA1, 'a', 0x01})},
        WriteCase{"Record_order_kept", BrivoObject::Create({{"b", 1}, {"a", 2}}),
                  Bytes({0x82, 0xA1, 'b', 0x01, 0xA1, 'a', 0x02})},
        WriteCase{"Convertible_written_converted", MakeConverted(BrivoObject::Create({{"k", 7}})),
                  Bytes({0x81, 0xA1, 'k', 0x07})},
        WriteCase{"Convertible_giving_none", MakeConverted(nullptr), Bytes({0xC0})}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MessagePackWriter, ByteArrayIsWrittenAsTheSameIntegersAsAListOfInts) {
    // Every byte value, at a start position and in a buffer that must grow on the way.
    BrivoBytes all;
    for (int i = 0; i < 512; ++i) {
        all.push_back(static_cast<std::uint8_t>(i * 7));
    }
    BrivoIntList ints(all.begin(), all.end());
    MessagePackSerializerNonAlloc writer;
    std::vector<std::uint8_t> buffer(3, 0xEE);
    auto fromBytes = writer.SerializeValue(buffer, 2, std::make_shared<BrivoBytes>(all));
    std::vector<std::uint8_t> written(fromBytes.begin() + 2, fromBytes.end());
    EXPECT_EQ(written, Write(std::make_shared<BrivoIntList>(ints)));
    EXPECT_EQ(buffer[0], 0xEE);
}

// The value of a row is built by the test that runs the row: every test process builds the
// table, and most of them never run these rows.
enum class Sized { String, List, Map };

struct HeaderCase {
    const char* name;
    Sized kind;
    std::size_t count;
    std::vector<std::uint8_t> header;
};
void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name; }

BrivoValue Build(Sized kind, std::size_t n) {
    switch (kind) {
    case Sized::String:
        return std::string(n, 'x');
    case Sized::List:
        return std::make_shared<BrivoIntList>(n, 0);
    case Sized::Map:
        break;
    }
    auto m = BrivoObject::Create();
    m->Reserve(n);
    for (std::size_t i = 0; i < n; ++i) m->Set(std::to_string(i), 0);
    return m;
}

class WriterHeaders : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(WriterHeaders, SwitchesFormAtTheThreshold) {
    auto bytes = Write(Build(GetParam().kind, GetParam().count));
    ASSERT_GE(bytes.size(), GetParam().header.size());
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + GetParam().header.size()), GetParam().header);
}

INSTANTIATE_TEST_SUITE_P(Table, WriterHeaders,
                         ::testing::Values(HeaderCase{"Str31", Sized::String, 31, Bytes({0xBF})},
                                           HeaderCase{"Str32", Sized::String, 32, Bytes({0xD9, 0x20})},
                                           HeaderCase{"Str255", Sized::String, 255, Bytes({0xD9, 0xFF})},
                                           HeaderCase{"Str256", Sized::String, 256, Bytes({0xDA, 0x01, 0x00})},
                                           HeaderCase{"Str65535", Sized::String, 65535, Bytes({0xDA, 0xFF, 0xFF})},
                                           HeaderCase{"Str65536", Sized::String, 65536, Bytes({0xDB, 0x00, 0x01, 0x00, 0x00})},
                                           HeaderCase{"Array15", Sized::List, 15, Bytes({0x9F})},
                                           HeaderCase{"Array16", Sized::List, 16, Bytes({0xDC, 0x00, 0x10})},
                                           HeaderCase{"Array65535", Sized::List, 65535, Bytes({0xDC, 0xFF, 0xFF})},
                                           HeaderCase{"Array65536", Sized::List, 65536, Bytes({0xDD, 0x00, 0x01, 0x00, 0x00})},
                                           HeaderCase{"Map15", Sized::Map, 15, Bytes({0x8F})},
                                           HeaderCase{"Map16", Sized::Map, 16, Bytes({0xDE, 0x00, 0x10})},
                                           HeaderCase{"Map65536", Sized::Map, 65536, Bytes({0xDF, 0x00, 0x01, 0x00, 0x00})}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MessagePackWriterBuffer, StartPositionKeepsOldBytesAndSegmentStartsAtZero) {
    MessagePackSerializerNonAlloc writer;
    std::vector<std::uint8_t> buffer{1, 2, 3};
    auto out = writer.Serialize(buffer, 5, *BrivoObject::Create({{"a", 1}}));
    EXPECT_EQ(out.data(), buffer.data());
    EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.end()), Bytes({1, 2, 3, 0, 0, 0x81, 0xA1, 'a', 0x01}));
    EXPECT_GE(buffer.size(), 9u);
    EXPECT_EQ(writer.MaxUsedBufferSize(), static_cast<int>(buffer.size()));
}

TEST(MessagePackWriterBuffer, GrowsByDoublingAndReusesTheBuffer) {
    MessagePackSerializerNonAlloc writer;
    std::vector<std::uint8_t> buffer;
    auto message = BrivoObject::Create({{"a", 1}});
    EXPECT_EQ(writer.Serialize(buffer, *message).size(), 4u);
    // 1 byte for the value, 1 + 5 for the map header, then the key's 1 + 5 doubles 6 to 12.
    EXPECT_EQ(buffer.size(), 12u);
    EXPECT_EQ(writer.MaxUsedBufferSize(), 12);

    const std::uint8_t* before = buffer.data();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(writer.Serialize(buffer, *message).size(), 4u);
    EXPECT_EQ(buffer.data(), before);  // a steady stream allocates nothing
    EXPECT_EQ(writer.MaxUsedBufferSize(), 12);

    std::vector<std::uint8_t> small(100);
    writer.Serialize(small, *message);
    EXPECT_EQ(writer.MaxUsedBufferSize(), 12);  // only grown buffers count
}

TEST(MessagePackWriterBuffer, CopyBytesAppendsAtThePosition) {
    MessagePackSerializerNonAlloc writer;
    std::vector<std::uint8_t> buffer;
    const std::uint8_t payload[] = {9, 8, 7};
    writer.CopyBytes(buffer, payload, 2);
    writer.CopyBytes(buffer, payload);
    EXPECT_EQ(std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + 5), Bytes({9, 8, 9, 8, 7}));
}

TEST(MessagePackWriterInterop, IndependentDecoderReadsTheSameValues) {
    auto attrs = std::make_shared<BrivoList>();
    for (int i = 0; i < 20; ++i)
        attrs->push_back(BrivoObject::Create({{"k", "attr" + std::to_string(i)}, {"v", i * 1000 - 3000}}));
    auto data = BrivoObject::Create({
        {"connectionID", "c-1"},
        {"userId", std::int64_t{9007199254740993LL}},
        {"small", -5},
        {"port", std::uint16_t{8080}},
        {"big", std::uint64_t{18446744073709551615ull}},
        {"ratio", 0.25f},
        {"precise", 0.1},
        {"ok", true},
        {"none", nullptr},
        {"long", std::string(300, 'z')},
        {"ids", std::make_shared<BrivoIntList>(BrivoIntList{1, 70000, -70000})},
        {"attrs", attrs},
        {"plain", BrivoMap::Create({{"x", "y"}})},
    });
    auto envelope = BrivoObject::Create({{"t", "user.login"}, {"id", 1}, {"data", data}, {"errorCode", "ok"}});

    auto bytes = Write(envelope);
    msgpack::object_handle handle = msgpack::unpack(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    EXPECT_EQ(Describe(handle.get()), Describe(BrivoValue(envelope)));
}

}  // namespace
}  // namespace Corvel::MessagePack
