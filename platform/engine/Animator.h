#pragma once
// Animator: the state of a scene object's animation as the game sees it: the state playing on each
// layer (by its full path) and how far into it (normalised time, 0 to 1). The host does not run
// clips; the game restarts states and reads them back. Main thread only.

#include "platform/engine/Component.h"

#include <map>
#include <string>

namespace Corvel {

class Animator : public Component {
public:
    struct StateInfo {
        std::string fullPath;
        float normalizedTime = 0;
    };

    // The state playing on a layer (empty path when none was set).
    StateInfo GetCurrentStateInfo(int layer) const {
        auto it = layers_.find(layer);
        return it == layers_.end() ? StateInfo{} : it->second;
    }
    // Starts the state `fullPath` on `layer` at `normalizedTime`.
    void Play(const std::string& fullPath, int layer, float normalizedTime) {
        layers_[layer] = StateInfo{fullPath, normalizedTime};
    }

private:
    std::map<int, StateInfo> layers_;
};

}  // namespace Corvel
