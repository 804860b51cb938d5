#pragma once
// Test support for the saved values and the player data: a test world, the game API started
// over a communicator that never connects with its requests recorded (the "attr.getAll" reply is
// scripted), and product analytics recorded.
//
//   class MyTest : public Corvel::Testing::SavedValuesFixture {};
//   StartApi();                                   // BrivoApi initialised
//   Arrive({{"wheelSpinsCount", 5}});             // the "attr.getAll" reply
//   EXPECT_EQ(SentSets(), (std::vector<std::string>{"wheelSpinsCount=7"}));

#include "backend/api/BrivoApi.h"
#include "backend/api/testing/ApiTestSupport.h"
#include "backend/session/BrivoCommunicator.h"
#include "platform/engine/World.h"
#include "platform/sdk/RecordingProductAnalytics.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Corvel::Testing {

class SavedValuesFixture : public ::testing::Test {
protected:
    SavedValuesFixture() {
        EngineLog::SetEcho(false);
        Sdk::ProductAnalytics::SetShared(analytics);
    }
    ~SavedValuesFixture() override {
        Brivo::BrivoApi::Dispose();
        Brivo::BrivoCommunicator::DestroyInstance();
        Sdk::ProductAnalytics::SetShared(nullptr);
    }

    // The game API initialised; the attributes have not arrived.
    void StartApi() { Brivo::BrivoApi::Initialize(); }
    // Sends "attr.getAll" and answers it with the entries.
    void Arrive(std::vector<std::pair<std::string, BrivoValue>> entries = {}) {
        ASSERT_TRUE(Brivo::BrivoApi::UserAttr());
        ASSERT_TRUE(Brivo::BrivoApi::UserAttr()->GetAll(nullptr));
        auto list = std::make_shared<BrivoList>();
        for (auto& [key, val] : entries) list->push_back(BrivoObject::Create({{"key", key}, {"val", val}}));
        sender.Last().Answer("ok", BrivoObject::Create({{"data", list}}));
        ASSERT_TRUE(Brivo::BrivoApi::UserAttr()->Initialized());
    }
    Brivo::UserAttributes& Attributes() { return *Brivo::BrivoApi::UserAttr()->UserAttributes(); }

    // Every "attr.set" sent so far (of `key` only, when given) as "key=val" (val in decimal,
    // true/false, the text in quotes).
    std::vector<std::string> SentSets(const std::string& key = {}) const {
        std::vector<std::string> out;
        for (const auto& request : sender.sent)
            if (request.type == "attr.set" && request.data &&
                (key.empty() || request.data->SafeGetString("key") == key))
                out.push_back(request.data->SafeGetString("key") + "=" + Format(request.data->Find("val")));
        return out;
    }
    // The "name" of every "action.run" "user.setName" sent so far.
    std::vector<std::string> SentNames() const {
        std::vector<std::string> out;
        for (const auto& request : sender.sent)
            if (request.type == "action.run" && request.data &&
                request.data->SafeGetString("actionID") == "user.setName")
                out.push_back(request.data->SafeGetString("name"));
        return out;
    }

    World world;
    Brivo::Testing::RecordingSender sender;
    std::shared_ptr<Sdk::Recorder> recorder = std::make_shared<Sdk::Recorder>();
    std::shared_ptr<Sdk::RecordingProductAnalytics> analytics =
        std::make_shared<Sdk::RecordingProductAnalytics>(recorder);

private:
    static std::string Format(const BrivoValue* value) {
        if (!value) return "(none)";
        if (auto* i = value->Get<std::int32_t>()) return std::to_string(*i);
        if (auto* l = value->Get<std::int64_t>()) return std::to_string(*l);
        if (auto* b = value->Get<bool>()) return *b ? "true" : "false";
        if (auto* t = value->Get<std::string>()) return "\"" + *t + "\"";
        if (value->IsNull()) return "null";
        return "(" + std::string(BrivoValueKindName(value->Kind())) + ")";
    }
};

}  // namespace Corvel::Testing
