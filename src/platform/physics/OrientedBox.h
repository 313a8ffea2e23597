#pragma once
// A box in world space: centre, three unit axes and the half extent along each. Exact tests for
// line casts (slab test in the box's frame) and contacts (separating axes), with closed intervals
// so that touching faces count.
#include <glm/common.hpp>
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

    // Builds centre, axes and extents from the box's world transform columns. A column without
    // length (a box squashed flat on that axis) takes the direction fallbackAxis(i) gives; it is
    // called only for such a column.
    template <typename FallbackAxis>
    static OrientedBox FromColumns(const glm::vec3& center, const std::array<glm::vec3, 3>& columns,
                                   FallbackAxis&& fallbackAxis);

    // Boundary included.
    bool Contains(const glm::vec3& point) const;
    // Where the segment start + t * delta, t in [0, 1], first enters the box. False when it misses
    // or when the start lies inside the box (boundary included).
    bool SegmentEntry(const glm::vec3& start, const glm::vec3& delta, float& entry) const;
    // Overlap or touch, by the separating axis test.
    static bool Touch(const OrientedBox& a, const OrientedBox& b);
    static bool BoundsTouch(const OrientedBox& a, const OrientedBox& b);

    // Snaps rounding noise off an axis; an axis left with one component becomes exactly ±1 on it.
    static glm::vec3 Snapped(glm::vec3 axis);
    // A column's length and snapped direction; false when it has no length (or is not a number).
    static bool ColumnAxis(const glm::vec3& column, glm::vec3& axis, float& length);
    static bool IsWorldAxis(const glm::vec3& axis) {
        return (axis.x != 0.0f) + (axis.y != 0.0f) + (axis.z != 0.0f) == 1;
    }
};

template <typename FallbackAxis>
OrientedBox OrientedBox::FromColumns(const glm::vec3& boxCenter, const std::array<glm::vec3, 3>& columns,
                                     FallbackAxis&& fallbackAxis) {
    OrientedBox box;
    box.center = boxCenter;
    box.axisAligned = true;
    glm::vec3 reach{0.0f};
    for (int i = 0; i < 3; ++i) {
        float length = 0.0f;
        // A box squashed flat on an axis keeps the direction of its rotation there.
        if (!ColumnAxis(columns[i], box.axes[i], length)) box.axes[i] = Snapped(fallbackAxis(i));
        box.halfExtents[i] = 0.5f * length;
        box.axisAligned = box.axisAligned && IsWorldAxis(box.axes[i]);
        reach += glm::abs(box.axes[i]) * box.halfExtents[i];
    }
    box.min = boxCenter - reach;
    box.max = boxCenter + reach;
    return box;
}

}  // namespace quorvale
