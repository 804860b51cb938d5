/*
 * Holds one chat line as plain values; constructing it from a data object fills it through the
 * base's ReadFrom.
 */
#pragma once
// ChatMessage: one line of a chat channel.

#include "backend/api/BrivoApiRecord.h"

namespace Corvel::Brivo {

struct ChatMessage : BrivoApiRecord<ChatMessage> {
    // Optional, so an absent text stays distinct from an empty one.
    std::optional<std::string> info;
    std::optional<std::string> line;
    std::int32_t ts = 0;
    bool isSystem = false;

    ChatMessage() = default;
    ChatMessage(const BrivoObjectPtr& data) { ReadFrom(data); }
    // Pairs each field name with its member.
    static constexpr auto Fields() { return std::tuple{RecordField("info", &ChatMessage::info), RecordField("line", &ChatMessage::line), RecordField("ts", &ChatMessage::ts), RecordField("isSystem", &ChatMessage::isSystem)}; }
};

}  // namespace Corvel::Brivo
