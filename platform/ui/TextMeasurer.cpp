/*
 * Holds the process-wide measurer pointer, falling back to a fixed-advance instance while it is
 * null, and counts the code points that this fallback multiplies.
 */
#include "platform/ui/TextMeasurer.h"

namespace Corvel {

namespace {
std::shared_ptr<const TextMeasurer>& Installed() {
    static std::shared_ptr<const TextMeasurer> measurer;
    return measurer;
}
}  // namespace

const TextMeasurer& TextMeasurer::Current() {
    static const FixedAdvanceMeasurer fixed;
    const auto& m = Installed();
    // The reference carries no ownership: a later Install may destroy the measurer behind it.
    return m ? *m : fixed;
}

void TextMeasurer::Install(std::shared_ptr<const TextMeasurer> measurer) { Installed() = std::move(measurer); }

std::size_t CodePointCount(std::string_view utf8) {
    std::size_t count = 0;
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80) ++count;
    return count;
}

float FixedAdvanceMeasurer::Width(std::string_view utf8, const std::string&, float size) const {
    return static_cast<float>(CodePointCount(utf8)) * size * 0.5f;
}

}  // namespace Corvel
