/*
 * Writes one line to the log at start and takes no screenshot itself.
 */
#include "game/app/CaptureScreenshotPlaymode.h"

#include "platform/runtime/EngineLog.h"

void CaptureScreenshotPlaymode::Start() {
    Corvel::EngineLog::Log("[CaptureScreenshotPlaymode] screenshots are taken by the front end, not here");
}
