#pragma once
// Text: a label. `text` may carry rich-text tags ("<color=#fff>12</color>"); VisibleText drops them.
// Measuring uses a fixed-advance font: every visible character is half the font size wide.

#include "platform/ui/Graphic.h"

#include <string>

namespace Corvel {

class Text : public Graphic {
public:
    Text() { raycastTarget = false; }
    explicit Text(std::string initial) : Text() { text = std::move(initial); }

    std::string text;
    float fontSize = 36;
    bool richText = true;

    const std::string& GetText() const { return text; }
    void SetText(std::string value) { text = std::move(value); }

    // The text without rich-text tags (when richText is on).
    std::string VisibleText() const;
    // Rendered width of the visible characters (UTF-8 code points x fontSize / 2).
    float PreferredWidth() const;
};

}  // namespace Corvel
