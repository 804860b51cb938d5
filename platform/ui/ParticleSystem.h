#pragma once
// ParticleSystem: simple square particles in the object's local units. Each particle starts at the
// origin with a speed in a random direction within `spreadDegrees` around `directionDegrees`
// (0 to the right, 90 up), falls under `gravity`, shrinks to endSize and fades to endColor over its
// lifetime, and is dropped at the end of it. Particles move in Update on scaled time; random
// values come from the engine's random source, so a test can script them.

#include "platform/engine/Component.h"
#include "platform/ui/Vector2.h"

#include <vector>

namespace Corvel {

struct Particle {
    Vector2 position;
    Vector2 velocity;
    float age = 0;       // seconds
    float lifetime = 1;  // seconds
};

class ParticleSystem : public Component {
public:
    float startLifetime = 1;  // seconds
    float startSpeed = 100;   // units per second
    float startSize = 10, endSize = 10;
    Color startColor, endColor{1, 1, 1, 0};
    Vector2 gravity;              // units per second squared
    float directionDegrees = 90;
    float spreadDegrees = 360;
    float emissionRate = 0;       // particles per second while playing
    int maxParticles = 200;
    bool playOnAwake = false;

    void Play();
    void Stop();
    bool IsPlaying() const { return playing_; }
    // Emits `count` particles at once (a burst), within maxParticles.
    void Emit(int count);
    const std::vector<Particle>& Particles() const { return particles_; }
    // Size and colour of a particle at its age.
    float SizeOf(const Particle& p) const;
    Color ColorOf(const Particle& p) const;

protected:
    void Awake() override;
    void Update() override;

private:
    bool playing_ = false;
    float emissionDebt_ = 0;
    std::vector<Particle> particles_;
};

}  // namespace Corvel
