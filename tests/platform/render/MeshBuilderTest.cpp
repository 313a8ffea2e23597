#include "platform/render/MeshBuilder.h"
#include "platform/render/MeshShape.h"

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include <cmath>
#include <string>

namespace quorvale {
namespace {

struct KindCase {
    MeshKind kind;
    std::string name;
    glm::vec3 size;
    float bevel;
};

std::string Name(const ::testing::TestParamInfo<KindCase>& info) { return info.param.name; }

class MeshKindTest : public ::testing::TestWithParam<KindCase> {
protected:
    MeshShape Shape() const { return MeshShape::For(GetParam().kind, GetParam().size, GetParam().bevel); }
};

// Every level of every kind: unit normals, indices in range, triangles wound counter-clockwise
// seen from the side their normals face, and vertices within the box the size gives.
TEST_P(MeshKindTest, IsClosedOverItsBoundsWithOutwardTriangles) {
    const MeshShape shape = Shape();
    for (int detail = 0; detail < MeshBuilder::kDetailLevels; ++detail) {
        SCOPED_TRACE("detail " + std::to_string(detail));
        const MeshData mesh = MeshBuilder::Build(GetParam().kind, detail);
        ASSERT_FALSE(mesh.vertices.empty());
        ASSERT_EQ(mesh.indices.size() % 3, 0u);
        glm::vec3 low(1e9f), high(-1e9f);
        for (const MeshVertex& v : mesh.vertices) {
            ASSERT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
            ASSERT_NEAR(glm::length(shape.Normal(v)), 1.0f, 1e-4f);
            const glm::vec3 p = shape.Position(v);
            low = glm::min(low, p);
            high = glm::max(high, p);
        }
        const glm::vec3 half = shape.size * 0.5f;
        for (int axis = 0; axis < 3; ++axis) {
            // Flat kinds have no height: their vertices all lie at y = 0.
            const float extent = half[axis];
            EXPECT_NEAR(high[axis], extent, 1e-4f) << "axis " << axis;
            EXPECT_NEAR(low[axis], half[axis] == 0.0f ? 0.0f : -extent, 1e-4f) << "axis " << axis;
        }
        int inward = 0;
        for (std::size_t t = 0; t < mesh.indices.size(); t += 3) {
            for (int k = 0; k < 3; ++k) ASSERT_LT(mesh.indices[t + k], mesh.vertices.size());
            const MeshVertex &a = mesh.vertices[mesh.indices[t]], &b = mesh.vertices[mesh.indices[t + 1]],
                             &c = mesh.vertices[mesh.indices[t + 2]];
            const glm::vec3 facing = glm::cross(shape.Position(b) - shape.Position(a), shape.Position(c) - shape.Position(a));
            if (glm::length(facing) < 1e-7f) continue;  // a sliver at a pole or a fully rounded edge
            inward += glm::dot(facing, shape.Normal(a) + shape.Normal(b) + shape.Normal(c)) <= 0.0f;
        }
        EXPECT_EQ(inward, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, MeshKindTest,
    ::testing::Values(KindCase{MeshKind::Box, "Box", {2.0f, 1.0f, 0.5f}, 0.0f},
                      KindCase{MeshKind::RoundedBox, "RoundedBox", {0.94f, 0.3f, 0.94f}, 0.1f},
                      // A bevel past half the thinnest side is held to it: the box is still within bounds.
                      KindCase{MeshKind::RoundedBox, "RoundedBoxBevelTooLarge", {1.0f, 0.2f, 1.0f}, 0.5f},
                      KindCase{MeshKind::Cylinder, "Cylinder", {0.46f, 0.08f, 0.46f}, 0.0f},
                      KindCase{MeshKind::Sphere, "Sphere", {0.8f, 0.6f, 0.8f}, 0.0f},
                      KindCase{MeshKind::Capsule, "Capsule", {0.62f, 0.78f, 0.62f}, 0.0f},
                      KindCase{MeshKind::Capsule, "CapsuleShorterThanWide", {1.0f, 0.4f, 1.0f}, 0.0f},
                      KindCase{MeshKind::Quad, "Quad", {1.0f, 0.0f, 2.0f}, 0.0f},
                      KindCase{MeshKind::Disc, "Disc", {0.6f, 0.0f, 0.6f}, 0.0f}),
    Name);

TEST(RoundedBox, KeepsOneBevelRadiusWhateverItsSize) {
    const MeshData mesh = MeshBuilder::RoundedBox(3);
    const MeshShape shape = MeshShape::For(MeshKind::RoundedBox, {3.0f, 1.0f, 1.0f}, 0.2f);
    // Vertices facing straight along +x lie on the flat end; those on the bevel curve inward from
    // the edge by exactly the radius, the same on the long and the short sides.
    for (const MeshVertex& v : mesh.vertices) {
        const glm::vec3 p = shape.Position(v);
        if (v.normal.x > 0.999f) {
            EXPECT_NEAR(p.x, 1.5f, 1e-5f);
        }
        if (v.normal.y > 0.999f) {
            EXPECT_NEAR(p.y, 0.5f, 1e-5f);
        }
        const glm::vec3 centre = v.corner * (shape.size * 0.5f - shape.bevel);
        EXPECT_NEAR(glm::distance(p, centre), 0.2f, 1e-5f);
    }
}

TEST(MeshBuilder, WeldingSharesVerticesButKeepsTheSurface) {
    MeshData sphere = MeshBuilder::Sphere(8, 12);
    const std::size_t before = sphere.vertices.size();
    MeshBuilder::Weld(sphere);
    // The poles' rings and the seam column collapse.
    EXPECT_LT(sphere.vertices.size(), before);
    for (std::size_t t = 0; t < sphere.indices.size(); t += 3) {
        EXPECT_NE(sphere.indices[t], sphere.indices[t + 1]);
        EXPECT_NE(sphere.indices[t + 1], sphere.indices[t + 2]);
        EXPECT_NE(sphere.indices[t], sphere.indices[t + 2]);
    }
    EXPECT_EQ(MeshBuilder::ChamferedBox().vertices.size(), 24u);
    EXPECT_EQ(MeshBuilder::ChamferedBox().indices.size(), 44u * 3);
}

TEST(MeshBuilder, DetailGrowsWithSizeOnScreen) {
    for (MeshKind kind : {MeshKind::RoundedBox, MeshKind::Sphere, MeshKind::Cylinder, MeshKind::Capsule, MeshKind::Disc}) {
        int previous = 0;
        for (float pixels : {0.5f, 3.0f, 8.0f, 20.0f, 40.0f, 80.0f, 400.0f}) {
            const int detail = MeshBuilder::DetailFor(kind, pixels);
            EXPECT_GE(detail, previous);
            EXPECT_LT(detail, MeshBuilder::kDetailLevels);
            previous = detail;
        }
        EXPECT_EQ(MeshBuilder::DetailFor(kind, 0.5f), 0);
        EXPECT_GE(previous, 3) << "a large round part gets fine detail";
    }
    EXPECT_EQ(MeshBuilder::DetailFor(MeshKind::Box, 400.0f), 0);
}

}  // namespace
}  // namespace quorvale
