#pragma once
// The set-up the level view's screenshot tests share: the sample level's view on a 540 x 960
// headless window (the canvas at half scale, the pictures at 1.2 of that, so a picture unit is
// 0.6 pixels unzoomed; picture 1's centre at (270, 330), picture 2's at (270, 660)), frames of
// 1/60 s, mouse clicks and kept screenshots.

#include "apps/frontend/TestScene.h"
#include "apps/game/LevelView.h"
#include "apps/game/testing/SampleLevel.h"
#include "platform/engine/World.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

class LevelViewScreen : public ::testing::Test {
protected:
    static constexpr int kWidth = 540, kHeight = 960;
    static constexpr int kCentreX = 270, kPictureY[2] = {330, 660};
    static constexpr float kUnit = 0.5f * LevelView::VIEW_SCALE;
    static int Px(float units) { return static_cast<int>(std::lround(units * kUnit)); }

    // Opens the window and builds the view; `prefix` names the kept screenshots.
    void Open(std::string prefix) {
        prefix_ = std::move(prefix);
        Corvel::EngineLog::SetEcho(false);
        std::string error;
        front = Corvel::TestScene::OpenHeadless(world.engine(), kWidth, kHeight, error);
        ASSERT_NE(front, nullptr) << error;
        view = LevelView::Build(world.engine(), SampleLevel::Make());
    }
    Corvel::GameObject& PictureView() const { return *view.pictures[0]->gameObject().Parent(); }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) front->Step(1.0 / 60);
    }
    void Click(Corvel::Vector2 at) {
        front->Input().MouseMove(at);
        front->Input().MouseDown(at);
        Frames(1);
        front->Input().MouseUp(at);
        Frames(2);
    }
    Corvel::RgbaImage Shot(const std::string& name) {
        auto image = front->Capture();
        Corvel::TestScene::KeepForViewing(image, prefix_ + "-" + name);
        return image;
    }

    Corvel::World world;
    std::unique_ptr<Corvel::FrontEnd> front;
    LevelView view;

private:
    std::string prefix_;
};
