#pragma once
// What the game-API tests share: a recording stand-in for the request layer and a fixture that
// initialises BrivoApi over it.
//
//   RecordingSender sender;            // installed until destroyed
//   BrivoApi::Action()->GameFinish(0, nullptr);
//   sender.Last().Json();              // {"points":0,"actionID":"game.finish"}
//   sender.Last().Answer("ok", Json("{\"state\":1}"));

#include "backend/api/BrivoApi.h"
#include "backend/api/BrivoApiSender.h"
#include "backend/record/BrivoObject.h"
#include "backend/session/BrivoCommunicator.h"
#include "platform/runtime/EngineLog.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <type_traits>
#include <string>
#include <vector>

namespace Corvel::Brivo::Testing {

inline BrivoObjectPtr Json(const std::string& text) { return BrivoObject::FromJSONString(text); }

struct SentRequest {
    std::string type;
    BrivoObjectPtr data;
    BrivoApiSender::ResponseHandler handler;

    std::string Json() const { return data ? data->ToJSONString() : "none"; }
    // Calls the reply handler as the request layer does.
    void Answer(const std::string& code, const BrivoObjectPtr& reply) const { handler(code, reply); }
};

class RecordingSender {
public:
    RecordingSender() {
        BrivoApiSender::SetSendFunction(
            [this](const std::string& type, const BrivoObjectPtr& data, BrivoApiSender::ResponseHandler handler) {
                if (!accept) return false;
                sent.push_back({type, data, std::move(handler)});
                return true;
            });
    }
    ~RecordingSender() { BrivoApiSender::SetSendFunction(nullptr); }
    RecordingSender(const RecordingSender&) = delete;
    RecordingSender& operator=(const RecordingSender&) = delete;

    const SentRequest& Last() const { return sent.back(); }
    std::size_t Count(const std::string& type) const {
        std::size_t n = 0;
        for (const auto& s : sent) n += s.type == type ? 1 : 0;
        return n;
    }

    bool accept = true;  // false: no request can be made
    std::vector<SentRequest> sent;
};

// BrivoApi initialised over a communicator that never connects, requests recorded.
class ApiTest : public ::testing::Test {
protected:
    void SetUp() override {
        EngineLog::SetEcho(false);
        BrivoApi::Initialize();
    }
    void TearDown() override {
        BrivoApi::Dispose();
        BrivoCommunicator::DestroyInstance();
    }

    // Raises a server message on the communicator, as a push arrives.
    static void Push(const std::string& type, const BrivoObjectPtr& data) {
        BrivoCommunicator::Instance()->MessageReceived.Raise(type, "ok", data, 0);
    }

    RecordingSender sender;
};

inline std::string Text(const BrivoApiText& t) { return t ? *t : "<none>"; }
inline std::string Text(const BrivoValue& v) { return BrivoObject::ConvertToJSONString(v); }
inline std::string Text(const ChampPlayer& p) { return std::to_string(p.id) + ":" + std::to_string(p.pts); }
inline std::string Text(const LeaderboardRecord& r) {
    std::ostringstream out;
    out << r.id << ":" << r.place << ":" << r.score << ":" << Text(r.info) << ":" << Text(r.customInfo);
    return out.str();
}
inline std::string Text(const UserAttribute& a) { return Text(a.key) + "=" + Text(a.val); }
inline std::string Text(const std::string& s) { return s; }
inline std::string Text(bool v) { return v ? "true" : "false"; }
inline std::string Text(const BrivoObjectPtr& r) { return r ? r->ToJSONString() : "none"; }
// Any other record: its record form as JSON text.
template <class T>
    requires std::is_base_of_v<BrivoApiRecord<T>, T>
inline std::string Text(const T& record) {
    return record.ConvertToBrivoObject()->ToJSONString();
}
inline std::string Text(std::int32_t v) { return std::to_string(v); }
inline std::string Text(float v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

template <class T>
inline std::string Text(const std::vector<T>& list) {
    std::string out = "[";
    for (std::size_t i = 0; i < list.size(); ++i) out += (i ? "," : "") + Text(list[i]);
    return out + "]";
}

// A callback that writes its arguments as "a|b|c" into `out`.
template <class Callback>
Callback Writer(std::string& out) {
    return [&out](const auto&... args) {
        out.clear();
        bool first = true;
        ((out += (first ? "" : "|") + Text(args), first = false), ...);
    };
}

}  // namespace Corvel::Brivo::Testing
