/*
 * Geometry of oriented boxes for casts and contacts. Snapped and ColumnAxis clean up the axes a
 * box is built from, so that unrotated and quarter-turned boxes can be recognised as axis-aligned.
 * The point and segment tests project onto those axes and compare with the half extents. Touch
 * tries the cheap bounds test first and goes on to the separating axes only when a box is tilted.
 */
#include "platform/physics/OrientedBox.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace quorvale {

glm::vec3 OrientedBox::Snapped(glm::vec3 axis) {
    int nonZero = 0;
    int last = 0;
    for (int k = 0; k < 3; ++k) {
        if (std::abs(axis[k]) < kAxisSnap)
            axis[k] = 0.0f;
        else {
            ++nonZero;
            last = k;
        }
    }
    // With one component left the length must be 1, so (1e-7, 0.9999999, 0) becomes exactly (0, 1,
    // 0). Other axes are not normalised again.
    if (nonZero == 1) axis[last] = axis[last] > 0.0f ? 1.0f : -1.0f;
    return axis;
}

bool OrientedBox::ColumnAxis(const glm::vec3& column, glm::vec3& axis, float& length) {
    length = glm::length(column);
    // Negated so that NaN, for which every comparison is false, is refused as well.
    if (!(length > 0.0f)) return false;
    // Along one world axis, the usual case: the division and the snap would give that axis
    // exactly (its component divided by the length is about ±1, the zeros stay below the snap).
    const int zeros = (column.x == 0.0f) + (column.y == 0.0f) + (column.z == 0.0f);
    if (zeros == 2 && std::isfinite(length)) {
        const int k = column.x != 0.0f ? 0 : column.y != 0.0f ? 1 : 2;
        axis = glm::vec3(0.0f);
        axis[k] = column[k] > 0.0f ? 1.0f : -1.0f;
        return true;
    }
    axis = Snapped(column / length);
    return true;
}

bool OrientedBox::Contains(const glm::vec3& point) const {
    const glm::vec3 offset = point - center;
    for (int i = 0; i < 3; ++i)
        if (std::abs(glm::dot(offset, axes[i])) > halfExtents[i]) return false;
    return true;
}

bool OrientedBox::SegmentEntry(const glm::vec3& start, const glm::vec3& delta, float& entry) const {
    const glm::vec3 offset = start - center;
    glm::vec3 local;
    bool inside = true;
    for (int i = 0; i < 3; ++i) {
        local[i] = glm::dot(offset, axes[i]);
        inside = inside && std::abs(local[i]) <= halfExtents[i];
    }
    // A start on the surface counts as inside, so a segment leaving from a face does not hit that
    // box.
    if (inside) return false;

    float enter = 0.0f;
    float leave = 1.0f;
    for (int i = 0; i < 3; ++i) {
        const float along = glm::dot(delta, axes[i]);
        const float h = halfExtents[i];
        // Parallel to this pair of faces: dividing would fail, and the segment is either outside
        // them throughout or not limited by them.
        if (along == 0.0f) {
            if (std::abs(local[i]) > h) return false;
            continue;
        }
        // The fractions at which the segment crosses the two faces. From -3 moving by 4 against a
        // half extent of 1 they are 0.5 and 1, so it enters halfway. Moving the other way gives
        // them in reverse order, hence the swap.
        float t0 = (-h - local[i]) / along;
        float t1 = (h - local[i]) / along;
        if (t0 > t1) std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        if (enter > leave) return false;
    }
    entry = enter;
    return true;
}

bool OrientedBox::BoundsTouch(const OrientedBox& a, const OrientedBox& b) {
    return a.min.x <= b.max.x + kContactSlop && b.min.x <= a.max.x + kContactSlop &&
           a.min.y <= b.max.y + kContactSlop && b.min.y <= a.max.y + kContactSlop &&
           a.min.z <= b.max.z + kContactSlop && b.min.z <= a.max.z + kContactSlop;
}

bool OrientedBox::Touch(const OrientedBox& a, const OrientedBox& b) {
    if (!BoundsTouch(a, b)) return false;
    if (a.axisAligned && b.axisAligned) return true;

    // Separating axes: the three face normals of each box and the nine edge cross products,
    // expressed in a's frame. The small term added to |R| keeps near-parallel edges from
    // producing a cross product too short to be trusted.
    constexpr float kParallel = 1e-6f;
    float r[3][3];
    float absR[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            r[i][j] = glm::dot(a.axes[i], b.axes[j]);
            absR[i][j] = std::abs(r[i][j]) + kParallel;
        }
    // The offset between centres, in a's frame like the matrix r.
    const glm::vec3 d = b.center - a.center;
    const float t[3] = {glm::dot(d, a.axes[0]), glm::dot(d, a.axes[1]), glm::dot(d, a.axes[2])};
    const glm::vec3& ea = a.halfExtents;
    const glm::vec3& eb = b.halfExtents;
    const float slop = kContactSlop;

    // On a's normals: with half extents of 0.5 each, aligned centres 1.1 apart exceed the reach of
    // 1.0 and are separated.
    for (int i = 0; i < 3; ++i) {
        const float rb = eb[0] * absR[i][0] + eb[1] * absR[i][1] + eb[2] * absR[i][2];
        if (std::abs(t[i]) > ea[i] + rb + slop) return false;
    }
    // On b's normals, column j of r turns the offset into b's frame.
    for (int j = 0; j < 3; ++j) {
        const float ra = ea[0] * absR[0][j] + ea[1] * absR[1][j] + ea[2] * absR[2][j];
        const float tj = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
        if (std::abs(tj) > ra + eb[j] + slop) return false;
    }
    // The cross product is perpendicular to both edges that form it, so only the other two extents
    // of each box count. It is not normalised; offset and reaches carry the same factor.
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3;
        const int i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3;
            const int j2 = (j + 2) % 3;
            const float ra = ea[i1] * absR[i2][j] + ea[i2] * absR[i1][j];
            const float rb = eb[j1] * absR[i][j2] + eb[j2] * absR[i][j1];
            const float tl = t[i2] * r[i1][j] - t[i1] * r[i2][j];
            if (std::abs(tl) > ra + rb + slop) return false;
        }
    }
    return true;
}

}  // namespace quorvale
