#pragma once
// The messages the codec benchmarks share, and their forms for the anchors (msgpack-cxx packing,
// nlohmann-json values), so that every pair of benchmarks works on the same values.
//
// Cases (the benchmark argument):
//   0  a small envelope: a login reply of nine fields
//   1  about 64 KB: a table reply of 1000 small maps
//   2  about 1 MB, binary-heavy: a reply carrying one 1 MiB byte array

#include "backend/record/BrivoObject.h"

#include <msgpack.hpp>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace Corvel::Bench {

inline constexpr int SMALL = 0;
inline constexpr int MAPS = 1;
inline constexpr int BINARY = 2;
inline constexpr std::size_t MAP_COUNT = 1000;
inline constexpr std::size_t BINARY_BYTES = 1024 * 1024;

inline const char* CaseName(int which) {
    static const char* names[] = {"small envelope", "1000 small maps", "1 MB binary"};
    return names[which];
}

inline BrivoObjectPtr Envelope(const char* type, BrivoObjectPtr data) {
    return BrivoObject::Create({{"t", type}, {"id", 42}, {"errorCode", "ok"}, {"data", std::move(data)}});
}

inline BrivoObjectPtr Message(int which) {
    if (which == SMALL) {
        return Envelope("user.login", BrivoObject::Create({
                                          {"connectionID", "c-7f3a9e21"},
                                          {"uid", "device-5d1c0b8e-2f44-4c1a-9d0e-7a6b3c2d1e0f"},
                                          {"userId", std::int64_t{90071992547}},
                                          {"serverTime", std::int64_t{1741338303000}},
                                          {"isNew", false},
                                          {"region", "eu"},
                                          {"level", 57},
                                          {"coins", 12500},
                                          {"ratio", 0.75f},
                                      }));
    }
    if (which == MAPS) {
        auto rows = std::make_shared<BrivoList>();
        rows->reserve(MAP_COUNT);
        for (std::size_t i = 0; i < MAP_COUNT; ++i) {
            const int n = static_cast<int>(i);
            rows->push_back(BrivoObject::Create({
                {"id", n},
                {"key", "attribute_" + std::to_string(n)},
                {"value", n % 3 == 0 ? BrivoValue("text value " + std::to_string(n)) : BrivoValue(n * 977)},
                {"updated", std::int64_t{1741338303000} + n},
                {"on", n % 2 == 0},
            }));
        }
        return Envelope("attr.getAll", BrivoObject::Create({{"attrs", rows}}));
    }
    auto bytes = std::make_shared<BrivoBytes>(BINARY_BYTES);
    std::uint32_t state = 7;
    for (auto& b : *bytes) b = static_cast<std::uint8_t>((state = state * 1103515245u + 12345u) >> 24);
    return Envelope("file.get", BrivoObject::Create({{"name", "level_12.jpg"}, {"bytes", bytes}}));
}

// msgpack-cxx packing of a value as our writer writes it (byte arrays as arrays of integers,
// integers in their smallest form). `binAsBin` writes byte arrays as bin instead, the form a
// server sends them in.
inline void Pack(msgpack::packer<msgpack::sbuffer>& pk, const BrivoValue& v, bool binAsBin = false) {
    switch (v.Kind()) {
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
        case BrivoValueKind::Bytes: {
            const BrivoBytes& bytes = **v.Get<BrivoBytesPtr>();
            if (binAsBin) {
                pk.pack_bin(static_cast<std::uint32_t>(bytes.size()));
                pk.pack_bin_body(reinterpret_cast<const char*>(bytes.data()), static_cast<std::uint32_t>(bytes.size()));
            } else {
                pk.pack_array(static_cast<std::uint32_t>(bytes.size()));
                for (std::uint8_t b : bytes) pk.pack(static_cast<int>(b));
            }
            break;
        }
        case BrivoValueKind::Record: {
            const BrivoObject& r = *v.AsRecord();
            pk.pack_map(static_cast<std::uint32_t>(r.Count()));
            for (const auto& [key, value] : r) {
                pk.pack(key);
                Pack(pk, value, binAsBin);
            }
            break;
        }
        case BrivoValueKind::List: {
            const BrivoList& l = *v.AsList();
            pk.pack_array(static_cast<std::uint32_t>(l.size()));
            for (const BrivoValue& e : l) Pack(pk, e, binAsBin);
            break;
        }
        default:
            pk.pack_nil();
    }
}

// The bytes a server sends for the case: byte arrays as bin.
inline std::vector<std::uint8_t> Received(int which) {
    msgpack::sbuffer sbuf;
    msgpack::packer<msgpack::sbuffer> pk(sbuf);
    Pack(pk, BrivoValue(Message(which)), true);
    return {reinterpret_cast<const std::uint8_t*>(sbuf.data()),
            reinterpret_cast<const std::uint8_t*>(sbuf.data()) + sbuf.size()};
}

// The same value for nlohmann-json (byte arrays as arrays of numbers, as the JSON forms write them).
inline nlohmann::json ToNlohmann(const BrivoValue& v) {
    switch (v.Kind()) {
        case BrivoValueKind::Bool:
            return *v.Get<bool>();
        case BrivoValueKind::Int32:
            return *v.Get<std::int32_t>();
        case BrivoValueKind::Int64:
            return *v.Get<std::int64_t>();
        case BrivoValueKind::Float:
            return *v.Get<float>();
        case BrivoValueKind::String:
            return *v.AsString();
        case BrivoValueKind::Bytes: {
            nlohmann::json a = nlohmann::json::array();
            for (std::uint8_t b : **v.Get<BrivoBytesPtr>()) a.push_back(b);
            return a;
        }
        case BrivoValueKind::Record: {
            nlohmann::json o = nlohmann::json::object();
            for (const auto& [key, value] : *v.AsRecord()) o[key] = ToNlohmann(value);
            return o;
        }
        case BrivoValueKind::List: {
            nlohmann::json a = nlohmann::json::array();
            for (const BrivoValue& e : *v.AsList()) a.push_back(ToNlohmann(e));
            return a;
        }
        default:
            return nullptr;
    }
}

}  // namespace Corvel::Bench
