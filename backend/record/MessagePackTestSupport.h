#pragma once
// Test helpers shared by the MessagePack tests: a canonical text of a value, built the same way from
// our records and from msgpack-cxx objects, so that the two libraries can be compared.

#include "backend/record/BrivoObject.h"

#include <msgpack.hpp>

#include <cstdio>
#include <string>
#include <vector>

namespace Corvel::TestSupport {

inline std::string FloatText(const char* tag, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s%.17g", tag, v);
    return buf;
}

inline std::string Describe(const BrivoValue& v) {
    std::string out;
    switch (v.Kind()) {
        case BrivoValueKind::Null:
            return "nil";
        case BrivoValueKind::Bool:
            return *v.Get<bool>() ? "true" : "false";
        case BrivoValueKind::Int32:
            return std::to_string(*v.Get<std::int32_t>());
        case BrivoValueKind::Int64:
            return std::to_string(*v.Get<std::int64_t>());
        case BrivoValueKind::UInt16:
            return std::to_string(*v.Get<std::uint16_t>());
        case BrivoValueKind::UInt32:
            return std::to_string(*v.Get<std::uint32_t>());
        case BrivoValueKind::UInt64:
            return std::to_string(*v.Get<std::uint64_t>());
        case BrivoValueKind::Float:
            return FloatText("f32:", *v.Get<float>());
        case BrivoValueKind::Double:
            return FloatText("f64:", *v.Get<double>());
        case BrivoValueKind::String:
            return "\"" + *v.AsString() + "\"";
        case BrivoValueKind::Bytes: {
            out = "bin:";
            for (std::uint8_t b : **v.Get<BrivoBytesPtr>()) out += std::to_string(b) + ".";
            return out;
        }
        case BrivoValueKind::Record:
        case BrivoValueKind::Map: {
            const BrivoMap& m = v.Kind() == BrivoValueKind::Record ? static_cast<const BrivoMap&>(*v.AsRecord())
                                                                   : *(*v.Get<BrivoMapPtr>());
            out = "{";
            for (const auto& [k, e] : m) out += "\"" + k + "\":" + Describe(e) + ",";
            return out + "}";
        }
        default:
            out = "[";
            v.ForEachElement([&](const BrivoValue& e) { out += Describe(e) + ","; });
            return out + "]";
    }
}

inline std::string Describe(const msgpack::object& o) {
    std::string out;
    switch (o.type) {
        case msgpack::type::NIL:
            return "nil";
        case msgpack::type::BOOLEAN:
            return o.via.boolean ? "true" : "false";
        case msgpack::type::POSITIVE_INTEGER:
            return std::to_string(o.via.u64);
        case msgpack::type::NEGATIVE_INTEGER:
            return std::to_string(o.via.i64);
        case msgpack::type::FLOAT32:
            return FloatText("f32:", o.via.f64);
        case msgpack::type::FLOAT64:
            return FloatText("f64:", o.via.f64);
        case msgpack::type::STR:
            return "\"" + std::string(o.via.str.ptr, o.via.str.size) + "\"";
        case msgpack::type::BIN:
            out = "bin:";
            for (std::uint32_t i = 0; i < o.via.bin.size; ++i)
                out += std::to_string(static_cast<unsigned char>(o.via.bin.ptr[i])) + ".";
            return out;
        case msgpack::type::MAP:
            out = "{";
            for (std::uint32_t i = 0; i < o.via.map.size; ++i)
                out += "\"" + o.via.map.ptr[i].key.as<std::string>() + "\":" + Describe(o.via.map.ptr[i].val) + ",";
            return out + "}";
        case msgpack::type::ARRAY:
            out = "[";
            for (std::uint32_t i = 0; i < o.via.array.size; ++i) out += Describe(o.via.array.ptr[i]) + ",";
            return out + "]";
        default:
            return "?";
    }
}

inline std::vector<std::uint8_t> Bytes(std::initializer_list<int> list) {
    std::vector<std::uint8_t> out;
    for (int b : list) out.push_back(static_cast<std::uint8_t>(b));
    return out;
}

}  // namespace Corvel::TestSupport
