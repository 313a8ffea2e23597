#include "platform/render/MeshBuilder.h"

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <map>

namespace quorvale {

namespace {

// The six faces of a cube as (normal, u, v) with cross(u, v) == normal, so a quad walked
// u then v is counter-clockwise seen from outside.
struct Face {
    glm::vec3 n, u, v;
};
constexpr Face kFaces[6] = {
    {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
    {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
};

std::uint32_t Index(std::size_t i) { return static_cast<std::uint32_t>(i); }

// Two triangles over a grid cell whose corners are a (i, j), b (i+1, j), c (i+1, j+1), d (i, j+1).
void AddQuad(MeshData& mesh, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    mesh.indices.insert(mesh.indices.end(), {a, b, c, a, c, d});
}

// A fan from `centre` around a ring of vertices, facing +y when up, -y otherwise.
void AddFan(MeshData& mesh, std::uint32_t centre, std::uint32_t first, int segments, bool up) {
    for (int i = 0; i < segments; ++i) {
        const std::uint32_t a = first + Index(static_cast<std::size_t>(i));
        if (up)
            mesh.indices.insert(mesh.indices.end(), {centre, a + 1, a});
        else
            mesh.indices.insert(mesh.indices.end(), {centre, a, a + 1});
    }
}

// Points around the y axis at radius 0.5: angle 0 on +x, growing towards +z.
glm::vec3 Around(int i, int segments) {
    const float a = glm::two_pi<float>() * static_cast<float>(i) / static_cast<float>(segments);
    return {std::cos(a), 0.0f, std::sin(a)};
}

// Rings of a sphere from the top pole down, sharing vertices within a ring's seam column.
// `corner` gives each ring's corner sign on y (0 for a plain sphere).
void AddSphereRings(MeshData& mesh, int rings, int segments, bool capsule) {
    const std::size_t first = mesh.vertices.size();
    std::vector<int> ringSource;  // ring index on the sphere of each row of vertices
    for (int i = 0; i <= rings; ++i) {
        ringSource.push_back(i);
        // A capsule repeats its equator: once for the upper cap, once for the lower.
        if (capsule && i == rings / 2) ringSource.push_back(i);
    }
    for (std::size_t row = 0; row < ringSource.size(); ++row) {
        const int i = ringSource[row];
        const float phi = glm::pi<float>() * static_cast<float>(i) / static_cast<float>(rings);
        const bool upper = capsule ? row <= static_cast<std::size_t>(rings / 2) : false;
        for (int j = 0; j <= segments; ++j) {
            const glm::vec3 around = Around(j, segments);
            const glm::vec3 normal{std::sin(phi) * around.x, std::cos(phi), std::sin(phi) * around.z};
            MeshVertex vertex;
            vertex.normal = normal;
            if (capsule)
                vertex.corner = {0.0f, upper ? 1.0f : -1.0f, 0.0f};
            else
                vertex.position = normal * 0.5f;
            mesh.vertices.push_back(vertex);
        }
    }
    const std::size_t stride = static_cast<std::size_t>(segments) + 1;
    for (std::size_t row = 0; row + 1 < ringSource.size(); ++row) {
        for (std::size_t j = 0; j < static_cast<std::size_t>(segments); ++j) {
            const std::uint32_t a = Index(first + row * stride + j);
            const std::uint32_t b = Index(first + (row + 1) * stride + j);
            // Down the sphere then around it: around-then-down faces outward.
            mesh.indices.insert(mesh.indices.end(), {a, a + 1, b, a + 1, b + 1, b});
        }
    }
}

}  // namespace

namespace {
// Segments around round kinds at each level of detail; rings pole to pole are half as many.
constexpr int kAround[MeshBuilder::kDetailLevels] = {8, 12, 16, 24, MeshBuilder::kSegments};
// Segments per 45° of a rounded box's bevel at each level; 0 is the chamfer.
constexpr int kBevelSegments[MeshBuilder::kDetailLevels] = {0, 1, 2, 3, MeshBuilder::kRoundSegments};

// Adds a triangle turned to face `outward`.
void AddFacing(MeshData& mesh, std::uint32_t a, std::uint32_t b, std::uint32_t c, const glm::vec3& outward) {
    // Judged on a reference shape: a unit box with a quarter-unit bevel.
    auto at = [&](std::uint32_t i) {
        const MeshVertex& v = mesh.vertices[i];
        return v.position + v.corner * 0.25f + v.normal * 0.25f;
    };
    const glm::vec3 facing = glm::cross(at(b) - at(a), at(c) - at(a));
    if (glm::dot(facing, outward) >= 0.0f)
        mesh.indices.insert(mesh.indices.end(), {a, b, c});
    else
        mesh.indices.insert(mesh.indices.end(), {a, c, b});
}
}  // namespace

MeshData MeshBuilder::Build(MeshKind kind, int detail) {
    detail = std::clamp(detail, 0, kDetailLevels - 1);
    const int around = kAround[detail];
    MeshData mesh;
    switch (kind) {
        case MeshKind::Box: mesh = Box(); break;
        case MeshKind::RoundedBox: mesh = RoundedBox(kBevelSegments[detail]); break;
        case MeshKind::Cylinder: mesh = Cylinder(around); break;
        case MeshKind::Sphere: mesh = Sphere(around / 2, around); break;
        case MeshKind::Capsule: mesh = Capsule(around / 2, around); break;
        case MeshKind::Quad: mesh = Quad(); break;
        case MeshKind::Disc: mesh = Disc(around); break;
    }
    Weld(mesh);
    return mesh;
}

void MeshBuilder::Weld(MeshData& mesh) {
    // Attributes compared at a grid fine enough to tell any two real vertices apart.
    auto key = [](const MeshVertex& v) {
        std::array<std::int64_t, 9> k{};
        const float values[9] = {v.position.x, v.position.y, v.position.z, v.normal.x, v.normal.y,
                                 v.normal.z,   v.corner.x,   v.corner.y,   v.corner.z};
        for (std::size_t i = 0; i < 9; ++i) k[i] = std::llround(static_cast<double>(values[i]) * 1e5);
        return k;
    };
    std::map<std::array<std::int64_t, 9>, std::uint32_t> seen;
    std::vector<MeshVertex> kept;
    std::vector<std::uint32_t> remap(mesh.vertices.size());
    for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
        const auto [at, added] = seen.emplace(key(mesh.vertices[i]), Index(kept.size()));
        if (added) kept.push_back(mesh.vertices[i]);
        remap[i] = at->second;
    }
    std::vector<std::uint32_t> indices;
    indices.reserve(mesh.indices.size());
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const std::uint32_t a = remap[mesh.indices[t]], b = remap[mesh.indices[t + 1]], c = remap[mesh.indices[t + 2]];
        // Triangles that collapsed onto a shared vertex draw nothing.
        if (a == b || b == c || a == c) continue;
        indices.insert(indices.end(), {a, b, c});
    }
    mesh.vertices = std::move(kept);
    mesh.indices = std::move(indices);
}

int MeshBuilder::DetailFor(MeshKind kind, float featurePixels) {
    switch (kind) {
        case MeshKind::Box:
        case MeshKind::Quad: return 0;
        case MeshKind::RoundedBox:
            // A chamfer with smooth normals passes for round up to a few pixels of radius. Past
            // that, n segments per 45° stray from the arc by r (1 - cos(22.5° / n)): about a pixel
            // at 13 pixels for one segment, half a pixel at 26 for two and at 58 for three.
            return featurePixels <= 6.0f    ? 0
                   : featurePixels <= 13.0f ? 1
                   : featurePixels <= 26.0f ? 2
                   : featurePixels <= 58.0f ? 3
                                            : 4;
        default: {
            // Enough segments that the outline strays from the circle by at most half a pixel.
            const float r = std::max(featurePixels, 1.0f);
            const float needed = r <= 0.5f ? 3.0f : glm::pi<float>() / std::acos(std::max(1.0f - 0.5f / r, -1.0f));
            int detail = 0;
            while (detail < kDetailLevels - 1 && static_cast<float>(kAround[detail]) < needed) ++detail;
            return detail;
        }
    }
}

MeshData MeshBuilder::Box() {
    MeshData mesh;
    for (const Face& face : kFaces) {
        const std::uint32_t first = Index(mesh.vertices.size());
        const float signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& s : signs) {
            MeshVertex vertex;
            vertex.position = 0.5f * (face.n + s[0] * face.u + s[1] * face.v);
            vertex.normal = face.n;
            mesh.vertices.push_back(vertex);
        }
        AddQuad(mesh, first, first + 1, first + 2, first + 3);
    }
    return mesh;
}

