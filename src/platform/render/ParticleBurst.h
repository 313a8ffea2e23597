#pragma once
// The particles of a playing ParticleSystem at a moment of its play. Every particle follows from
// the seed, so a play looks the same each time it is drawn at the same elapsed time: the seed is
// taken from the object's name and the system's play count, never from memory addresses.
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <vector>

namespace quorvale {

class ParticleSystem;

class ParticleBurst {
public:
    // Particles leave during the first part of the effect's duration.
    static constexpr float kEmissionShare = 0.3f;

    struct Particle {
        glm::vec3 position{0.0f};
        float size = 0.0f;  // world units
        glm::vec4 color{1.0f};
    };

    static std::uint32_t Seed(const ParticleSystem& system);
    // Appends the particles alive `elapsed` seconds into a play from `origin`.
    static void Evaluate(const ParticleSystem& system, const glm::vec3& origin, std::uint32_t seed, float elapsed,
                         std::vector<Particle>& out);
};

}  // namespace quorvale
