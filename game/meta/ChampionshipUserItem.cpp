/*
 * Fills one reusable table row from a player's data and then decides whether its picture is
 * visible. Fill parses the profile text, compares the row with the page's Self to find the
 * player's own, and picks a picture in order: the profile photo, the player's own avatar, or an
 * avatar by id. A photo arrives through a callback, so photoUrl_ records which one the row waits
 * for.
 */
#include "game/meta/ChampionshipUserItem.h"

#include "backend/api/UserData.h"
#include "backend/session/SocialUserProfile.h"
#include "backend/transport/SimpleImageLoader.h"
#include "game/meta/AvatarSprites.h"
#include "game/meta/ChampionshipPageController.h"
#include "game/services/FBController.h"

void ChampionshipUserItem::SetData(const ChampPlayerFullInfo& row, int dataIndex) {
    // Runs first because the visibility check below reads the sprite it sets.
    Fill(row, dataIndex);
    // No picture shows nothing rather than an empty box.
    if (auto* image = avatarImage.Get()) image->SetEnabled(image->sprite != nullptr);
}

void ChampionshipUserItem::Fill(const ChampPlayerFullInfo& row, int dataIndex) {
    const auto profile = Corvel::Social::SocialUserProfile::FromJSON(row.PlayerInfo);
    auto* page = ChampionshipPageController::Instance();
    // Id and points must both match; without a page or a Self no row counts as the player's.
    const bool own = page && page->Self && page->Self->Player.id == row.Player.id &&
                     page->Self->Player.pts == row.Player.pts;
    if (auto* background = userBackground.Get()) background->SetActive(own);
    // The place comes from the row's position, not from the reply: index 0 shows 1.
    if (auto* text = placeText.Get()) text->SetText(std::to_string(dataIndex + 1));
    if (auto* text = scoreText.Get()) text->SetText(std::to_string(row.Player.pts));
    if (auto* text = coinText.Get()) text->SetText(std::to_string(row.Reward));

    const std::string firstName = profile && profile->FirstName ? *profile->FirstName : "";
    if (auto* text = nameText.Get()) {
        if (firstName.empty() && own) {
            if (auto* data = Corvel::UserData::Instance()) text->SetText(data->GetUserName());
        } else if (!firstName.empty()) {
            text->SetText(firstName);
        }
    }

    auto* image = avatarImage.Get();
    if (!image) return;
    const std::string photo = profile && profile->PhotoSmallURL ? *profile->PhotoSmallURL : "";
    // Stored even when empty, so that a load still running for the previous player no longer
    // matches in the callback.
    photoUrl_ = photo;
    if (!photo.empty()) {
        // The callback may run after the row is gone, so it holds a Ref and checks it instead of
        // using this.
        Corvel::Ref<ChampionshipUserItem> self = this;
        Corvel::Utils::SimpleImageLoader::LoadSprite(
            photo,
            [self, photo](const Corvel::SpritePtr& sprite) {
                auto* item = self.Get();
                if (!item || item->photoUrl_ != photo) return;
                if (auto* target = item->avatarImage.Get()) {
                    target->sprite = sprite;
                    target->SetEnabled(sprite != nullptr);
                }
            },
            true);
        return;
    }
    if (own) {
        auto* fb = FBController::Instance();
        if (fb && fb->FaceBookAvatar) {
            image->sprite = fb->FaceBookAvatar;
        } else if (auto* data = Corvel::UserData::Instance()) {
            image->sprite = AvatarSprites::GetSprite(static_cast<int>(data->avatarID()));
        }
        return;
    }
    image->sprite = AvatarSprites::ForId(row.Player.id);
}
