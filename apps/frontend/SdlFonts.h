#pragma once
// SdlFonts: the fonts the front end draws with (SDL2_ttf over the DejaVu faces of
// fonts-dejavu-core, which cover Latin and Cyrillic), opened once per face and pixel size, and the
// TextMeasurer that measures with them, so that the model's alignment and wrapping agree with the
// pixels. A face that is not installed falls back to DejaVuSans. Main thread only.

#include "platform/ui/TextMeasurer.h"

#include <filesystem>
#include <map>
#include <string>
#include <utility>

typedef struct _TTF_Font TTF_Font;

namespace Corvel {

class SdlFonts {
public:
    // Needs TTF_Init to have run; closes its fonts when destroyed.
    explicit SdlFonts(std::filesystem::path folder = "/usr/share/fonts/truetype/dejavu");
    ~SdlFonts();
    SdlFonts(const SdlFonts&) = delete;
    SdlFonts& operator=(const SdlFonts&) = delete;

    // The face ("DejaVuSans", "DejaVuSans-Bold") at a whole pixel size (at least 1); nullptr when
    // no font file opens.
    TTF_Font* Get(const std::string& face, float pixelSize);

private:
    std::filesystem::path folder_;
    std::map<std::pair<std::string, int>, TTF_Font*> open_;
};

class TtfTextMeasurer : public TextMeasurer {
public:
    explicit TtfTextMeasurer(SdlFonts& fonts) : fonts_(fonts) {}
    float Width(std::string_view utf8, const std::string& font, float size) const override;
    float LineHeight(const std::string& font, float size) const override;

private:
    SdlFonts& fonts_;
};

}  // namespace Corvel
