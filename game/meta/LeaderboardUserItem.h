#pragma once
// LeaderboardUserItem: one row of the leaderboard: place, score (a whole score without
// decimals), name and avatar, the player's own row highlighted. The row's profile JSON is read
// into LeaderboardUserInfo; text that is not a JSON object, or values of the wrong kind, read as
// missing. A photo that arrives after the view was reused for another row is not shown.
//
// LeaderUser is a row view whose fill does nothing (not used by the game).

#include "backend/api/LeaderboardRecord.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <string>

class LeaderboardUserItem : public Corvel::Component {
public:
    struct LeaderboardUserInfo {
        int id = 0;
        std::string name;
        std::string photoSmall;
        int avatarID = 0;

        static LeaderboardUserInfo FromJson(const std::string& text);
    };

    // "{0}" of a score: a whole number shows no decimals.
    static std::string ScoreText(float score);

    Corvel::Ref<Corvel::Text> placeText, scoreText, nameText;  // each may be empty
    Corvel::Ref<Corvel::Image> avatarImage;                    // may be empty
    Corvel::Ref<Corvel::GameObject> userBackground;            // may be empty

    void SetData(const Corvel::Brivo::LeaderboardRecord& record);

private:
    void Fill(const Corvel::Brivo::LeaderboardRecord& record);

    std::string photoUrl_;
};

class LeaderUser : public Corvel::Component {
public:
    void SetData(const Corvel::Brivo::LeaderboardRecord&) {}
};
