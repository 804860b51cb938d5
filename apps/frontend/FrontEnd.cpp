/*
 * Drives the engine inside an SDL window, or a hidden one when screenshots are wanted. Open must
 * succeed before Run, Step or Draw, since drawing uses the renderer and fonts it creates without
 * checking for them. Run then repeats Step and Present, with real elapsed time in a window and a
 * fixed step for screenshots. Closed is tested between the phases, so a quit from the window or
 * from the game ends the frame early.
 */
#include "apps/frontend/FrontEnd.h"

#include "platform/runtime/EngineLog.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiScreen.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

namespace Corvel {

// The engine is held by reference and must outlive the front end.
FrontEnd::FrontEnd(Engine& engine, FrontEndOptions options) : engine_(engine), options_(std::move(options)), input_(engine) {}

// Teardown runs opposite to Open, and the checks let it follow an Open that stopped halfway. The
// measurer goes first because it was built on fonts_, and the fonts go before TTF_Quit ends the
// library they came from.
FrontEnd::~FrontEnd() {
    TextMeasurer::Install(nullptr);
    drawer_.reset();
    fonts_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (ttfStarted_) TTF_Quit();
    if (sdlStarted_) SDL_Quit();
}

bool FrontEnd::Open(std::string& error) {
    // The software renderer draws into the window's own framebuffer: no GL library is loaded,
    // which keeps the idle window small, and the window runs the screenshot mode's path.
    if (!options_.accelerated) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot start the video: ") + SDL_GetError();
        return false;
    }
    sdlStarted_ = true;
    if (TTF_Init() != 0) {
        error = std::string("cannot start the fonts: ") + TTF_GetError();
        return false;
    }
    ttfStarted_ = true;
    const Uint32 flags = options_.screenshotFolder ? SDL_WINDOW_HIDDEN : (SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
    window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options_.width,
                               options_.height, flags);
    if (!window_) {
        error = std::string("cannot open the window: ") + SDL_GetError();
        return false;
    }
    const bool software = !options_.accelerated || options_.screenshotFolder.has_value();
    renderer_ = SDL_CreateRenderer(window_, -1, software ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED);
    // Only a failed GPU request gets here; a software renderer that failed is not tried again.
    if (!renderer_ && !software) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
        error = std::string("cannot make the renderer: ") + SDL_GetError();
        return false;
    }
    fonts_ = std::make_unique<SdlFonts>();
    // Opening one font now makes a missing font fail here with a message, not later in the middle
    // of a frame.
    if (!fonts_->Get("DejaVuSans", 16)) {
        error = "cannot open the DejaVuSans font (fonts-dejavu-core)";
        return false;
    }
    TextMeasurer::Install(std::make_shared<TtfTextMeasurer>(*fonts_));
    drawer_ = std::make_unique<SdlRenderer>(renderer_, *fonts_);
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    input_.Resize(w, h);
    // The first Step handles its events before it lays anything out, so the canvases need a layout
    // already.
    UiLayout::Apply(engine_);
    return true;
}

void FrontEnd::Step(double dt) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) input_.Handle(event);
    if (Closed()) return;
    input_.BeforeFrame(engine_.RealtimeSinceStartup());
    // The events just handled may have resized the window, so the engine's frame starts from a
    // fresh layout; Draw lays out again because that frame may change the model.
    UiLayout::Apply(engine_);
    engine_.RunFrame(Seconds(dt));
    if (Closed()) return;
    Draw();
}

void FrontEnd::Draw() {
    UiLayout::Apply(engine_);
    lastList_ = DrawListBuilder::Build(engine_, input_.Pointer());
    drawer_->Execute(lastList_);
}

void FrontEnd::Present() { SDL_RenderPresent(renderer_); }

RgbaImage FrontEnd::Capture() const { return drawer_ ? drawer_->ReadPixels() : RgbaImage{}; }

bool FrontEnd::WriteScreenshot(int frame) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%04d.png", frame);
    // Needs a screenshot folder; Run calls this only when one is set.
    const auto path = *options_.screenshotFolder / name;
    const auto png = EncodePng(Capture());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    // A file that failed to open leaves the stream in its fail state, so this test after the write
    // catches that too.
    if (png.empty() || !out) {
        EngineLog::Error("[FrontEnd] cannot write " + path.string());
        return false;
    }
    return true;
}

int FrontEnd::Run() {
    if (options_.screenshotFolder) {
        std::error_code ec;
        std::filesystem::create_directories(*options_.screenshotFolder, ec);
        auto frames = options_.screenshotFrames;
        // Sorting serves both the last frame and binary_search. Duplicates write one file, and an
        // empty list runs no frame.
        std::sort(frames.begin(), frames.end());
        const int last = frames.empty() ? 0 : frames.back();
        for (int frame = 1; frame <= last && !Closed(); ++frame) {
            // With the fixed step, frame 30 is always half a second of engine time, however slow
            // the machine.
            Step(kScreenshotStepSeconds);
            Present();
            if (std::binary_search(frames.begin(), frames.end(), frame) && !WriteScreenshot(frame)) return 1;
        }
        return 0;
    }
    using Clock = std::chrono::steady_clock;
    auto previous = Clock::now();
    int frames = 0;
    while (!Closed()) {
        if (options_.closeAfterFrames > 0 && ++frames == options_.closeAfterFrames) {
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            // Step polls this event in the same pass, so a scripted close goes the way of a real
            // one.
            SDL_PushEvent(&quit);
        }
        const auto now = Clock::now();
        // A long stall (a debugger, a dragged window) counts as a tenth of a second at most.
        const double dt = std::min(std::chrono::duration<double>(now - previous).count(), 0.1);
        previous = now;
        Step(dt);
        // Step may have returned without drawing, so there is nothing new to present.
        if (Closed()) break;
        Present();
        const auto spent = Clock::now() - now;
        const auto frame = std::chrono::duration<double>(kFrameSeconds);
        // Only the rest of the frame is slept: after 5 ms of work, about 11.7 ms. A slow frame
        // sleeps not at all.
        if (spent < frame) std::this_thread::sleep_for(frame - spent);
    }
    return 0;
}

}  // namespace Corvel
