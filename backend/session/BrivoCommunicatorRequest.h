#pragma once
// BrivoCommunicatorRequest: one request to the game server with at most one answer.
//
// Life of a request (everything on the communicator's main thread):
// - Made by BrivoCommunicator::CreateRequest (or BrivoApiBase::CreateRequest); it joins the
//   communicator's pending list at once and leaves it when disposed.
// - Request(callback) sends it once: game requests wait for the login, authorization requests
//   (RequestAuth) only for the connection, room requests (other than "room.join" and
//   "room.leave") for a joined room. A pending equal request of a mergeable type lends its id
//   instead of a second send, and both callbacks get the one answer.
// - The answer is the message of the same type with the request's id or id 0. "serviceOffline"
//   is retried SERVICE_OFFLINE_RETRIES times, SERVICE_OFFLINE_RETRY_DELAY apart; then any answer
//   reaches the callback.
// - The callback runs at most once, after the request has left the pending list; an exception it
//   throws is logged and goes no further. A disposed request never calls back. "room.leave" never
//   listens for its answer. Local failures give "notReady" or "invalidData" with EMPTY_DATA.
// - A lost connection never calls back: ConnectionFailed(false) drops the request silently;
//   ConnectionFailed(true) makes it wait again and send anew (new id) after the next connection
//   or login.
//
// Ownership: the pending list holds the request; its event subscriptions hold it only weakly and
// keep it alive while one of its handlers runs.

#include "backend/record/BrivoObject.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace Corvel::Brivo {

class BrivoCommunicator;

class BrivoCommunicatorRequest : public std::enable_shared_from_this<BrivoCommunicatorRequest> {
public:
    using ResponseHandler = std::function<void(const std::string& error_code, const BrivoObjectPtr& data)>;

    static constexpr int SERVICE_OFFLINE_RETRIES = 3;
    static constexpr std::chrono::milliseconds SERVICE_OFFLINE_RETRY_DELAY{1000};
    static constexpr const char* NOT_READY = "notReady";
    static constexpr const char* INVALID_DATA = "invalidData";
    static constexpr const char* SERVICE_OFFLINE = "serviceOffline";
    static constexpr const char* ROOM_PREFIX = "room.";
    static constexpr const char* ROOM_JOIN = "room.join";
    static constexpr const char* ROOM_LEAVE = "room.leave";

    // The one empty record passed with every locally produced error code.
    static const BrivoObjectPtr EMPTY_DATA;

    // Made bound to `communicator` and appended to its pending list.
    static std::shared_ptr<BrivoCommunicatorRequest> Create(const std::shared_ptr<BrivoCommunicator>& communicator,
                                                            std::string message_type);

    virtual ~BrivoCommunicatorRequest() = default;
    BrivoCommunicatorRequest(const BrivoCommunicatorRequest&) = delete;
    BrivoCommunicatorRequest& operator=(const BrivoCommunicatorRequest&) = delete;

    // Leaves the pending list, drops the subscriptions, the communicator and the callback.
    // Harmless when repeated.
    virtual void Dispose();
    // Sends the request once; later calls are ignored. A null callback is allowed.
    virtual void Request(ResponseHandler callback);
    // An authorization request: needs only the connection.
    void RequestAuth(BrivoObjectPtr data, ResponseHandler callback);

    const std::string& MessageType() const { return _messageType; }
    void SetMessageType(std::string message_type) { _messageType = std::move(message_type); }
    const BrivoObjectPtr& Data() const { return _data; }
    void SetData(BrivoObjectPtr data) { _data = std::move(data); }
    bool WaitingForRoomJoined() const { return _waitingForRoomJoined; }
    void SetWaitingForRoomJoined(bool value) { _waitingForRoomJoined = value; }

    // State, for the communicator and for tests.
    int RequestId() const { return _requestId; }
    bool IsAuthorization() const { return _authorization; }
    bool IsSent() const { return _sent; }
    bool IsWaitingForResponse() const { return _waitingForResponse; }
    bool IsDisposed() const { return _disposed; }
    std::shared_ptr<BrivoCommunicator> Communicator() const { return _communicator.lock(); }

    // The answer step, also used by the communicator to hand a failed "room.join" its answer
    // before the room requests are dropped. `final` skips the "serviceOffline" retry.
    void OnMessageReceived(const std::string& message_type, const std::string& error_code,
                           const BrivoObjectPtr& data, int request_id);
    void DeliverFinalAnswer(const std::string& message_type, const std::string& error_code,
                            const BrivoObjectPtr& data, int request_id);
    // Whether a message of this type and id is this request's answer.
    bool IsAnswer(const std::string& message_type, int request_id) const;

protected:
    BrivoCommunicatorRequest(const std::shared_ptr<BrivoCommunicator>& communicator, std::string message_type);

private:
    void StartSend();
    void OnReady();
    void OnConnectionFailed(bool will_restore);
    void HandleAnswer(const std::string& message_type, const std::string& error_code, const BrivoObjectPtr& data,
                      int request_id, bool allowRetry);
    void SendNow();
    bool IsMergeable(const BrivoCommunicator& communicator) const;
    void ListenForAnswer(BrivoCommunicator& communicator);
    void StopListening(BrivoCommunicator& communicator);
    void DisposeLater();
    void InvokeCallback(const std::string& error_code, const BrivoObjectPtr& data);

    std::string _messageType;
    BrivoObjectPtr _data;
    bool _waitingForRoomJoined = false;
    std::weak_ptr<BrivoCommunicator> _communicator;
    ResponseHandler _callback;
    int _requestId = 0;
    int _retriesLeft = SERVICE_OFFLINE_RETRIES;
    bool _sent = false;
    bool _waitingForResponse = false;
    bool _authorization = false;
    bool _disposed = false;
};

}  // namespace Corvel::Brivo
