/*
 * Two components are tested here, each in its own World, which is stepped by hand. The gate test
 * checks what activation does to a visible and to a hidden popup. The tuner test reads back the
 * calls a recording telemetry fake has written down.
 */
#include "game/services/ATTInit.h"

#include "game/services/PerformanceTunerController.h"
#include "platform/engine/World.h"
#include "platform/sdk/RecordingLoadingTelemetry.h"
#include "platform/ui/PopupTemplate.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace Corvel {
namespace {

using ::testing::ElementsAre;

TEST(ATTInit, OpensAtCreationAndPutsAwayTheConsentPopup) {
    World world;
    EXPECT_FALSE(ATTInit::Ready);
    Popup* shown = PopupTemplate("Consent", [](Popup&) {}).Instantiate();
    shown->Show(false);
    Popup* hidden = PopupTemplate("Consent2", [](Popup&) {}).Instantiate();

    auto& first = world.engine().CreateObject("Gate");
    // The object is inactive while the component is added, so popup can be assigned before
    // activation runs Awake.
    first.SetActive(false);
    auto& gate = first.AddComponent<ATTInit>();
    gate.popup = shown;
    first.SetActive(true);
    EXPECT_TRUE(ATTInit::Ready);
    EXPECT_EQ(shown->State(), PopupState::Hiding);
    EXPECT_FALSE(gate.popup);

    auto& second = world.engine().CreateObject("Gate2");
    second.SetActive(false);
    second.AddComponent<ATTInit>().popup = hidden;
    // The Ref turns false once its popup is destroyed, which a raw pointer could not show.
    Ref<Popup> watch(hidden);
    second.SetActive(true);
    EXPECT_FALSE(watch) << "an inactive popup is destroyed";
}

TEST(PerformanceTunerController, RecordsLoadingTimesOnceTheTunerRuns) {
    World world;
    auto recorder = std::make_shared<Sdk::Recorder>();
    auto telemetry = std::make_shared<Sdk::RecordingLoadingTelemetry>(recorder);
    Sdk::LoadingTelemetry::SetShared(telemetry);
    world.engine().RegisterScene("Main", 1, [](Engine&) {});

    EXPECT_EQ(PerformanceTunerController::StartLoadingScene("Main"), std::nullopt) << "no tuner yet";
    PerformanceTunerController::StopLoadingScene(std::nullopt);
    world.engine().CreateObject("Tuner").AddComponent<PerformanceTunerController>();
    world.RunFrame();
    auto& later = world.engine().CreateObject("Tuner2");
    later.AddComponent<PerformanceTunerController>();
    world.RunFrame();
    // The second tuner is gone a frame later, and the expected list below holds a single
    // telemetry.start().
    EXPECT_EQ(world.engine().Find("Tuner2"), nullptr);

    const auto handle = PerformanceTunerController::StartLoadingScene("Main");
    // Main, registered with 1, is recorded as 2; a name that was not registered is recorded as 0.
    PerformanceTunerController::StartLoadingScene("NotInTheBuild");
    PerformanceTunerController::StopLoadingScene(handle);
    telemetry->Upload("upload-7");
    EXPECT_THAT(recorder->Texts(), ElementsAre("telemetry.start()", "telemetry.startRecordingLoadingTime(InterLevel, 2)",
                                               "telemetry.startRecordingLoadingTime(InterLevel, 0)",
                                               "telemetry.stopRecordingLoadingTime(1)"));
    EXPECT_TRUE(world.log().Contains("telemetry upload upload-7"));
    // The shared telemetry is static, so it is reset for the tests that follow.
    Sdk::LoadingTelemetry::SetShared(nullptr);
}

}  // namespace
}  // namespace Corvel
