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

}  // namespace Corvel::Brivo::Testing
