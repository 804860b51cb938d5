// Frames from the game server after the WebSocket: the transport's reading of plain, deflated
// and batch frames down to the client's messages. An input is a run of frames (2-byte length,
// then the frame); a closing frame of our own marks the end, since the transport reads on its
// strand in arrival order. A deflated frame's inflated bytes count as input beside it, also those
// of a stream found cut short or corrupt only after it inflated them.

#include "backend/record/BrivoObject.h"
#include "backend/transport/BrivoConfig.h"
#include "backend/transport/BrivoMessageCompressor.h"
#include "backend/transport/WebSocketTransport.h"
#include "backend/transport/WebSocketWrapper.h"
#include "fuzz/FuzzGuard.h"
#include "platform/engine/DataFolder.h"
#include "platform/engine/MemoryPreferences.h"
#include "platform/net/Gzip.h"
#include "platform/runtime/Dispatcher.h"
#include "platform/runtime/EngineLog.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

using namespace Corvel;
using namespace Corvel::Brivo;

namespace {

// A socket that opens at once and whose received frames the target hands in.
class FrameWrapper final : public WebSocketWrapper {
public:
    void Connect(const std::string&) override {
        open_ = true;
        OnConnectionOpened();
    }
    void Disconnect() override { open_ = false; }
    void SendRequest(std::span<const std::uint8_t>) override {}
    void Ping(PingCallback callback) override { callback(open_.load()); }
    bool IsConnected() const override { return open_; }

private:
    std::atomic<bool> open_{false};
};

// {"t": "fuzz.end"}: the closing frame.
const std::vector<std::uint8_t> kEnd = {0x81, 0xA1, 't', 0xA8, 'f', 'u', 'z', 'z', '.', 'e', 'n', 'd'};

// What the transport's threads report; the target's thread sleeps on it rather than spinning,
// since the processor time of the whole process is what the guard counts.
struct Signal {
    std::mutex mutex;
    std::condition_variable changed;
    bool opened = false;
    bool ended = false;

    void Set(bool Signal::*flag) {
        {
            std::lock_guard lock(mutex);
            this->*flag = true;
        }
        changed.notify_all();
    }
    void Reset(bool Signal::*flag) {
        std::lock_guard lock(mutex);
        this->*flag = false;
    }
    bool Wait(bool Signal::*flag) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        std::unique_lock lock(mutex);
        while (!(this->*flag)) {
            if (changed.wait_until(lock, std::min(until, std::chrono::steady_clock::now() + std::chrono::milliseconds(5))) ==
                    std::cv_status::timeout &&
                std::chrono::steady_clock::now() > until)
                return false;
            lock.unlock();
            Dispatcher::Main().Pump();  // a hand-over to the main thread, should one come
            lock.lock();
        }
        return true;
    }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    EngineLog::SetEcho(false);
    Dispatcher::Main().BindToCurrentThread();
    Preferences::SetCurrent(std::make_shared<MemoryPreferences>());
    const auto folder = std::filesystem::temp_directory_path() / "corvel-fuzz-websocket";
    std::filesystem::create_directories(folder);
    DataFolder::SetCurrent(std::make_shared<DataFolder>(folder));
    auto urls = std::make_shared<BrivoList>();
    urls->push_back(std::string("ws://server.test/"));
    auto record = BrivoObject::Create();
    record->Set("server_urls", urls);
    BrivoConfig::Init(record, Dispatcher::Main());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::vector<std::uint8_t>> frames;
    std::size_t inflated = 0;
    for (std::span<const std::uint8_t> input(data, size); input.size() >= 2;) {
        const std::size_t length = std::min<std::size_t>(input[0] | input[1] << 8, input.size() - 2);
        const auto frame = input.subspan(2, length);
        input = input.subspan(2 + length);
        if (frame.size() >= 2 && frame[0] == 0xAA && frame[1] == 0xBB) {
            // What the inflater writes before it finds a stream cut short or corrupt counts too.
            RawInflater inflater;
            std::vector<std::uint8_t> buffer;
            std::size_t total = 0;
            inflater.Inflate(frame.subspan(2), buffer, total, BrivoConfig::MaxInflatedMessageBytes(),
                             BrivoMessageCompressor::DECOMPRESSION_STEP_BYTES);
            inflated += total;
        }
        frames.emplace_back(frame.begin(), frame.end());
    }
    auto wrapper = std::make_shared<FrameWrapper>();
    WebSocketTransport::Options options;
    options.wrapperFactory = [wrapper]() -> std::shared_ptr<WebSocketWrapper> { return wrapper; };
    auto transport = WebSocketTransport::Create(std::move(options));
    auto signal = std::make_shared<Signal>();
    transport->ConnectionOpenedHandler = [signal] { signal->Set(&Signal::opened); };
    transport->MessageReceivedHandler = [signal](BrivoObjectPtr message) {
        if (message && message->SafeGetString("t", "") == "fuzz.end") signal->Set(&Signal::ended);
    };
    transport->Connect();
    if (!signal->Wait(&Signal::opened)) __builtin_trap();
    Fuzz::Guarded("WebSocketTransport frames", std::span(data, size), [&](Fuzz::FuzzGuard& guard) {
        guard.AddInput(inflated);
        signal->Reset(&Signal::ended);
        for (const auto& frame : frames) wrapper->ProcessMessage(frame);
        wrapper->ProcessMessage(kEnd);
        if (!signal->Wait(&Signal::ended)) __builtin_trap();  // a frame stopped the reading
    });
    transport->Disconnect();
    return 0;
}
