#include "backend/session/BrivoCommunicatorRequest.h"

#include "backend/record/DebugLogger.h"
#include "backend/session/BrivoCommunicator.h"
#include "backend/transport/BrivoClient.h"

#include <algorithm>
#include <exception>

namespace Corvel::Brivo {

namespace {

constexpr const char* kTag = "[BrivoCommunicatorRequest] ";

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

std::string MaskedJson(const BrivoObjectPtr& data) {
    if (!data) return {};
    return DebugLogger::MessageText(data, DebugLogger::JsonForm::Own);
}

}  // namespace

const BrivoObjectPtr BrivoCommunicatorRequest::EMPTY_DATA = BrivoObject::Create();

BrivoCommunicatorRequest::BrivoCommunicatorRequest(const std::shared_ptr<BrivoCommunicator>& communicator,
                                                   std::string message_type)
    : _messageType(std::move(message_type)), _communicator(communicator) {}

std::shared_ptr<BrivoCommunicatorRequest> BrivoCommunicatorRequest::Create(
    const std::shared_ptr<BrivoCommunicator>& communicator, std::string message_type) {
    std::shared_ptr<BrivoCommunicatorRequest> request(
        new BrivoCommunicatorRequest(communicator, std::move(message_type)));
    if (communicator) communicator->Requests().push_back(request);
    return request;
}

void BrivoCommunicatorRequest::Dispose() {
    if (auto communicator = _communicator.lock()) {
        auto& list = communicator->Requests();
        auto it = std::find_if(list.begin(), list.end(), [this](const auto& r) { return r.get() == this; });
        // Keep this object alive until the method ends, even if the list held the last reference.
        std::shared_ptr<BrivoCommunicatorRequest> keep;
        if (it != list.end()) {
            keep = *it;
            list.erase(it);
        }
        communicator->LoginSucceeded.Remove(this, MethodId<&BrivoCommunicatorRequest::OnReady>());
        communicator->ConnectionSucceeded.Remove(this, MethodId<&BrivoCommunicatorRequest::OnReady>());
        communicator->ConnectionFailed.Remove(this, MethodId<&BrivoCommunicatorRequest::OnConnectionFailed>());
        communicator->MessageReceived.Remove(this, MethodId<&BrivoCommunicatorRequest::OnMessageReceived>());
        _communicator.reset();
        _callback = nullptr;
        _waitingForResponse = false;
        _disposed = true;
        return;
    }
    _communicator.reset();
    _callback = nullptr;
    _waitingForResponse = false;
    _disposed = true;
}

void BrivoCommunicatorRequest::Request(ResponseHandler callback) {
    if (_sent) return;
    _sent = true;
    _callback = std::move(callback);
    StartSend();
}

void BrivoCommunicatorRequest::RequestAuth(BrivoObjectPtr data, ResponseHandler callback) {
    _authorization = true;
    _data = std::move(data);
    Request(std::move(callback));
}

void BrivoCommunicatorRequest::StartSend() {
    auto communicator = _communicator.lock();
    if (!communicator) {
        InvokeCallback(NOT_READY, EMPTY_DATA);
        return;
    }
    if (communicator->LoggedIn() && communicator->RoomJoined() == false && _messageType == ROOM_LEAVE) {
        InvokeCallback(NOT_READY, EMPTY_DATA);
        return;
    }
    if (_messageType.empty()) {
        if (_data) _messageType = _data->SafeGetString("t", "");
        if (_messageType.empty()) {
            InvokeCallback(INVALID_DATA, EMPTY_DATA);
            return;
        }
    }
    if (communicator->LoggedIn() || (_authorization && communicator->Connected())) {
        OnReady();
        return;
    }
    OnConnectionFailed(true);
}

void BrivoCommunicatorRequest::OnReady() {
    auto communicator = _communicator.lock();
    if (!communicator || _disposed) return;
    if (communicator->RoomJoined() != true && StartsWith(_messageType, ROOM_PREFIX) && _messageType != ROOM_JOIN &&
        _messageType != ROOM_LEAVE) {
        _waitingForRoomJoined = true;
    }
    communicator->ConnectionFailed.Remove(this, MethodId<&BrivoCommunicatorRequest::OnConnectionFailed>());
    communicator->ConnectionFailed.Add(
        Event<bool>::Bind<&BrivoCommunicatorRequest::OnConnectionFailed>(weak_from_this()));
    if ((_callback || _waitingForRoomJoined) && _messageType != ROOM_LEAVE) ListenForAnswer(*communicator);
    if (!_waitingForRoomJoined) SendNow();
}

void BrivoCommunicatorRequest::ListenForAnswer(BrivoCommunicator& communicator) {
    _waitingForResponse = true;
    communicator.MessageReceived.Remove(this, MethodId<&BrivoCommunicatorRequest::OnMessageReceived>());
    communicator.MessageReceived.Add(
        BrivoCommunicator::MessageReceivedEvent::Bind<&BrivoCommunicatorRequest::OnMessageReceived>(weak_from_this()));
}

void BrivoCommunicatorRequest::StopListening(BrivoCommunicator& communicator) {
    _waitingForResponse = false;
    communicator.MessageReceived.Remove(this, MethodId<&BrivoCommunicatorRequest::OnMessageReceived>());
}

void BrivoCommunicatorRequest::OnConnectionFailed(bool will_restore) {
    if (_disposed) return;
    if (!will_restore) {
        Dispose();
        return;
    }
    auto communicator = _communicator.lock();
    if (!communicator) return;
    StopListening(*communicator);
    communicator->ConnectionSucceeded.Remove(this, MethodId<&BrivoCommunicatorRequest::OnReady>());
    communicator->LoginSucceeded.Remove(this, MethodId<&BrivoCommunicatorRequest::OnReady>());
    if (_authorization) {
        DebugLogger::Log(std::string(kTag) + "Waiting for connection - " + _messageType);
        communicator->ConnectionSucceeded.Add(Event<>::Bind<&BrivoCommunicatorRequest::OnReady>(weak_from_this()));
    } else if (!communicator->AllowRequestsToWaitForLogin) {
        InvokeCallback(NOT_READY, EMPTY_DATA);
    } else {
        // The data may hold credentials of a provider; the log shows them masked.
        DebugLogger::Log(std::string(kTag) + "Waiting for login - " + _messageType + " - " + MaskedJson(_data));
        communicator->LoginSucceeded.Add(Event<>::Bind<&BrivoCommunicatorRequest::OnReady>(weak_from_this()));
    }
}

bool BrivoCommunicatorRequest::IsMergeable(const BrivoCommunicator& communicator) const {
    for (const auto& entry : communicator.MergeableRequestTypes) {
        if (!entry.MessageType || *entry.MessageType != _messageType) continue;
        if (!entry.Data || !_data) return true;
        bool all = true;
        for (const auto& [key, value] : *entry.Data) {
            const BrivoValue* mine = _data->Find(key);
            if (!BrivoValue::ContentEquals(value, mine ? *mine : BrivoValue())) {
                all = false;
                break;
            }
        }
        if (all) return true;
    }
    return false;
}

void BrivoCommunicatorRequest::SendNow() {
    auto communicator = _communicator.lock();
    if (!communicator || _disposed) return;
    _requestId = 0;

    if (IsMergeable(*communicator)) {
        // Copy: disposing below changes the list.
        const auto list = communicator->Requests();
        for (const auto& other : list) {
            if (other.get() == this) break;
            if (other->_authorization == _authorization && other->_messageType == _messageType &&
                BrivoObject::ContentEquals(other->_data, _data)) {
                _requestId = other->_requestId;
                break;
            }
        }
        if (_requestId != 0) {
            DebugLogger::Log(std::string(kTag) + "DoSendRequest - Same request found: " + _messageType +
                             ", id = " + std::to_string(_requestId) +
                             ", mWaitingForResponse = " + (_waitingForResponse ? "True" : "False"));
            if (!_waitingForResponse) Dispose();
            return;
        }
    }

    if (communicator->LoggedIn() || _authorization) {
        auto client = communicator->Client();
        _requestId = client ? client->SendRequest(_messageType, _data) : 0;
        if (_requestId == 0) {
            InvokeCallback(NOT_READY, EMPTY_DATA);
            return;
        }
    } else {
        InvokeCallback(NOT_READY, EMPTY_DATA);
        return;
    }
    if (!_waitingForResponse) DisposeLater();
}

void BrivoCommunicatorRequest::DisposeLater() {
    auto communicator = _communicator.lock();
    if (!communicator) return;
    communicator->MainThread().Post([self = shared_from_this()] { self->Dispose(); });
}

bool BrivoCommunicatorRequest::IsAnswer(const std::string& message_type, int request_id) const {
    return message_type == _messageType && (request_id == 0 || request_id == _requestId);
}

void BrivoCommunicatorRequest::OnMessageReceived(const std::string& message_type, const std::string& error_code,
                                                 const BrivoObjectPtr& data, int request_id) {
    HandleAnswer(message_type, error_code, data, request_id, true);
}

void BrivoCommunicatorRequest::DeliverFinalAnswer(const std::string& message_type, const std::string& error_code,
                                                  const BrivoObjectPtr& data, int request_id) {
    HandleAnswer(message_type, error_code, data, request_id, false);
}

void BrivoCommunicatorRequest::HandleAnswer(const std::string& message_type, const std::string& error_code,
                                            const BrivoObjectPtr& data, int request_id, bool allowRetry) {
    if (_disposed) return;
    auto communicator = _communicator.lock();
    if (!communicator) return;
    if (_waitingForRoomJoined) {
        if (communicator->LoggedIn() && communicator->RoomJoined() == true) {
            DebugLogger::Log(std::string(kTag) + "OnMessageReceived - Room joined. Send " + _messageType +
                             ", id = " + std::to_string(_requestId));
            _waitingForRoomJoined = false;
            SendNow();
        }
        return;
    }
    if (!_waitingForResponse || !IsAnswer(message_type, request_id)) return;

    if (allowRetry && error_code == SERVICE_OFFLINE && _retriesLeft > 0) {
        --_retriesLeft;
        std::weak_ptr<BrivoCommunicatorRequest> weak = weak_from_this();
        communicator->MainThread().PostAfter(SERVICE_OFFLINE_RETRY_DELAY, [weak] {
            auto self = weak.lock();
            if (!self || self->_disposed || !self->_communicator.lock()) return;
            self->StartSend();
        });
        return;
    }
    InvokeCallback(error_code, data);
}

void BrivoCommunicatorRequest::InvokeCallback(const std::string& error_code, const BrivoObjectPtr& data) {
    // Keep this object alive while its callback runs: disposing may drop the list's reference.
    auto keep = shared_from_this();
    ResponseHandler callback = std::move(_callback);
    _callback = nullptr;
    Dispose();
    if (!callback) return;
    try {
        callback(error_code, data);
    } catch (const std::exception& e) {
        DebugLogger::LogError(std::string(kTag) + _messageType + " Callback invokation error: " + e.what());
    } catch (...) {
        DebugLogger::LogError(std::string(kTag) + _messageType + " Callback invokation error: unknown exception");
    }
}

}  // namespace Corvel::Brivo
