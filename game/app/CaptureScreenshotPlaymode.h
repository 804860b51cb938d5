#pragma once
// CaptureScreenshotPlaymode: a marker left on scenes for taking screenshots while designing; at
// start it only says so in the log.

#include "platform/engine/Component.h"

class CaptureScreenshotPlaymode : public Corvel::Component {
protected:
    void Start() override;
};