MeshData MeshBuilder::RoundedBox(int segments) {
    if (segments <= 0) return ChamferedBox();
    // Along each face axis: the half from the -edge to the middle belongs to the - corner, the rest
    // to the + corner; the two middle samples share a normal, and the cell between them is the
    // face's flat part. Angles run from -45° to 45° so neighbouring faces meet on the diagonal.
    struct Sample {
        float sign, slope;
    };
    std::vector<Sample> samples;
    for (int side = 0; side < 2; ++side)
        for (int j = 0; j <= segments; ++j) {
            const float t = static_cast<float>(j) / static_cast<float>(segments);
            const float angle = glm::quarter_pi<float>() * (side == 0 ? t - 1.0f : t);
            samples.push_back({side == 0 ? -1.0f : 1.0f, std::tan(angle)});
        }
    const std::size_t count = samples.size();

    MeshData mesh;
    for (const Face& face : kFaces) {
        const std::size_t first = mesh.vertices.size();
        for (std::size_t j = 0; j < count; ++j)
            for (std::size_t i = 0; i < count; ++i) {
                MeshVertex vertex;
                vertex.normal = glm::normalize(face.n + samples[i].slope * face.u + samples[j].slope * face.v);
                vertex.corner = face.n + samples[i].sign * face.u + samples[j].sign * face.v;
                mesh.vertices.push_back(vertex);
            }
        for (std::size_t j = 0; j + 1 < count; ++j)
            for (std::size_t i = 0; i + 1 < count; ++i) {
                const std::uint32_t a = Index(first + j * count + i);
                AddQuad(mesh, a, a + 1, a + 1 + Index(count), a + Index(count));
            }
    }
    return mesh;
}

