/*
 * Mirrors the shared review prompt on screen and sends the pressed answer back to it. Build makes
 * the whole dialog once, hidden and with empty texts; LateUpdate then compares it with the
 * prompt's state each frame and fills it in. The button listeners change the prompt and leave the
 * widgets alone, so an answered dialog goes away in the next LateUpdate. Both sides look the
 * prompt up again at each use, so one installed after Build is picked up too.
 */
#include "apps/game/ReviewPromptView.h"

#include "apps/game/UiArt.h"
#include "apps/game/UiWidgets.h"
#include "apps/game/ViewParts.h"
#include "platform/sdk/LocalReviewPrompt.h"
#include "platform/ui/Canvas.h"

using namespace Corvel;
using namespace ViewParts;

namespace {

constexpr Color kInk{0.12f, 0.13f, 0.18f, 1};

// Null when no prompt is shared or when the shared one is of another type; both callers test the
// result before using it.
std::shared_ptr<Sdk::LocalReviewPrompt> LocalPrompt() {
    return std::dynamic_pointer_cast<Sdk::LocalReviewPrompt>(Sdk::ReviewPrompt::Shared());
}

// Counts on CaptionButton making the caption the button's first child; the Text is dereferenced
// unchecked.
Text& Caption(Button& button) { return *button.gameObject().Children().at(0)->GetComponent<Text>(); }

}  // namespace

ReviewPromptView& ReviewPromptView::Build(Engine& engine) {
    auto& root = ViewParts::OverlayCanvas(engine, "ReviewPrompt", SORTING_ORDER);
    auto& view = root.AddComponent<ReviewPromptView>();

    auto& dim = Fill("Dim", root, UiWidgets::kDim);  // a ray-cast target: it takes the taps
    auto& card = Panel("Card", dim.gameObject(), {0, 0}, {880, 900}, UiWidgets::kPanel, 32);
    auto& medal = Element("Medal", card.gameObject(), {0.5f, 0.5f}, {0, 300}, {170, 170}).AddComponent<Image>();
    medal.sprite = UiArt::Medal(128);
    medal.raycastTarget = false;
    auto& title = Label("Title", card.gameObject(), "", {0, 165}, {800, 90}, 56, kInk);
    title.fontStyle = FontStyle::Bold;
    auto& message = Label("Message", card.gameObject(), "", {0, 65}, {800, 110}, 42, kInk);
    message.wrap = true;
    view.title = &title;
    view.message = &message;

    const struct {
        const char* name;
        Color color;
        float y;
        Sdk::ReviewAnswer answer;
        // A pointer to member lets the one loop below fill a different field of the view for each
        // answer.
        Ref<Text> ReviewPromptView::*caption;
    } answers[] = {
        {"Rate", UiWidgets::kGreen, -80, Sdk::ReviewAnswer::Rate, &ReviewPromptView::rateCaption},
        {"Later", UiWidgets::kBlue, -225, Sdk::ReviewAnswer::Postpone, &ReviewPromptView::postponeCaption},
        {"NoThanks", UiWidgets::kGrey, -370, Sdk::ReviewAnswer::Refuse, &ReviewPromptView::refuseCaption},
    };
    for (const auto& a : answers) {
        auto& button = UiWidgets::CaptionButton(a.name, card.gameObject(), "", {0, a.y}, {560, 120}, a.color);
        // Copied, because the listener outlives the table that `a` refers to.
        const Sdk::ReviewAnswer answer = a.answer;
        button.onClick.AddListener([answer] {
            if (auto prompt = LocalPrompt()) prompt->Answer(answer);
        });
        view.*a.caption = &Caption(button);
    }
    // The view component sits on the root, so hiding this child leaves the component running to
    // open the dialog again.
    dim.gameObject().SetActive(false);
    view.dialog = &dim.gameObject();
    return view;
}

void ReviewPromptView::LateUpdate() {
    const auto prompt = LocalPrompt();
    // Points into the prompt's own content, which the local shared pointer keeps alive until the
    // end of the call.
    const auto* content = prompt && prompt->Showing() ? &*prompt->Showing() : nullptr;
    if (dialog && dialog->ActiveSelf() != (content != nullptr)) dialog->SetActive(content != nullptr);
    if (!content) return;
    if (title) title->SetText(content->title);
    if (message) message->SetText(content->message);
    if (rateCaption) rateCaption->SetText(content->rateButtonText);
    if (postponeCaption) postponeCaption->SetText(content->postponeButtonText);
    if (refuseCaption) refuseCaption->SetText(content->refuseButtonText);
}
