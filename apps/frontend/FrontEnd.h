#pragma once
// FrontEnd: the game in a window. It runs the engine host in real time and, each frame: feeds the
// window's events in as input (SdlInput), runs the engine's frame, lays the canvases out on the
// window (UiLayout), walks the UI model into a draw list (DrawListBuilder) and has the SDL back
// end draw it (SdlRenderer). It adds no game logic.
//
// Screenshot mode is the same path with a fixed frame step of 1/60 s, usually on SDL's dummy
// video driver with the software renderer: the listed frames are written as PNG files
// (frame-0001.png, ...) and the program ends after the last of them.

#include "apps/frontend/DrawListBuilder.h"
#include "apps/frontend/SdlFonts.h"
#include "apps/frontend/SdlInput.h"
#include "apps/frontend/SdlRenderer.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ImageCodec.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct SDL_Window;
struct SDL_Renderer;

namespace Corvel {

struct FrontEndOptions {
    int width = 1280, height = 720;
    std::string title = "Corvel";
    // The window draws with the software renderer unless asked for the GPU's (the screenshot
    // mode always uses the software one).
    bool accelerated = false;
    std::optional<std::filesystem::path> screenshotFolder;
    std::vector<int> screenshotFrames{1, 2, 3, 30, 60};
    // Above 0: the window's quit event is posted after that many frames (a scripted close).
    int closeAfterFrames = 0;
};

class FrontEnd {
public:
    static constexpr double kScreenshotStepSeconds = 1.0 / 60;
    static constexpr double kFrameSeconds = 1.0 / 60;  // the window's frame rate cap

    FrontEnd(Engine& engine, FrontEndOptions options);
    ~FrontEnd();
    FrontEnd(const FrontEnd&) = delete;
    FrontEnd& operator=(const FrontEnd&) = delete;

    // Starts SDL, opens the window and its renderer and installs the font measurer. False with
    // `error` set when any of it fails.
    bool Open(std::string& error);
    // One frame of `dt` seconds: the events waiting, the engine's frame, then Draw.
    void Step(double dt);
    // Lays out, walks the model and draws it (no engine frame, nothing presented).
    void Draw();
    void Present();
    // The window's pixels as last drawn.
    RgbaImage Capture() const;
    // Runs until the window closes (or, in screenshot mode, until the last listed frame is
    // written). Returns the process's exit code.
    int Run();

    SdlInput& Input() { return input_; }
    bool Closed() const { return input_.QuitRequested() || engine_.IsQuitting(); }
    SDL_Window* Window() const { return window_; }
    const DrawList& LastDrawList() const { return lastList_; }

private:
    bool WriteScreenshot(int frame);

    Engine& engine_;
    FrontEndOptions options_;
    SdlInput input_;
    bool sdlStarted_ = false, ttfStarted_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<SdlFonts> fonts_;
    std::unique_ptr<SdlRenderer> drawer_;
    DrawList lastList_;
};

}  // namespace Corvel
