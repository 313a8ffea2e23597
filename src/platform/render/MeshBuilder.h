#pragma once
// Builds the unit meshes of every MeshKind, each at a few levels of detail. They are built once
// per renderer and shared by all objects; their size comes from MeshShape at draw time. Round
// parts get as many segments as their size on screen needs: vertices are what a software
// rasteriser spends most of a frame on.
#include "platform/render/MeshData.h"
#include "platform/render/MeshKind.h"

namespace quorvale {

class MeshBuilder {
public:
    static constexpr int kRoundSegments = 4;  // per 45° of a rounded box's bevel
    static constexpr int kSegments = 32;      // around cylinders, spheres, capsules and discs
    static constexpr int kRings = 16;         // pole to pole on spheres and capsules
    static constexpr int kDetailLevels = 5;

    // The mesh of a kind at a level of detail, 0 (coarsest) to kDetailLevels - 1.
    static MeshData Build(MeshKind kind, int detail = kDetailLevels - 1);
    // The level a round part needs when it is `featurePixels` across on screen: the bevel radius
    // of a rounded box, the radius of the other round kinds.
    static int DetailFor(MeshKind kind, float featurePixels);

    // Merges vertices that are the same in every attribute, so each is shaded once.
    static void Weld(MeshData& mesh);

    static MeshData Box();
    // A box whose edges and corners are rounded: every vertex carries the sign of its corner and
    // the bevel's normal, so one mesh serves any size and bevel radius. `segments` per 45° of the
    // bevel; 0 gives the chamfered box.
    static MeshData RoundedBox(int segments = kRoundSegments);
    // The coarsest rounded box: flat faces joined by chamfers whose normals blend from face to
    // face; 24 vertices and 44 triangles.
    static MeshData ChamferedBox();
    static MeshData Cylinder(int segments = kSegments);
    static MeshData Sphere(int rings = kRings, int segments = kSegments);
    // A cylinder with hemispherical ends, built like the rounded box along y.
    static MeshData Capsule(int rings = kRings, int segments = kSegments);
    static MeshData Quad();
    static MeshData Disc(int segments = kSegments);
};

}  // namespace quorvale