MeshData MeshBuilder::ChamferedBox() {
    MeshData mesh;
    // Each face's four corners, carrying the face's normal; the bevel strips and corner triangles
    // between faces blend those normals, so the chamfer shades like a rounded edge.
    auto vertexOf = [&](std::size_t face, const glm::vec3& corner) {
        for (std::size_t i = face * 4; i < face * 4 + 4; ++i)
            if (mesh.vertices[i].corner == corner) return Index(i);
        assert(false && "no such corner on the face");
        return Index(face * 4);
    };
    for (const Face& face : kFaces) {
        const std::uint32_t first = Index(mesh.vertices.size());
        const float signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& sign : signs) mesh.vertices.push_back({glm::vec3(0.0f), face.n, face.n + sign[0] * face.u + sign[1] * face.v});
        AddQuad(mesh, first, first + 1, first + 2, first + 3);
    }
    // The twelve edges: faces a and b meet where both their axes' signs hold.
    for (std::size_t a = 0; a < 6; ++a)
        for (std::size_t b = a + 1; b < 6; ++b) {
            const glm::vec3 na = kFaces[a].n, nb = kFaces[b].n;
            if (glm::dot(na, nb) != 0.0f) continue;
            const glm::vec3 along = glm::cross(na, nb);
            const glm::vec3 c1 = na + nb - along, c2 = na + nb + along;
            const std::uint32_t a1 = vertexOf(a, c1), a2 = vertexOf(a, c2), b1 = vertexOf(b, c1), b2 = vertexOf(b, c2);
            AddFacing(mesh, a1, a2, b2, na + nb);
            AddFacing(mesh, a1, b2, b1, na + nb);
        }
    // The eight corners: one triangle over the three faces that meet there.
    for (float x : {-1.0f, 1.0f})
        for (float y : {-1.0f, 1.0f})
            for (float z : {-1.0f, 1.0f}) {
                const glm::vec3 corner{x, y, z};
                std::uint32_t at[3];
                int found = 0;
                for (std::size_t f = 0; f < 6; ++f)
                    if (glm::dot(kFaces[f].n, corner) > 0.0f) at[found++] = vertexOf(f, corner);
                AddFacing(mesh, at[0], at[1], at[2], corner);
            }
    return mesh;
}

