/*
 * Runs Gzip's inflate and deflate functions on streams that are whole, cut short, damaged, wrongly
 * wrapped or larger than the cap. A table of cases drives one parameterised test, which picks the
 * gzip or the raw decoder by a flag and compares the error and, on success, the text. The table's
 * streams come from HttpHost helpers and a direct zlib call, not from Gzip::DeflateRaw. A separate
 * test compares the bytes DeflateRaw writes with a reference and inflates them again.
 */
#include "platform/net/Gzip.h"

#include "tests/peers/HttpHost.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>
#include <string>

namespace Corvel {
namespace {

using Test::HttpHost;

std::vector<std::uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

// Text that compresses a little but not to nothing, longer than one inflate chunk.
std::string MixedText(std::size_t n) {
    std::string s;
    // The fixed seed and wrapping 32-bit arithmetic give the same text on every call, so a case
    // can build its input and its expected output separately.
    std::uint32_t x = 12345;
    while (s.size() < n) {
        x = x * 1103515245u + 12345u;
        s += "row " + std::to_string(x % 1000) + (x & 0x100 ? ",\"id\":" : ";");
    }
    // The last row can overshoot, so the cut makes the length exactly n.
    s.resize(n);
    return s;
}

std::string ZlibWrapped(std::string_view text) {
    // On entry size is the capacity of out; compress replaces it with the length written, which
    // the later resize needs.
    uLongf size = compressBound(static_cast<uLong>(text.size()));
    std::string out(size, '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(text.data()),
             static_cast<uLong>(text.size()));
    out.resize(size);
    return out;
}

// The streams are functions, so nothing is compressed until a case runs and the table holds no
// megabyte strings.
struct InflateCase {
    const char* name;
    bool gzip;                                // Decompress (gzip) or InflateRaw
    std::function<std::string()> input;
    std::size_t cap;
    GzipError error;
    std::function<std::string()> expected;    // output when error is None
};

const std::string kTable = R"({"list":[{"id":1,"reward":5},{"id":2,"reward":7}]})";
const std::size_t kBig = Gzip::DEFAULT_MAX_INFLATED_BYTES;

// The offsets in the damaged gzip cases follow the format: a 10-byte fixed header in front, and an
// 8-byte trailer of CRC-32 followed by the text length. So size - 8 is the first checksum byte,
// and a cut of 4 bytes leaves the checksum but drops the length.
const InflateCase kInflateCases[] = {
    {"GzipRoundTrip", true, [] { return HttpHost::GzipBytes(kTable); }, kBig, GzipError::None, [] { return kTable; }},
    {"GzipLargerThanOneChunk", true, [] { return HttpHost::GzipBytes(MixedText(100000)); }, kBig, GzipError::None,
     [] { return MixedText(100000); }},
    {"GzipOfEmptyText", true, [] { return HttpHost::GzipBytes(""); }, kBig, GzipError::None, [] { return std::string(); }},
    {"GzipTwoMembers", true, [] { return HttpHost::GzipBytes("ab") + HttpHost::GzipBytes("cd"); }, kBig,
     GzipError::None, [] { return std::string("abcd"); }},
    {"GzipExactlyAtCap", true, [] { return HttpHost::GzipBytes(std::string(5000, 'x')); }, 5000, GzipError::None,
     [] { return std::string(5000, 'x'); }},
    {"GzipOneByteOverCap", true, [] { return HttpHost::GzipBytes(std::string(5001, 'x')); }, 5000,
     GzipError::TooLarge, nullptr},
    // About 10 KB of input that would inflate to 10 MB.
    {"GzipBomb", true, [] { return HttpHost::GzipBytes(std::string(10 * 1024 * 1024, '\0')); }, 1024 * 1024,
     GzipError::TooLarge, nullptr},
    {"GzipEmptyInput", true, [] { return std::string(); }, kBig, GzipError::Truncated, nullptr},
    {"GzipHeaderOnly", true, [] { return HttpHost::Truncated(HttpHost::GzipBytes(kTable), 10); }, kBig,
     GzipError::Truncated, nullptr},
    {"GzipCutInData", true, [] { auto g = HttpHost::GzipBytes(kTable); return HttpHost::Truncated(g, g.size() / 2); },
     kBig, GzipError::Truncated, nullptr},
    {"GzipMissingTrailer", true, [] { auto g = HttpHost::GzipBytes(kTable); return HttpHost::Truncated(g, g.size() - 4); },
     kBig, GzipError::Truncated, nullptr},
    {"GzipBadMagic", true, [] { return HttpHost::Corrupted(HttpHost::GzipBytes(kTable), 0); }, kBig,
     GzipError::Corrupt, nullptr},
    {"GzipBadChecksum", true, [] { auto g = HttpHost::GzipBytes(kTable); return HttpHost::Corrupted(g, g.size() - 8); },
     kBig, GzipError::Corrupt, nullptr},
    {"GzipTrailingGarbage", true, [] { return HttpHost::GzipBytes(kTable) + "junk"; }, kBig, GzipError::Corrupt, nullptr},
    {"ZlibHeaderIsNotGzip", true, [] { return ZlibWrapped(kTable); }, kBig, GzipError::Corrupt, nullptr},
    {"PlainTextIsNotGzip", true, [] { return kTable; }, kBig, GzipError::Corrupt, nullptr},

    {"RawRoundTrip", false, [] { return HttpHost::DeflateRawBytes(kTable); }, kBig, GzipError::None, [] { return kTable; }},
    {"RawExactly1024Bytes", false, [] { return HttpHost::DeflateRawBytes(MixedText(1024)); }, kBig, GzipError::None,
     [] { return MixedText(1024); }},
    {"RawLargerThanOneChunk", false, [] { return HttpHost::DeflateRawBytes(MixedText(70000)); }, kBig, GzipError::None,
     [] { return MixedText(70000); }},
    {"RawBomb", false, [] { return HttpHost::DeflateRawBytes(std::string(8 * 1024 * 1024, 'a')); }, 64 * 1024,
     GzipError::TooLarge, nullptr},
    {"RawEmptyInput", false, [] { return std::string(); }, kBig, GzipError::Truncated, nullptr},
    {"RawCut", false, [] { auto d = HttpHost::DeflateRawBytes(MixedText(5000)); return HttpHost::Truncated(d, d.size() / 2); },
     kBig, GzipError::Truncated, nullptr},
    // Block type 3 does not exist.
    {"RawInvalidBlockType", false, [] { return std::string("\xff\xff\xff\xff", 4); }, kBig, GzipError::Corrupt, nullptr},
    {"RawZlibHeaderRejected", false, [] { return ZlibWrapped(kTable); }, kBig, GzipError::Corrupt, nullptr},
    {"RawTrailingGarbage", false, [] { return HttpHost::DeflateRawBytes(kTable) + "x"; }, kBig, GzipError::Corrupt, nullptr},
};

// GoogleTest finds this by argument-dependent lookup and shows the case name in a failure instead
// of the struct's raw bytes.
void PrintTo(const InflateCase& c, std::ostream* os) { *os << c.name; }

class GzipInflate : public ::testing::TestWithParam<InflateCase> {};

TEST_P(GzipInflate, GivesBytesOrTheRightError) {
    const InflateCase& c = GetParam();
    const auto input = Bytes(c.input());
    const GzipResult r = c.gzip ? Gzip::Decompress(input, c.cap) : Gzip::InflateRaw(input, c.cap);
    // Comparing names rather than enum values keeps a failure message readable.
    EXPECT_EQ(GzipErrorName(r.error), GzipErrorName(c.error));
    // Error cases hold an empty function in expected, and calling that would throw
    // std::bad_function_call.
    if (c.error == GzipError::None) {
        EXPECT_EQ(r.Text(), c.expected());
    } else {
        // A failed inflate must hand out no partial output, even when the fault sits at the very
        // end, as in GzipBadChecksum.
        EXPECT_TRUE(r.bytes.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, GzipInflate, ::testing::ValuesIn(kInflateCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GzipDeflateRaw, IsFastestLevelRawDeflateThatOnlyARawInflaterReads) {
    // Empty text still has to deflate to at least one byte, because RawEmptyInput above expects
    // zero bytes of input to count as Truncated.
    for (const std::string& text : {std::string(), kTable, MixedText(50000)}) {
        const auto deflated = Gzip::DeflateRaw(Bytes(text));
        // zlib at level 1 with a raw window writes exactly these bytes.
        EXPECT_EQ(std::string(deflated.begin(), deflated.end()), HttpHost::DeflateRawBytes(text));
        EXPECT_EQ(Gzip::InflateRaw(deflated).Text(), text);

        // An inflater that expects a zlib header refuses it.
        std::string out(text.size() + 16, '\0');
        // The 16 spare bytes leave uncompress room for the whole text, so a refusal cannot come
        // from a short buffer, even when the text is empty.
        uLongf outSize = static_cast<uLongf>(out.size());
        EXPECT_NE(uncompress(reinterpret_cast<Bytef*>(out.data()), &outSize, deflated.data(),
                             static_cast<uLong>(deflated.size())),
                  Z_OK);
    }
}

}  // namespace
}  // namespace Corvel
