#pragma once
// TimedShow: the window's stand-in for a short animation: `seconds` of game time after its object
// is activated it sends `endEvent` (when set) and, when `hideAtEnd`, deactivates the object.

#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"

#include <string>

class TimedShow : public Corvel::Component {
public:
    double seconds = 1;
    std::string endEvent;
    bool hideAtEnd = true;

protected:
    void OnEnable() override;

private:
    Corvel::Routine Play();
    Corvel::RoutineHandle playing_;
};