MeshData MeshBuilder::Cylinder(int segments) {
    assert(segments >= 3);
    MeshData mesh;
    // The side: bottom and top rings with outward normals.
    const std::uint32_t side = Index(mesh.vertices.size());
    for (int i = 0; i <= segments; ++i) {
        const glm::vec3 around = Around(i, segments);
        for (float y : {-0.5f, 0.5f}) {
            MeshVertex vertex;
            vertex.position = around * 0.5f + glm::vec3(0.0f, y, 0.0f);
            vertex.normal = around;
            mesh.vertices.push_back(vertex);
        }
    }
    for (int i = 0; i < segments; ++i) {
        const std::uint32_t bottom = side + Index(static_cast<std::size_t>(i) * 2);
        AddQuad(mesh, bottom, bottom + 1, bottom + 3, bottom + 2);
    }
    // The caps: flat fans.
    for (float y : {-0.5f, 0.5f}) {
        const glm::vec3 normal{0.0f, y > 0.0f ? 1.0f : -1.0f, 0.0f};
        const std::uint32_t centre = Index(mesh.vertices.size());
        mesh.vertices.push_back({glm::vec3(0.0f, y, 0.0f), normal, glm::vec3(0.0f)});
        for (int i = 0; i <= segments; ++i)
            mesh.vertices.push_back({Around(i, segments) * 0.5f + glm::vec3(0.0f, y, 0.0f), normal, glm::vec3(0.0f)});
        AddFan(mesh, centre, centre + 1, segments, y > 0.0f);
    }
    return mesh;
}

MeshData MeshBuilder::Sphere(int rings, int segments) {
    assert(rings >= 2 && segments >= 3);
    MeshData mesh;
    AddSphereRings(mesh, rings, segments, false);
    return mesh;
}

MeshData MeshBuilder::Capsule(int rings, int segments) {
    assert(rings >= 2 && rings % 2 == 0 && segments >= 3);
    MeshData mesh;
    AddSphereRings(mesh, rings, segments, true);
    return mesh;
}

MeshData MeshBuilder::Quad() {
    MeshData mesh;
    const glm::vec3 up{0.0f, 1.0f, 0.0f};
    for (const glm::vec3& p : {glm::vec3(-0.5f, 0.0f, -0.5f), glm::vec3(0.5f, 0.0f, -0.5f),
                               glm::vec3(0.5f, 0.0f, 0.5f), glm::vec3(-0.5f, 0.0f, 0.5f)})
        mesh.vertices.push_back({p, up, glm::vec3(0.0f)});
    // Walked -x..+x then -z..+z: counter-clockwise seen from above is 0, 3, 2, 1.
    AddQuad(mesh, 0, 3, 2, 1);
    return mesh;
}

MeshData MeshBuilder::Disc(int segments) {
    assert(segments >= 3);
    MeshData mesh;
    const glm::vec3 up{0.0f, 1.0f, 0.0f};
    mesh.vertices.push_back({glm::vec3(0.0f), up, glm::vec3(0.0f)});
    for (int i = 0; i <= segments; ++i) mesh.vertices.push_back({Around(i, segments) * 0.5f, up, glm::vec3(0.0f)});
    AddFan(mesh, 0, 1, segments, true);
    return mesh;
}

}  // namespace quorvale
