#include "platform/render/ParticleBurst.h"

#include "platform/render/ParticleSystem.h"
#include "platform/runtime/SceneObject.h"

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>

namespace quorvale {

namespace {

// A small counter-based generator: the same (seed, particle, draw) always gives the same number.
float Unit(std::uint32_t seed, int particle, int draw) {
    std::uint64_t z = (static_cast<std::uint64_t>(seed) << 32) ^
                      (static_cast<std::uint64_t>(static_cast<std::uint32_t>(particle)) * 0x9E3779B97F4A7C15ULL) ^
                      static_cast<std::uint64_t>(draw) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z ^= z >> 31;
    return static_cast<float>(z >> 40) / static_cast<float>(1ULL << 24);
}

}  // namespace

std::uint32_t ParticleBurst::Seed(const ParticleSystem& system) {
    std::uint32_t hash = 2166136261u;  // FNV-1a over the name
    for (unsigned char c : system.Object().name) hash = (hash ^ c) * 16777619u;
    return hash ^ (static_cast<std::uint32_t>(system.PlayCount()) * 0x9E3779B9u);
}

void ParticleBurst::Evaluate(const ParticleSystem& system, const glm::vec3& origin, std::uint32_t seed, float elapsed,
                             std::vector<Particle>& out) {
    const float lifetime = std::max(system.lifetime, 1e-3f);
    const float window = std::max(system.duration, 0.0f) * kEmissionShare;
    for (int i = 0; i < system.count; ++i) {
        const float age = elapsed - Unit(seed, i, 0) * window;
        if (age < 0.0f || age >= lifetime) continue;
        // A direction over the upper part of the sphere, so bursts fan up and out.
        const float yaw = Unit(seed, i, 1) * glm::two_pi<float>();
        const float rise = 0.15f + 0.85f * Unit(seed, i, 2);
        const float across = std::sqrt(1.0f - rise * rise);
        const glm::vec3 direction{across * std::cos(yaw), rise, across * std::sin(yaw)};
        const float speed = system.speed * (0.55f + 0.45f * Unit(seed, i, 3));
        const float life = age / lifetime;
        // Drag: particles slow as they age, covering three quarters of the undragged distance.
        const float travelled = speed * age * (1.0f - 0.5f * life);
        Particle particle;
        particle.position = origin + direction * travelled;
        particle.size = system.size * (0.7f + 0.6f * Unit(seed, i, 4)) * (1.0f - 0.6f * life);
        particle.color = system.color;
        particle.color.a *= (1.0f - life) * (1.0f - life);
        out.push_back(particle);
    }
}

}  // namespace quorvale
