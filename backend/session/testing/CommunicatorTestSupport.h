#pragma once
// Test support for the communicator, its requests and the login: a scripted in-memory transport
// under the real BrivoClient, and a fixture that puts a communicator on the test world's main
// thread and manual clock.
//
// The fake transport calls the client back on the test's own (main) thread, at the moment the
// test says: Open(), Close(), Reply(). Everything the client hands it is kept in Sent().
//
//   CommunicatorFixture f;         // as a test fixture base
//   StoreCredentials("uid", "pw");
//   Start();                       // StartCommunicator(true); one transport is connecting
//   Transport().Open();            // the client opens, the communicator sends "user.login"
//   ReplyTo("user.login", "ok", {{"id", 1001}});

#include "backend/record/BrivoObject.h"
#include "backend/transport/Analytics.h"
#include "backend/session/BrivoAuthCommunicator.h"
#include "backend/session/BrivoCommunicator.h"
#include "backend/session/BrivoCommunicatorRequest.h"
#include "backend/transport/BrivoPrefs.h"
#include "backend/session/SharedPrefs.h"
#include "backend/transport/testing/RecordingTracker.h"
#include "backend/transport/BrivoClient.h"
#include "backend/transport/BrivoConfig.h"
#include "backend/transport/ClientTransport.h"
#include "platform/runtime/EngineLog.h"
#include "platform/engine/RandomSource.h"
#include "platform/engine/SecretKeyStore.h"
#include "platform/engine/World.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace Corvel::Brivo::Testing {

class FakeTransport : public Transport {
public:
    void Connect() override {
        ++connects;
        started_ = true;
    }
    void Disconnect() override {
        ++disconnects;
        started_ = false;
        connected_ = false;
    }
    bool Started() const override { return started_; }
    bool Connected() const override { return connected_; }

    // The link opened / closed, as the socket would report it.
    void Open() {
        connected_ = true;
        ConnectionOpenedHandler();
    }
    void Close() {
        connected_ = false;
        started_ = false;
        ConnectionClosedHandler();
    }
    void Deliver(BrivoObjectPtr message) { MessageReceivedHandler(std::move(message)); }

    std::vector<BrivoObjectPtr> sent;
    bool loggedIn = false;
    int connects = 0;
    int disconnects = 0;

private:
    bool started_ = false;
    bool connected_ = false;
};

class FakeSide final : public ClientTransport {
public:
    explicit FakeSide(std::shared_ptr<FakeTransport> transport) : transport_(std::move(transport)) {}
    Transport& Base() const override { return *transport_; }
    void Send(BrivoObjectPtr message) override { transport_->sent.push_back(std::move(message)); }
    void SendBatch(std::vector<BrivoObjectPtr> messages) override {
        for (auto& m : messages) transport_->sent.push_back(std::move(m));
    }
    void SetLoggedIn(bool loggedIn) override { transport_->loggedIn = loggedIn; }
    bool ConnectionEstablished() const override { return false; }

private:
    std::shared_ptr<FakeTransport> transport_;
};

inline BrivoObjectPtr Envelope(const std::string& type, int id, const std::string& code, BrivoObjectPtr data) {
    auto message = BrivoObject::Create({{"t", type}, {"id", id}, {"errorCode", code}});
    if (data) message->Set("data", data);
    return message;
}

