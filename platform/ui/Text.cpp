#include "platform/ui/Text.h"

#include "platform/ui/TextMeasurer.h"

#include <algorithm>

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

float HorizontalFraction(TextAnchor anchor) { return static_cast<float>(static_cast<int>(anchor) % 3) * 0.5f; }

float VerticalFraction(TextAnchor anchor) { return static_cast<float>(static_cast<int>(anchor) / 3) * 0.5f; }

std::string Text::FontFace() const { return fontStyle == FontStyle::Bold ? font + "-Bold" : font; }

float Text::LineHeight() const { return TextMeasurer::Current().LineHeight(FontFace(), fontSize) * lineSpacing; }

float Text::PreferredWidth() const {
    float widest = 0;
    for (const auto& line : Lines(0))
        widest = std::max(widest, TextMeasurer::Current().Width(line, FontFace(), fontSize));
    return widest;
}

namespace {

// Byte length of the code point starting at `s[i]`.
std::size_t CodePointLength(const std::string& s, std::size_t i) {
    std::size_t n = 1;
    while (i + n < s.size() && (static_cast<unsigned char>(s[i + n]) & 0xC0) == 0x80) ++n;
    return n;
}

}  // namespace

std::vector<std::string> Text::Lines(float width) const {
    const std::string visible = VisibleText();
    std::vector<std::string> paragraphs;
    std::size_t start = 0;
    for (;;) {
        const auto end = visible.find('\n', start);
        paragraphs.push_back(visible.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    if (!wrap || width <= 0) return paragraphs;

    const auto& measure = TextMeasurer::Current();
    const std::string face = FontFace();
    auto fits = [&](const std::string& s) { return measure.Width(s, face, fontSize) <= width; };
    std::vector<std::string> lines;
    for (const auto& paragraph : paragraphs) {
        std::string line;
        std::size_t i = 0;
        while (i < paragraph.size()) {
            // The next word with the spaces before it.
            std::size_t wordEnd = paragraph.find(' ', paragraph.find_first_not_of(' ', i));
            if (wordEnd == std::string::npos) wordEnd = paragraph.size();
            const std::string piece = paragraph.substr(i, wordEnd - i);
            if (fits(line + piece)) {
                line += piece;
                i = wordEnd;
                continue;
            }
            if (!line.empty()) {
                lines.push_back(line);
                line.clear();
                i = paragraph.find_first_not_of(' ', i);
                if (i == std::string::npos) i = paragraph.size();
                continue;
            }
            // A word wider than the line: cut it where it stops fitting (at least one code point).
            std::size_t cut = i;
            while (cut < wordEnd) {
                const std::size_t next = cut + CodePointLength(paragraph, cut);
                if (cut > i && !fits(paragraph.substr(i, next - i))) break;
                cut = next;
            }
            lines.push_back(paragraph.substr(i, cut - i));
            i = cut;
        }
        if (!line.empty() || paragraph.empty()) lines.push_back(line);
    }
    return lines;
}

}  // namespace Corvel
