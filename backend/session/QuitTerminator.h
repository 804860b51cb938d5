#pragma once
// QuitTerminator: the hidden quit hook. A component on an invisible engine object, kept across
// scene changes, whose only task is to destroy the communicator singleton when the application
// quits, so that the connection is closed and pending requests are dropped in order.
//
// Run (called when a communicator is made) creates the hook once per engine; without an engine
// host there is nothing to hook and it does nothing. Main thread only.

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace Corvel::Brivo {

class QuitTerminator : public Component {
public:
    static constexpr const char* OBJECT_NAME = "QuitTerminator";

    static void Run();
    // The hook, or null before Run (or once its object was destroyed).
    static QuitTerminator* Instance();

protected:
    void OnApplicationQuit() override;

private:
    static Ref<QuitTerminator>& Held();
};

}  // namespace Corvel::Brivo
