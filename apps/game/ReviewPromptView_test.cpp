// The store-review dialog drawn through the whole front end while the program's prompt is up,
// checked by what its pixels mean, and closed by each of its answers.
#include "apps/game/ReviewPromptView.h"

#include "apps/frontend/TestScene.h"
#include "game/app/LocaleManager.h"
#include "game/app/StringsLoader.h"
#include "game/services/RateAppController.h"
#include "platform/engine/World.h"
#include "platform/sdk/LocalReviewPrompt.h"
#include "platform/sdk/RecordingReviewPrompt.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace Corvel;
using namespace Corvel::TestScene;
using Sdk::ReviewAnswer;

constexpr int kWidth = 540, kHeight = 960;
// kDimmed is kScreen at 0.4 strength, what a black cover of 0.6 opacity leaves: 200 x 0.4 = 80 and
// 60 x 0.4 = 24.
const Rgba kScreen{200, 60, 60}, kDimmed{80, 24, 24}, kPanel{237, 227, 199};

class ReviewPromptViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        EngineLog::SetEcho(false);
        // The view finds the prompt through this shared slot, so the tests drive the dialog by
        // calling the fixture's own object.
        Sdk::ReviewPrompt::SetShared(prompt);
        std::string error;
        front = OpenHeadless(world.engine(), kWidth, kHeight, error);
        // A fatal assertion leaves SetUp here, so the lines below don't run on a front end that
        // failed to open.
        ASSERT_NE(front, nullptr) << error;
        // The game under the dialog, which counts its taps.
        ColouredScreen(world.engine(), kScreen).AddComponent<Button>().onClick.AddListener([this] { ++screenTaps; });
        ReviewPromptView::Build(world.engine());
    }
    void TearDown() override {
        // The slot is global to the process; emptying it keeps this test's prompt from reaching
        // the next one.
        Sdk::ReviewPrompt::SetShared(nullptr);
        Utils::LocaleManager::Clear();
    }

    RgbaImage Shot(const std::string& name) {
        // The dialog is switched in LateUpdate, late in a frame, so the second step gives the new
        // state a whole frame before the capture.
        for (int i = 0; i < 2; ++i) front->Step(1.0 / 60);
        auto image = front->Capture();
        KeepForViewing(image, "ReviewPrompt-" + name);
        return image;
    }
    bool Drawn(const std::string& text) const { return Drew(*front, text); }
    // Press and release fall in separate frames, so the input code sees each as a change of its
    // own.
    void Click(Vector2 at) {
        front->Input().MouseDown(at);
        front->Step(1.0 / 60);
        front->Input().MouseUp(at);
        front->Step(1.0 / 60);
    }

    // Declared before the front end, which was opened on this world's engine: members are
    // destroyed in reverse order, so the front end goes first.
    World world;
    std::shared_ptr<Sdk::LocalReviewPrompt> prompt = std::make_shared<Sdk::LocalReviewPrompt>();
    std::unique_ptr<FrontEnd> front;
    int screenTaps = 0;
};

TEST_F(ReviewPromptViewTest, TheGamesRatePromptShowsItsTextsOverTheDimmedGameUntilAnswered) {
    world.engine().CreateObject("Strings").AddComponent<StringsLoader>();
    // One frame lets the loader run before the controller asks for the dialog's texts.
    front->Step(1.0 / 60);
    RateAppController::ShowRateAppDialog();
    auto up = Shot("up");
    EXPECT_TRUE(Drawn("Do you like the game?"));
    EXPECT_TRUE(Drawn("Tell us how you like it."));
    EXPECT_TRUE(Drawn("Rate"));
    EXPECT_TRUE(Drawn("Later"));
    EXPECT_TRUE(Drawn("No, thanks"));
    EXPECT_GT(ShareNear(up, 0, 0, kWidth, 150, kDimmed, 12), 0.98) << "the game dimmed above the card";
    EXPECT_GT(ShareNear(up, 60, 300, 40, 100, kPanel, 12), 0.95) << "the card's left part";
    EXPECT_EQ(prompt->SupportEmail(), "mailto:support@localhost?subject=Feedback&body=Hello%21");

    Click({40, 60});  // the dimmed screen takes the tap: the game below gets none
    EXPECT_EQ(screenTaps, 0);
    EXPECT_TRUE(prompt->Showing().has_value());
}

TEST_F(ReviewPromptViewTest, EachAnswerClosesTheDialogAndGivesTheGameItsScreenBack) {
    const struct {
        const char* button;
        ReviewAnswer answer;
    } cases[] = {{"Rate", ReviewAnswer::Rate}, {"Later", ReviewAnswer::Postpone}, {"NoThanks", ReviewAnswer::Refuse}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        // A new capture for each round, so an answer logged in an earlier round can't satisfy this
        // one's check.
        LogCapture log;
        prompt->Show({"Like it?", "Say so.", "", "", "Later", "No", "Rate"});
        // Needed for more than the picture: it steps the frames in which LateUpdate opens the
        // dialog, before its button is looked up and pressed.
        Shot("before-answer");
        // Found by the object name from Build's table, not by the caption; the refusing button is
        // "NoThanks" while its caption here is "No".
        auto* button = world.engine().Find(c.button);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->GetComponent<Button>()->Press());
        EXPECT_FALSE(prompt->Showing().has_value());
        EXPECT_TRUE(log.Contains(std::string("[ReviewPrompt] answer ") + Sdk::ReviewAnswerName(c.answer)));
        EXPECT_GT(ShareNear(Shot("answered"), 0, 0, kWidth, kHeight, kScreen, 12), 0.99);
        // One tap on the game per round, which gives the 3 counted after the loop.
        Click({40, 60});
    }
    EXPECT_EQ(screenTaps, 3) << "the game takes taps again once the dialog is gone";
}

TEST_F(ReviewPromptViewTest, ASecondPromptWhileOneIsUpIsNotStackedAndAnotherPromptDrawsNothing) {
    prompt->Show({"First"});
    prompt->Show({"Second"});
    Shot("twice");
    EXPECT_TRUE(Drawn("First"));
    EXPECT_FALSE(Drawn("Second"));

    // The first prompt is still up and unanswered here, so the undimmed screen shows that the view
    // follows the shared slot and hides for a prompt of another type.
    Sdk::ReviewPrompt::SetShared(std::make_shared<Sdk::RecordingReviewPrompt>(std::make_shared<Sdk::Recorder>()));
    EXPECT_GT(ShareNear(Shot("other"), 0, 0, kWidth, kHeight, kScreen, 12), 0.99);
}

}  // namespace
