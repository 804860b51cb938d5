#pragma once
// TextMeasurer: how wide a line of text is and how tall its lines are, for a font and a size in UI
// units. The model measures with a fixed-advance stand-in (every code point half the font size
// wide, lines 1.2 font sizes tall) until the front end installs the measurer of the font it draws
// with, so that alignment and wrapping agree with the pixels. Main thread only.

#include <memory>
#include <string>
#include <string_view>

namespace Corvel {

class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    virtual float Width(std::string_view utf8, const std::string& font, float size) const = 0;
    virtual float LineHeight(const std::string& font, float size) const = 0;

    // The installed measurer (the fixed-advance one when none is set).
    static const TextMeasurer& Current();
    // nullptr puts the fixed-advance measurer back.
    static void Install(std::shared_ptr<const TextMeasurer> measurer);
};

class FixedAdvanceMeasurer : public TextMeasurer {
public:
    float Width(std::string_view utf8, const std::string& font, float size) const override;
    float LineHeight(const std::string& font, float size) const override { return size * 1.2f; }
};

// Number of UTF-8 code points (continuation bytes are not counted).
std::size_t CodePointCount(std::string_view utf8);

}  // namespace Corvel
