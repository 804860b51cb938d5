/*
 * Turns the communicator's login and failure events into one analytics result per attempt.
 * LoginInit, called from Server::ServerInit, adds two handlers; OnLogin then starts a routine that
 * waits until Server has stored a connection id, while a failure is reported directly. Both paths
 * call Unsubscribe, so LoginInit has to run again before the next attempt is followed.
 */
#include "game/app/ServerLogin.h"

#include "backend/session/BrivoCommunicator.h"
#include "game/app/AnalyticsReports.h"
#include "game/app/CoroutineController.h"
#include "game/app/Server.h"
#include "platform/engine/GameObject.h"
#include "platform/runtime/EngineLog.h"

using Corvel::EngineLog;
using Corvel::Brivo::BrivoCommunicator;

void ServerLogin::Awake() {
    MonoSingleton<ServerLogin>::Awake();
    if (Enabled()) gameObject().KeepAcrossScenes();  // a duplicate has disabled itself
}

void ServerLogin::OnDestroy() {
    Unsubscribe();
    MonoSingleton<ServerLogin>::OnDestroy();
}

void ServerLogin::LoginInit() {
    auto communicator = BrivoCommunicator::Instance();
    communicator->LoginSucceeded.Add(Corvel::Event<>::Bind<&ServerLogin::OnLogin>(this));
    communicator->ConnectionFailed.Add(Corvel::Event<bool>::Bind<&ServerLogin::OnGameConnectionFailed>(this));
}

// Also called on destruction, when the communicator may not exist; the check then makes it do
// nothing.
void ServerLogin::Unsubscribe() {
    if (!BrivoCommunicator::InstanceInitialized()) return;
    auto communicator = BrivoCommunicator::Instance();
    communicator->LoginSucceeded.Remove(Corvel::Event<>::Bind<&ServerLogin::OnLogin>(this));
    communicator->ConnectionFailed.Remove(Corvel::Event<bool>::Bind<&ServerLogin::OnGameConnectionFailed>(this));
}

void ServerLogin::OnLogin() { CoroutineController::StartCoroutine(OnLoginRoutine(), LOGIN_ROUTINE); }

// Tests for presence, not content: an empty id counts as known. A missing server counts as not
// known, so the wait goes on.
bool ServerLogin::ConnectionIdKnown() {
    auto* server = Server::Instance();
    return server && server->ConnectionID.has_value();
}

Corvel::Routine ServerLogin::OnLoginRoutine() {
    // LoginSucceeded and the "user.login" message are separate events, so the id is waited for
    // rather than assumed to be there.
    co_await Corvel::WaitUntil(&ServerLogin::ConnectionIdKnown);
    EngineLog::Log("Logged in to BrivoServer");
    // The routine runs on the shared host, not on this object: reach the glue through its singleton.
    if (auto* login = ServerLogin::Instance()) login->Unsubscribe();
    EngineLog::Warning("ConnectionID " + Server::Instance()->ConnectionID.value_or(""));
    AnalyticsReports::Send<&AnalyticsReports::CastServerLogin>("success", "");
}

void ServerLogin::OnGameConnectionFailed(bool willRestore) {
    AnalyticsReports::Send<&AnalyticsReports::CastServerLogin>("fail", "");
    Unsubscribe();
    EngineLog::Log("Game Connection failed");
}
