#pragma once
// Text: a label. `text` may carry rich-text tags ("<color=#fff>12</color>"); VisibleText drops them.
// Measuring goes through the installed TextMeasurer (see TextMeasurer.h). Lines break at '\n' and,
// when wrap is on, before the word that would pass the rectangle's width (a word longer than the
// width is cut between code points).

#include "platform/ui/Graphic.h"

#include <string>
#include <vector>

namespace Corvel {

// Where the lines sit in the rectangle: vertical then horizontal.
enum class TextAnchor {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight
};

enum class FontStyle { Normal, Bold };

// 0 for left/upper, 0.5 for centre/middle, 1 for right/lower.
float HorizontalFraction(TextAnchor anchor);
float VerticalFraction(TextAnchor anchor);

class Text : public Graphic {
public:
    Text() { raycastTarget = false; }
    explicit Text(std::string initial) : Text() { text = std::move(initial); }

    std::string text;
    float fontSize = 36;
    bool richText = true;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = false;
    std::string font = "DejaVuSans";
    FontStyle fontStyle = FontStyle::Normal;
    float lineSpacing = 1;

    const std::string& GetText() const { return text; }
    void SetText(std::string value) { text = std::move(value); }

    // The text without rich-text tags (when richText is on).
    std::string VisibleText() const;
    // Width of the widest visible line, unwrapped.
    float PreferredWidth() const;
    // The visible lines for a rectangle `width` wide (wrapping only when wrap is on).
    std::vector<std::string> Lines(float width) const;
    // Height of one line, spacing included.
    float LineHeight() const;
    // The font name with its style ("DejaVuSans-Bold" for bold).
    std::string FontFace() const;
};

}  // namespace Corvel
