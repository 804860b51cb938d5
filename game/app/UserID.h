#pragma once
// UserID: a label that shows the account's user id as "UserID: {id}" (0 when not known yet). It
// is filled once, when it is created, and not updated afterwards.

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Text.h"

class UserID : public Corvel::Component {
public:
    static constexpr const char* LABEL_PREFIX = "UserID: ";

    Corvel::Text* UserIDText() const { return _userIDText.Get(); }

protected:
    void Awake() override;

private:
    Corvel::Ref<Corvel::Text> _userIDText;
};
