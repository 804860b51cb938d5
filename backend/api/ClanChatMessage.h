/*
 * Holds one clan chat line together with its writer's id; constructing it from a data object fills
 * it through the base's ReadFrom.
 */
#pragma once
// ClanChatMessage: one line of the clan chat, with its writer.

#include "backend/api/BrivoApiRecord.h"

namespace Corvel::Brivo {

struct ClanChatMessage : BrivoApiRecord<ClanChatMessage> {
    std::int32_t userID = 0;
    // Optional, so an absent text stays distinct from an empty one.
    std::optional<std::string> info;
    std::optional<std::string> line;
    std::int32_t ts = 0;
    bool isSystem = false;

    ClanChatMessage() = default;
    ClanChatMessage(const BrivoObjectPtr& data) { ReadFrom(data); }
    // Pairs each field name with its member.
    static constexpr auto Fields() { return std::tuple{RecordField("userID", &ClanChatMessage::userID), RecordField("info", &ClanChatMessage::info), RecordField("line", &ClanChatMessage::line), RecordField("ts", &ClanChatMessage::ts), RecordField("isSystem", &ClanChatMessage::isSystem)}; }
};

}  // namespace Corvel::Brivo
