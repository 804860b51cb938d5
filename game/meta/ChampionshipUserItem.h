#pragma once
// ChampionshipUserItem: one row of the championship table: place, points, prize, name and
// avatar, with the player's own row highlighted. A photo that arrives after the view was reused
// for another row is not shown.

#include "game/meta/ChampionshipController.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <string>

class ChampionshipUserItem : public Corvel::Component {
public:
    // The profile keys of a row; the game reads them through the social profile.
    struct ChampUserInfo {
        int id = 0;
        std::string first_name;
        std::string photo_small;
    };

    Corvel::Ref<Corvel::Text> placeText, scoreText, coinText, nameText;  // each may be empty
    Corvel::Ref<Corvel::Image> avatarImage;                              // may be empty
    Corvel::Ref<Corvel::GameObject> userBackground;

    void SetData(const ChampPlayerFullInfo& row, int dataIndex);

private:
    void Fill(const ChampPlayerFullInfo& row, int dataIndex);

    std::string photoUrl_;  // the photo this view waits for
};
