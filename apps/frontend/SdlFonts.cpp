/*
 * Opens fonts on demand and measures text with them. SdlFonts::Get keeps each result by face and
 * rounded pixel size; TtfTextMeasurer asks that same cache for one fixed size and scales the
 * answer, so measuring needs one size per face. The measurer holds a reference, so the SdlFonts
 * object must outlive it.
 */
#include "apps/frontend/SdlFonts.h"

#include "platform/runtime/EngineLog.h"

#include <SDL_ttf.h>

#include <cmath>

namespace Corvel {

SdlFonts::SdlFonts(std::filesystem::path folder) : folder_(std::move(folder)) {}

SdlFonts::~SdlFonts() {
    for (auto& [key, font] : open_)
        if (font) TTF_CloseFont(font);
}

TTF_Font* SdlFonts::Get(const std::string& face, float pixelSize) {
    const int size = std::max(1, static_cast<int>(std::lround(pixelSize)));
    const auto key = std::make_pair(face, size);
    if (auto it = open_.find(key); it != open_.end()) return it->second;
    TTF_Font* font = TTF_OpenFont((folder_ / (face + ".ttf")).c_str(), size);
    if (!font && face != "DejaVuSans") {
        EngineLog::Warning("[Fonts] no font " + face + ", drawing with DejaVuSans");
        font = Get("DejaVuSans", static_cast<float>(size));
    } else if (!font) {
        EngineLog::Error(std::string("[Fonts] cannot open DejaVuSans: ") + TTF_GetError());
    }
    // A null is stored too, so a font that did not open is not tried or logged again.
    open_[key] = font;
    return font;
}

namespace {
// Measured at a large size and scaled, so that small sizes do not round every glyph.
constexpr float kMeasureSize = 64;
}  // namespace

float TtfTextMeasurer::Width(std::string_view utf8, const std::string& font, float size) const {
    TTF_Font* f = fonts_.Get(font, kMeasureSize);
    if (!f || utf8.empty()) return 0;
    int w = 0, h = 0;
    if (TTF_SizeUTF8(f, std::string(utf8).c_str(), &w, &h) != 0) return 0;
    // A run 128 pixels wide at 64 is 32 wide at size 16.
    return static_cast<float>(w) * size / kMeasureSize;
}

float TtfTextMeasurer::LineHeight(const std::string& font, float size) const {
    TTF_Font* f = fonts_.Get(font, kMeasureSize);
    if (!f) return size * 1.2f;
    return static_cast<float>(TTF_FontLineSkip(f)) * size / kMeasureSize;
}

}  // namespace Corvel
