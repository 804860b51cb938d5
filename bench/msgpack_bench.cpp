// Encoding and decoding typical envelopes with our MessagePack codec and, side by side, with
// msgpack-cxx: a login reply and an attribute list of 20 entries.

#include "backend/record/MessagePackDeserializer.h"
#include "backend/record/MessagePackSerializerNonAlloc.h"

#include <benchmark/benchmark.h>
#include <msgpack.hpp>

namespace {

using namespace Corvel;

BrivoObjectPtr LoginReply() {
    auto data = BrivoObject::Create({
        {"connectionID", "c-7f3a9e21"},
        {"uid", "device-5d1c0b8e-2f44-4c1a-9d0e-7a6b3c2d1e0f"},
        {"userId", std::int64_t{90071992547}},
        {"serverTime", std::int64_t{1741338303000}},
        {"isNew", false},
        {"region", "eu"},
        {"level", 57},
        {"coins", 12500},
        {"ratio", 0.75f},
    });
    return BrivoObject::Create({{"t", "user.login"}, {"id", 1}, {"errorCode", "ok"}, {"data", data}});
}

BrivoObjectPtr AttributeList() {
    auto attrs = std::make_shared<BrivoList>();
    for (int i = 0; i < 20; ++i) {
        attrs->push_back(BrivoObject::Create({
            {"key", "attribute_" + std::to_string(i)},
            {"value", i % 3 == 0 ? BrivoValue("text value " + std::to_string(i)) : BrivoValue(i * 977)},
            {"updated", std::int64_t{1741338303000} + i},
        }));
    }
    return BrivoObject::Create(
        {{"t", "attr.getAll"}, {"id", 42}, {"errorCode", "ok"}, {"data", BrivoObject::Create({{"attrs", attrs}})}});
}

BrivoObjectPtr Envelope(int which) { return which == 0 ? LoginReply() : AttributeList(); }

void Pack(msgpack::packer<msgpack::sbuffer>& pk, const BrivoValue& v) {
    switch (v.Kind()) {
        case BrivoValueKind::Null:
            pk.pack_nil();
            break;
        case BrivoValueKind::Bool:
            *v.Get<bool>() ? pk.pack_true() : pk.pack_false();
            break;
        case BrivoValueKind::Int32:
            pk.pack(*v.Get<std::int32_t>());
            break;
        case BrivoValueKind::Int64:
            pk.pack(*v.Get<std::int64_t>());
            break;
        case BrivoValueKind::Float:
            pk.pack_float(*v.Get<float>());
            break;
        case BrivoValueKind::Double:
            pk.pack_double(*v.Get<double>());
            break;
        case BrivoValueKind::String:
            pk.pack(*v.AsString());
            break;
        case BrivoValueKind::Record: {
            const BrivoObject& r = *v.AsRecord();
            pk.pack_map(static_cast<std::uint32_t>(r.Count()));
            for (const auto& [key, value] : r) {
                pk.pack(key);
                Pack(pk, value);
            }
            break;
        }
        case BrivoValueKind::List: {
            const BrivoList& l = *v.AsList();
            pk.pack_array(static_cast<std::uint32_t>(l.size()));
            for (const BrivoValue& e : l) Pack(pk, e);
            break;
        }
        default:
            pk.pack_nil();
    }
}

void BM_OurEncode(benchmark::State& state) {
    auto message = Envelope(static_cast<int>(state.range(0)));
    MessagePack::MessagePackSerializerNonAlloc writer;
    std::vector<std::uint8_t> buffer;
    for (auto _ : state) benchmark::DoNotOptimize(writer.Serialize(buffer, *message).size());
}

void BM_MsgpackCxxEncode(benchmark::State& state) {
    BrivoValue message = Envelope(static_cast<int>(state.range(0)));
    msgpack::sbuffer sbuf;
    for (auto _ : state) {
        sbuf.clear();
        msgpack::packer<msgpack::sbuffer> pk(sbuf);
        Pack(pk, message);
        benchmark::DoNotOptimize(sbuf.size());
    }
}

std::vector<std::uint8_t> Encoded(int which) {
    MessagePack::MessagePackSerializerNonAlloc writer;
    std::vector<std::uint8_t> buffer;
    auto out = writer.Serialize(buffer, *Envelope(which));
    return {out.begin(), out.end()};
}

void BM_OurDecode(benchmark::State& state) {
    auto bytes = Encoded(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(MessagePack::MessagePackDeserializer::Parse(bytes));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void BM_MsgpackCxxDecode(benchmark::State& state) {
    auto bytes = Encoded(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        msgpack::object_handle handle = msgpack::unpack(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        benchmark::DoNotOptimize(handle.get().type);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

// Arg 0: login reply; arg 1: attribute list of 20 entries.
BENCHMARK(BM_OurEncode)->Arg(0)->Arg(1);
BENCHMARK(BM_MsgpackCxxEncode)->Arg(0)->Arg(1);
BENCHMARK(BM_OurDecode)->Arg(0)->Arg(1);
BENCHMARK(BM_MsgpackCxxDecode)->Arg(0)->Arg(1);

}  // namespace
