#include "platform/ui/ParticleSystem.h"

#include "platform/engine/Engine.h"
#include "platform/engine/RandomSource.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Corvel {

void ParticleSystem::Awake() {
    if (playOnAwake) Play();
}

void ParticleSystem::Play() { playing_ = true; }

void ParticleSystem::Stop() {
    playing_ = false;
    emissionDebt_ = 0;
}

void ParticleSystem::Emit(int count) {
    auto& random = engine().Random();
    for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) {
        const float degrees = directionDegrees + (random.Value() - 0.5f) * spreadDegrees;
        const float radians = degrees * std::numbers::pi_v<float> / 180;
        particles_.push_back({{}, {std::cos(radians) * startSpeed, std::sin(radians) * startSpeed}, 0, startLifetime});
    }
}

void ParticleSystem::Update() {
    const float dt = static_cast<float>(engine().DeltaTime());
    for (auto& p : particles_) {
        p.age += dt;
        p.velocity = p.velocity + gravity * dt;
        p.position = p.position + p.velocity * dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
    if (!playing_ || emissionRate <= 0) return;
    emissionDebt_ += emissionRate * dt;
    const int due = static_cast<int>(emissionDebt_);
    emissionDebt_ -= static_cast<float>(due);
    Emit(due);
}

float ParticleSystem::SizeOf(const Particle& p) const {
    const float t = p.lifetime > 0 ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 1.0f;
    return startSize + (endSize - startSize) * t;
}

Color ParticleSystem::ColorOf(const Particle& p) const {
    const float t = p.lifetime > 0 ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 1.0f;
    auto mix = [t](float a, float b) { return a + (b - a) * t; };
    return {mix(startColor.r, endColor.r), mix(startColor.g, endColor.g), mix(startColor.b, endColor.b),
            mix(startColor.a, endColor.a)};
}

}  // namespace Corvel
