#include "backend/transport/Transport.h"

#include "tests/peers/WebSocketPeer.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace Corvel::Brivo {
namespace {

// Opens the shared machinery to the test; the connection operations are not used.
class ProbeTransport : public Transport {
public:
    void Connect() override {}
    void Disconnect() override {}
    bool Started() const override { return false; }
    bool Connected() const override { return false; }

    using Transport::DecodeMessage;
    using Transport::WithEncodedMessage;
    const std::vector<std::uint8_t>& Buffer() const { return _messageSerializationBuffer; }
    int SerializationSlots() const { return _messageSerializationSemaphore.Available(); }
    int ProcessingSlots() const { return _messageProcessingSemaphore.Available(); }
};

BrivoObjectPtr MessageWithText(std::size_t length) {
    return BrivoObject::Create({{"t", "x"}, {"s", std::string(length, 'a')}});
}

TEST(TransportTest, EncodingGrowsTheSharedBufferOnlyForALargerMessage) {
    ProbeTransport transport;
    EXPECT_EQ(transport.Buffer().size(), Transport::SERIALIZATION_BUFFER_BYTES);
    const std::uint8_t* original = transport.Buffer().data();

    std::size_t written = transport.WithEncodedMessage(*MessageWithText(100), [](auto bytes) { return bytes.size(); });
    EXPECT_LT(written, Transport::SERIALIZATION_BUFFER_BYTES);
    EXPECT_EQ(transport.Buffer().data(), original);

    transport.WithEncodedMessage(*MessageWithText(20000), [](auto bytes) { return bytes.size(); });
    const std::size_t grown = transport.Buffer().size();
    const std::uint8_t* larger = transport.Buffer().data();
    EXPECT_GT(grown, Transport::SERIALIZATION_BUFFER_BYTES);

    // The next message, small or as large, is written into the larger buffer.
    for (std::size_t length : {100u, 20000u}) {
        transport.WithEncodedMessage(*MessageWithText(length), [&](auto bytes) {
            EXPECT_EQ(bytes.data(), larger);
            return 0;
        });
    }
    EXPECT_EQ(transport.Buffer().size(), grown);
}

TEST(TransportTest, EncodedBytesAreTheMessagePackMapAndTheSlotIsReleasedAfterAFailure) {
    ProbeTransport transport;
    auto message = BrivoObject::Create({{"id", 7}, {"t", "attr.set"}});
    auto bytes = transport.WithEncodedMessage(*message, [](auto span) {
        return std::vector<std::uint8_t>(span.begin(), span.end());
    });
    EXPECT_EQ(bytes, Peers::EncodeMap({{"t", "attr.set"}, {"id", 7}}));
    EXPECT_EQ(transport.SerializationSlots(), 1);

    EXPECT_THROW(transport.WithEncodedMessage(*message, [](auto) -> int { throw std::runtime_error("copy failed"); }),
                 std::runtime_error);
    EXPECT_EQ(transport.SerializationSlots(), 1);
}

struct DecodeCase {
    const char* name;
    Peers::Bytes payload;
    bool compressed;
    bool expectRecord;
};

TEST(TransportTest, DecodingKeepsOnlyMapsAndReleasesTheSlotInEveryCase) {
    const auto map = Peers::EncodeMap({{"t", "user.login"}, {"id", 1}});
    const DecodeCase cases[] = {
        {"plain map", map, false, true},
        {"deflated map", Peers::RawDeflate(map), true, true},
        {"array", Peers::EncodeMsgPack(Peers::MsgArray{1, 2}), false, false},
        {"string", Peers::EncodeMsgPack("text"), false, false},
        {"nil", Peers::EncodeMsgPack(nullptr), false, false},
    };
    ProbeTransport transport;
    for (const auto& c : cases) {
        BrivoObjectPtr message = transport.DecodeMessage(c.payload, c.compressed);
        EXPECT_EQ(message != nullptr, c.expectRecord) << c.name;
        if (message) {
            EXPECT_EQ(message->SafeGetString("t"), "user.login") << c.name;
        }
        EXPECT_EQ(transport.ProcessingSlots(), 1) << c.name;
    }

    const Peers::Bytes truncatedMap(map.begin(), map.begin() + 4);
    EXPECT_ANY_THROW(transport.DecodeMessage(truncatedMap, false));
    EXPECT_ANY_THROW(transport.DecodeMessage(map, true));  // not deflate data
    EXPECT_EQ(transport.ProcessingSlots(), 1);
}

}  // namespace
}  // namespace Corvel::Brivo
