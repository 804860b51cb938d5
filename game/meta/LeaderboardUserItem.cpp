/*
 * Fills a reusable row view from one leaderboard record. SetData runs Fill and then shows or hides
 * the picture by whether a sprite is set. Fill works from the least data to the most: no id, no
 * profile text, then the parsed profile, whose picture may need a load that ends after Fill has
 * returned. photoUrl_ links such a load to the row now shown.
 */
#include "game/meta/LeaderboardUserItem.h"

#include "backend/api/UserData.h"
#include "backend/session/BrivoAuthCommunicator.h"
#include "backend/session/BrivoCommunicator.h"
#include "backend/transport/SimpleImageLoader.h"
#include "game/meta/AvatarSprites.h"
#include "game/services/FBController.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <sstream>

namespace {

// The format must contain "{0}": without it find gives npos and replace throws std::out_of_range.
std::string DefaultName(int id) {
    std::string text = Corvel::UserData::DEFAULT_USER_NAME_FORMAT;
    return text.replace(text.find("{0}"), 3, std::to_string(id));
}

// Gives 0 while there is no communicator or no auth, the same value that marks a record without a
// player.
int OwnId() {
    auto communicator = Corvel::Brivo::BrivoCommunicator::Instance();
    return communicator && communicator->Auth() ? communicator->Auth()->UserID() : 0;
}

// A missing key, a fraction, a string or a number outside the int range reads as 0.
int IntOf(const nlohmann::json& json, const char* key) {
    auto it = json.find(key);
    if (it == json.end() || !it->is_number_integer()) return 0;
    const auto v = it->get<long long>();
    return v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max() ? 0 : static_cast<int>(v);
}

std::string TextOf(const nlohmann::json& json, const char* key) {
    auto it = json.find(key);
    return it != json.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

LeaderboardUserItem::LeaderboardUserInfo LeaderboardUserItem::LeaderboardUserInfo::FromJson(const std::string& text) {
    LeaderboardUserInfo info;
    // With exceptions turned off, broken text gives a discarded value, which is not an object, so
    // the defaults are returned.
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_object()) return info;
    info.id = IntOf(json, "id");
    info.name = TextOf(json, "name");
    info.photoSmall = TextOf(json, "photoSmall");
    info.avatarID = IntOf(json, "avatarID");
    return info;
}

std::string LeaderboardUserItem::ScoreText(float score) {
    // The size limit keeps the cast within long long, as an out-of-range cast is undefined. 42
    // gives "42"; 7.5 goes on to the stream and gives "7.5".
    if (std::isfinite(score) && score == std::floor(score) && std::fabs(score) < 1e15f)
        return std::to_string(static_cast<long long>(score));
    std::ostringstream out;
    out.precision(7);
    out << score;
    return out.str();
}

void LeaderboardUserItem::SetData(const Corvel::Brivo::LeaderboardRecord& record) {
    Fill(record);
    // No picture shows nothing rather than an empty box.
    if (auto* image = avatarImage.Get()) image->SetEnabled(image->sprite != nullptr);
}

void LeaderboardUserItem::Fill(const Corvel::Brivo::LeaderboardRecord& record) {
    if (auto* text = placeText.Get()) text->SetText(std::to_string(record.place));
    if (auto* text = scoreText.Get()) text->SetText(ScoreText(record.score));
    // Without the id check a placeholder row would be highlighted whenever OwnId gives 0.
    const bool own = record.id != 0 && record.id == OwnId();
    if (auto* background = userBackground.Get()) background->SetActive(own);
    auto* image = avatarImage.Get();
    // Cleared before any early return, so that a photo still loading for the previous row no
    // longer matches.
    photoUrl_.clear();

    if (record.id == 0) {
        if (auto* text = nameText.Get()) text->SetText("-");
        if (image) image->sprite = nullptr;
        return;
    }
    const std::string infoText = record.info.value_or("");
    if (infoText.empty()) {
        if (auto* text = nameText.Get()) text->SetText(DefaultName(record.id));
        if (image) image->sprite = AvatarSprites::ForId(record.id);
        return;
    }
    const auto info = LeaderboardUserInfo::FromJson(infoText);
    if (auto* text = nameText.Get()) text->SetText(info.name.empty() ? DefaultName(record.id) : info.name);
    if (!image) return;
    // A chosen avatar wins over the photo, for the own row as well.
    if (info.avatarID != 0) {
        image->sprite = AvatarSprites::GetSprite(info.avatarID);
    } else if (own) {
        auto* fb = FBController::Instance();
        image->sprite = fb ? fb->FaceBookAvatar : nullptr;
    } else if (!info.photoSmall.empty()) {
        photoUrl_ = info.photoSmall;
        Corvel::Ref<LeaderboardUserItem> self = this;
        const std::string url = info.photoSmall;
        Corvel::Utils::SimpleImageLoader::LoadSprite(
            url,
            [self, url](const Corvel::SpritePtr& sprite) {
                auto* item = self.Get();
                // Views are reused while scrolling, so the url captured at the request is compared
                // with the one the row wants now.
                if (!item || item->photoUrl_ != url) return;
                if (auto* target = item->avatarImage.Get()) {
                    target->sprite = sprite;
                    // SetData made its visibility check before this sprite arrived, so it is
                    // repeated here.
                    target->SetEnabled(sprite != nullptr);
                }
            },
            true);
    }
}
