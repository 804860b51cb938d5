#include "platform/ui/Text.h"

namespace Corvel {

std::string Text::VisibleText() const {
    if (!richText) return text;
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '<') {
            const auto close = text.find('>', i);
            // A lone '<' is shown as it is.
            if (close != std::string::npos) {
                i = close;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

float Text::PreferredWidth() const {
    std::size_t codePoints = 0;
    for (unsigned char c : VisibleText())
        if ((c & 0xC0) != 0x80) ++codePoints;
    return static_cast<float>(codePoints) * fontSize * 0.5f;
}

}  // namespace Corvel
