#pragma once
// ServerLogin: follows one connection attempt's login and reports it ("Server login" with
// "success" once the connection id of the login reply is known, "fail" when the connection fails).
// LoginInit subscribes both handlers; either outcome removes both, and the next start subscribes
// them again, so each attempt has exactly one pair. Lives for the whole run. Main thread only.

#include "platform/engine/MonoSingleton.h"
#include "platform/engine/Routine.h"

class ServerLogin : public Corvel::MonoSingleton<ServerLogin> {
public:
    static constexpr const char* LOGIN_ROUTINE = "OnLoginRoutine";

    void LoginInit();
    void OnLogin();
    Corvel::Routine OnLoginRoutine();
    void OnGameConnectionFailed(bool willRestore);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void Unsubscribe();
    static bool ConnectionIdKnown();
};