class CommunicatorFixture : public ::testing::Test {
protected:
    CommunicatorFixture() {
        EngineLog::SetEcho(false);
        SecretKeyStore::SetCurrent(std::make_shared<MemorySecretKeyStore>());
        BrivoConfig::Init(BrivoObject::Create({{"client_key", "test-ckey"}, {"service_websocket", "ws://127.0.0.1:9/"}}),
                          Dispatcher::Main());
        Analytics::SetTracker(tracker, Dispatcher::Main());
        BrivoCommunicator::SetRandomSource(random);
        BrivoClient::Options options;
        options.webSocketFactory = [this]() -> std::shared_ptr<ClientTransport> {
            auto transport = std::make_shared<FakeTransport>();
            transports.push_back(transport);
            return std::make_shared<FakeSide>(transport);
        };
        BrivoCommunicator::SetClientOptions(options);
    }
    ~CommunicatorFixture() override {
        BrivoCommunicator::DestroyInstance();
        Analytics::SetTracker(nullptr, Dispatcher::Main());
        SharedPrefs::SetStore(nullptr);
        SecretKeyStore::SetCurrent(nullptr);
    }

    std::shared_ptr<BrivoCommunicator> Comm() { return BrivoCommunicator::Instance(); }
    FakeTransport& Transport() {
        EXPECT_FALSE(transports.empty());
        return *transports.back();
    }

    void StoreCredentials(const std::string& uid, const std::string& password) {
        SharedPrefs::SetString(BrivoPrefs::AUTH_UID(), uid);
        SharedPrefs::SetString(BrivoPrefs::AUTH_KEY(), password);
    }
    void Start() { Comm()->StartCommunicator(true, Dispatcher::Main()); }

    // The messages of a type the current transport was given, in order.
    std::vector<BrivoObjectPtr> SentOfType(const std::string& type) {
        std::vector<BrivoObjectPtr> out;
        if (transports.empty()) return out;
        for (auto& m : Transport().sent)
            if (m->SafeGetString("t") == type) out.push_back(m);
        return out;
    }
    std::size_t CountSent(const std::string& type) { return SentOfType(type).size(); }
    int LastId(const std::string& type) {
        auto list = SentOfType(type);
        return list.empty() ? -1 : list.back()->SafeGetValue<int>("id", -1);
    }
    BrivoObjectPtr LastData(const std::string& type) {
        auto list = SentOfType(type);
        return list.empty() ? nullptr : list.back()->SafeGetValue<BrivoObjectPtr>("data", nullptr);
    }
    // Answers the last sent message of the type (its id), or with `id` when given.
    void ReplyTo(const std::string& type, const std::string& code, BrivoObjectPtr data = nullptr,
                 std::optional<int> id = std::nullopt) {
        Transport().Deliver(Envelope(type, id ? *id : LastId(type), code, data ? data : BrivoObject::Create()));
    }
    // Stored credentials, the transport opened and the login answered "ok".
    void LoginAs(int userId, const std::string& name = "player") {
        if (SharedPrefs::GetString(BrivoPrefs::AUTH_KEY()).empty()) StoreCredentials("uid-1", "pw-1");
        if (transports.empty()) Start();
        Transport().Open();
        ReplyTo("user.login", "ok", BrivoObject::Create({{"id", userId}, {"name", name}, {"connectionID", "c-1"}}));
        ASSERT_TRUE(Comm()->LoggedIn());
    }
    // Moves the manual clock by exactly `ms` and runs what became due.
    void AdvanceMs(int ms) { world.RunFrame(Seconds(ms / 1000.0)); }
    void Pump() { world.RunFrame(Seconds(0)); }

    World world;
    std::shared_ptr<RecordingTracker> tracker = std::make_shared<RecordingTracker>();
    std::shared_ptr<ScriptedRandom> random = std::make_shared<ScriptedRandom>();
    std::vector<std::shared_ptr<FakeTransport>> transports;
};

// Records the answers a request callback gets.
struct Answers {
    std::vector<std::pair<std::string, BrivoObjectPtr>> got;
    BrivoCommunicatorRequest::ResponseHandler Handler() {
        return [this](const std::string& code, const BrivoObjectPtr& data) { got.emplace_back(code, data); };
    }
    std::vector<std::string> Codes() const {
        std::vector<std::string> out;
        for (auto& [code, data] : got) out.push_back(code);
        return out;
    }
};

}  // namespace Corvel::Brivo::Testing
