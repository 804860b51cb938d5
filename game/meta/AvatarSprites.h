#pragma once
// AvatarSprites: the scene's list of avatar pictures. Avatar numbers start at 1: number n is
// picture n - 1. mInstance is the latest created list (null once it is destroyed). Main thread
// only.

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Sprite.h"

#include <vector>

class AvatarSprites : public Corvel::Component {
public:
    static inline Corvel::Ref<AvatarSprites> mInstance;

    std::vector<Corvel::SpritePtr> sprites;

    // Picture avatarID - 1; none without a list or for a number outside 1..count.
    static Corvel::SpritePtr GetSprite(int avatarID);
    static int GetSpriteCount();
    // The picture a player without a chosen one gets: number (id mod count) + 1; none without
    // pictures.
    static Corvel::SpritePtr ForId(long long id);

protected:
    void Awake() override { mInstance = this; }
};
