#pragma once
// The set-up the meta-game popups' screenshot tests share: a 540 x 960 headless window (the
// popups' 1080 x 1920 canvas at half scale), popups opened by name, frames of 1/60 s and kept
// screenshots. Px/Py turn canvas units (from the centre, y up) into pixels.

#include "apps/frontend/TestScene.h"
#include "platform/engine/World.h"
#include "platform/ui/Popup.h"
#include "platform/ui/PopupManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

class PopupScreen : public ::testing::Test {
public:
    static constexpr int kWidth = 540, kHeight = 960;
    static int Px(float x) { return static_cast<int>(std::lround(kWidth / 2.0f + x / 2)); }
    static int Py(float y) { return static_cast<int>(std::lround(kHeight / 2.0f - y / 2)); }
    static Corvel::TestScene::Rgba Rgb(Corvel::Color c) {
        auto channel = [](float v) { return static_cast<int>(std::lround(v * 255)); };
        return {channel(c.r), channel(c.g), channel(c.b)};
    }

protected:

    void SetUp() override {
        Corvel::EngineLog::SetEcho(false);
        std::string error;
        front = Corvel::TestScene::OpenHeadless(world.engine(), kWidth, kHeight, error);
        ASSERT_NE(front, nullptr) << error;
    }
    Corvel::PopupManager& Popups() { return Corvel::PopupManager::Of(world.engine()); }
    Corvel::Popup& Open(const std::string& name) {
        auto* popup = Popups().Open(name, false);
        EXPECT_NE(popup, nullptr) << name;
        Frames(2);
        return *popup;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) front->Step(1.0 / 60);
    }
    Corvel::RgbaImage Shot(const std::string& name) {
        Frames(2);
        auto image = front->Capture();
        Corvel::TestScene::KeepForViewing(image, name);
        return image;
    }

    Corvel::World world;
    std::unique_ptr<Corvel::FrontEnd> front;
};
