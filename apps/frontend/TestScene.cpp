/*
 * Builds small UI scenes for tests and reads the result back. The element helpers make objects
 * with a RectTransform and usually an Image, OpenHeadless starts a front end that draws them, and
 * the checks look either at the last draw list (texts) or at a captured image (colours). Both
 * kinds of check see what has already been drawn, so a test steps the front end after a change and
 * before it asks.
 */
#include "apps/frontend/TestScene.h"

#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Popup.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>

namespace Corvel::TestScene {

GameObject& Element(const std::string& name, GameObject* parent, Vector2 position, Vector2 size) {
    auto& o = GameObject::Create(name, parent);
    o.AddComponent<RectTransform>().size = size;
    o.transform().localPosition = {position.x, position.y, 0};
    return o;
}

std::vector<std::string> DrawnTexts(const FrontEnd& front) {
    std::vector<std::string> out;
    for (const auto* t : front.LastDrawList().All<TextCommand>()) out.push_back(t->text);
    return out;
}

bool Drew(const FrontEnd& front, const std::string& text) {
    const auto texts = DrawnTexts(front);
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

bool PressButton(Engine& engine, const std::string& name) {
    // The loop runs on past a match, so among several active buttons of the name the last one
    // found is pressed.
    Button* found = nullptr;
    for (auto* b : engine.FindAllOfType<Button>())
        if (b->gameObject().Name() == name && b->gameObject().ActiveInHierarchy()) found = b;
    // A missing button is answered before Press is reached; false can also be Press's own answer.
    return found && found->Press();
}

bool PopupVisible(Engine& engine, const std::string& templateName) {
    for (auto* p : engine.FindAllOfType<Popup>(true))
        if (p->TemplateName() == templateName && p->IsVisible()) return true;
    return false;
}

GameObject& ColouredScreen(Engine& engine, Rgba color) {
    auto& screen = engine.CreateObject("Screen");
    screen.AddComponent<Canvas>();
    auto& fill = GameObject::Create("Fill", &screen);
    fill.AddComponent<RectTransform>().StretchToParent();
    // Rgba counts in bytes and Color in 0..1: a red of 200 becomes about 0.784.
    fill.AddComponent<Image>().color = {color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f};
    return fill;
}

Image& ColouredImage(const std::string& name, GameObject* parent, Vector2 position, Vector2 size, Color color) {
    auto& image = Element(name, parent, position, size).AddComponent<Image>();
    image.color = color;
    return image;
}

SpritePtr FramedSprite(int size, int border, Color frame, Color fill) {
    auto pixels = std::make_shared<std::vector<std::uint8_t>>(static_cast<std::size_t>(size * size * 4));
    // Clamped first so that a value outside 0..1 cannot wrap around in the byte; 0.5 gives 127.5,
    // rounded to 128.
    auto byte = [](float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // With size 8 and border 2, columns and rows 0, 1, 6 and 7 are frame and the 4 x 4
            // middle is fill.
            const bool edge = x < border || y < border || x >= size - border || y >= size - border;
            const Color c = edge ? frame : fill;
            auto* p = &(*pixels)[static_cast<std::size_t>((y * size + x) * 4)];
            p[0] = byte(c.r);
            p[1] = byte(c.g);
            p[2] = byte(c.b);
            p[3] = byte(c.a);
        }
    auto sprite = std::make_shared<Sprite>();
    sprite->name = "framed";
    sprite->width = sprite->height = size;
    sprite->rgba = pixels;
    const float b = static_cast<float>(border);
    // The sprite's border has to equal the painted frame width, or slicing would cut at the wrong
    // pixels.
    sprite->border = {b, b, b, b};
    return sprite;
}

std::unique_ptr<FrontEnd> OpenHeadless(Engine& engine, int width, int height, std::string& error) {
    // Set before Open so that SDL finds it when its video starts; the 1 replaces a value already
    // in the environment, and the setting outlives this call.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    FrontEndOptions options;
    options.width = width;
    options.height = height;
    auto front = std::make_unique<FrontEnd>(engine, options);
    if (!front->Open(error)) return nullptr;
    return front;
}

void KeepForViewing(const RgbaImage& image, const std::string& name) {
    const char* folder = std::getenv("CORVEL_SCREENSHOT_DIR");
    // Unset and empty both mean no picture, which also spares the PNG encoding.
    if (!folder || !*folder) return;
    const auto png = EncodePng(image);
    std::ofstream(std::string(folder) + "/" + name + ".png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
}

Rgba PixelAt(const RgbaImage& image, int x, int y) {
    // Outside the image the answer is the default Rgba, opaque black, so a region that sticks out
    // counts its outside pixels as black.
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return {};
    const auto* p = &image.pixels[static_cast<std::size_t>((y * image.width + x) * 4)];
    return {p[0], p[1], p[2], p[3]};
}

// Counts the pixels whose red, green and blue each differ by at most the tolerance; alpha is not
// compared. For red 200 and tolerance 12, the values 188 to 212 pass. An empty rectangle gives 0
// instead of a division by zero.
double ShareNear(const RgbaImage& image, int x, int y, int w, int h, Rgba color, int tolerance) {
    int near = 0, total = 0;
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) {
            const Rgba p = PixelAt(image, i, j);
            ++total;
            if (std::abs(p.r - color.r) <= tolerance && std::abs(p.g - color.g) <= tolerance &&
                std::abs(p.b - color.b) <= tolerance)
                ++near;
        }
    return total ? static_cast<double>(near) / total : 0;
}

}  // namespace Corvel::TestScene
