#include "game/meta/AvatarSprites.h"

Corvel::SpritePtr AvatarSprites::GetSprite(int avatarID) {
    auto* list = mInstance.Get();
    if (!list || avatarID < 1 || avatarID > static_cast<int>(list->sprites.size())) return nullptr;
    return list->sprites[static_cast<std::size_t>(avatarID - 1)];
}

int AvatarSprites::GetSpriteCount() {
    auto* list = mInstance.Get();
    return list ? static_cast<int>(list->sprites.size()) : 0;
}

Corvel::SpritePtr AvatarSprites::ForId(long long id) {
    const int count = GetSpriteCount();
    if (count == 0) return nullptr;
    // Ids are never negative on the server; a negative one still lands inside the list.
    const long long n = ((id % count) + count) % count;
    return GetSprite(static_cast<int>(n) + 1);
}
