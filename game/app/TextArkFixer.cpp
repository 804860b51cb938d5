/*
 * Looks up both components once at start, then a routine waits and derives the arc from the text's
 * preferred width.
 */
#include "game/app/TextArkFixer.h"

#include <algorithm>

void TextArkFixer::Start() {
    text = GetComponent<Corvel::Text>();
    curvedText = GetComponent<Corvel::CurvedText>();
    StartRoutine(FixArc());
}

Corvel::Routine TextArkFixer::FixArc() {
    co_await Corvel::WaitRealSeconds(DELAY_SECONDS);
    Corvel::Text* label = text.Get();
    Corvel::CurvedText* curve = curvedText.Get();
    if (!label || !curve) co_return;
    // A width of 400 gives 19 degrees; from about 562 on the cap holds.
    curve->arcDegrees = std::min(DEGREES_PER_WIDTH * label->PreferredWidth(), MAX_ARC_DEGREES);
}
