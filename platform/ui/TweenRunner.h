#pragma once
// TweenRunner: the per-frame animator that steps the tweens of one engine, in the order they were
// made. Registered on the engine on first use (Engine::Animator<TweenRunner>()).

#include "platform/engine/FrameAnimator.h"
#include "platform/ui/Tween.h"

#include <vector>

namespace Corvel {

class Engine;

class TweenRunner : public FrameAnimator {
public:
    static TweenRunner& Of(Engine& engine);

    void Add(TweenPtr tween);
    // Kills every running tween linked to `target`.
    void KillLinked(const RefTarget& target, bool complete = false);
    void KillAll(bool complete = false);
    // Tweens that have not ended.
    std::size_t ActiveCount() const;

    void Animate(const FrameTime& time) override;

private:
    std::vector<TweenPtr> tweens_;
};

}  // namespace Corvel
