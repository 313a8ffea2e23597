#pragma once
// The shapes the renderer has meshes for. Every unit mesh fits the cube from -0.5 to 0.5; quads
// and discs lie flat in the x–z plane facing +y.
namespace quorvale {

enum class MeshKind { Box, RoundedBox, Cylinder, Sphere, Capsule, Quad, Disc };

}  // namespace quorvale
