#pragma once
// A box in world space: centre, three unit axes and the half extent along each. Exact tests for
// line casts (slab test in the box's frame) and contacts (separating axes), with closed intervals
// so that touching faces count.
#include <glm/vec3.hpp>

#include <array>

namespace quorvale {

struct OrientedBox {
    glm::vec3 center{0.0f};
    std::array<glm::vec3, 3> axes{glm::vec3(1, 0, 0), glm::vec3(0, 1, 0), glm::vec3(0, 0, 1)};
    glm::vec3 halfExtents{0.5f};
    // The world-axis bounds of the box.
    glm::vec3 min{-0.5f};
    glm::vec3 max{0.5f};
    // The axes are the world axes in some order and sign, so the bounds are the box itself.
    bool axisAligned = true;

    // Axis components this close to 0 are taken as 0, so quarter turns give exact world axes.
    static constexpr float kAxisSnap = 1e-6f;
    // Boxes this close count as touching, to absorb rounding in transforms.
    static constexpr float kContactSlop = 1e-5f;

    // Builds centre, axes and extents from the box's world transform columns.
    static OrientedBox FromColumns(const glm::vec3& center, const std::array<glm::vec3, 3>& columns,
                                   const std::array<glm::vec3, 3>& fallbackAxes);

    // Boundary included.
    bool Contains(const glm::vec3& point) const;
    // Where the segment start + t * delta, t in [0, 1], first enters the box. False when it misses
    // or when the start lies inside the box (boundary included).
    bool SegmentEntry(const glm::vec3& start, const glm::vec3& delta, float& entry) const;
    // Overlap or touch, by the separating axis test.
    static bool Touch(const OrientedBox& a, const OrientedBox& b);
    static bool BoundsTouch(const OrientedBox& a, const OrientedBox& b);
};

}  // namespace quorvale
