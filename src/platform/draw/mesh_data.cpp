#include "platform/draw/mesh_data.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace {

constexpr float kPi = 3.14159265358979f;

// Segments round and rings from pole to pole, by detail level: few even at the finest, since a
// city holds thousands of shapes and llvmpipe transforms every vertex on the CPU.
struct Roundness {
    int segments;
    int rings;
};
// Segments stay a multiple of four, so every level spans the unit cube.
constexpr Roundness kRoundness[kMeshDetails] = {{16, 10}, {12, 6}, {8, 4}, {4, 2}};

void add_quad(MeshData& m, Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 normal) {
    // a b c d go round the quad; flip the order if it would face inwards.
    if (glm::dot(glm::cross(b - a, c - a), normal) < 0.0f) std::swap(b, d);
    const auto base = static_cast<uint32_t>(m.vertices.size());
    for (const Vector3& p : {a, b, c, d}) m.vertices.push_back({p, normal});
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// Appends triangle indices for a grid of (rows + 1) x (columns + 1) vertices that starts at
// base, choosing the winding that faces along the vertex normals.
void add_grid(MeshData& m, uint32_t base, int rows, int columns) {
    const auto stride = static_cast<uint32_t>(columns + 1);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            uint32_t i0 = base + static_cast<uint32_t>(r) * stride + static_cast<uint32_t>(c);
            uint32_t i1 = i0 + 1, i2 = i0 + stride, i3 = i2 + 1;
            for (auto tri : {std::array<uint32_t, 3>{i0, i2, i1}, std::array<uint32_t, 3>{i1, i2, i3}}) {
                const Vector3 a = m.vertices[tri[0]].position, b = m.vertices[tri[1]].position,
                              c2 = m.vertices[tri[2]].position;
                const Vector3 n = m.vertices[tri[0]].normal + m.vertices[tri[1]].normal + m.vertices[tri[2]].normal;
                const Vector3 face = glm::cross(b - a, c2 - a);
                if (glm::dot(face, face) < 1e-12f) continue;  // collapsed at a pole
                if (glm::dot(face, n) < 0.0f) std::swap(tri[1], tri[2]);
                m.indices.insert(m.indices.end(), tri.begin(), tri.end());
            }
        }
    }
}

MeshData box() {
    MeshData m;
    const float h = 0.5f;
    for (int axis = 0; axis < 3; ++axis) {
        for (float sign : {-1.0f, 1.0f}) {
            Vector3 n(0.0f);
            n[axis] = sign;
            Vector3 u(0.0f), v(0.0f);
            u[(axis + 1) % 3] = h;
            v[(axis + 2) % 3] = h;
            const Vector3 c = n * h;
            add_quad(m, c - u - v, c + u - v, c + u + v, c - u + v, n);
        }
    }
    return m;
}

MeshData plane() {
    MeshData m;
    add_quad(m, {-0.5f, 0.0f, -0.5f}, {0.5f, 0.0f, -0.5f}, {0.5f, 0.0f, 0.5f}, {-0.5f, 0.0f, 0.5f}, {0.0f, 1.0f, 0.0f});
    return m;
}

// A surface of revolution about Y: profile points (radius, height, normal in the r-y plane).
struct ProfilePoint {
    float radius, y, normal_r, normal_y;
};

void add_revolution(MeshData& m, const std::vector<ProfilePoint>& profile, int segments) {
    const auto base = static_cast<uint32_t>(m.vertices.size());
    for (const ProfilePoint& p : profile) {
        for (int s = 0; s <= segments; ++s) {
            const float a = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
            const float cx = std::cos(a), sz = std::sin(a);
            m.vertices.push_back({{p.radius * cx, p.y, p.radius * sz},
                                  glm::normalize(Vector3(p.normal_r * cx, p.normal_y, p.normal_r * sz))});
        }
    }
    add_grid(m, base, static_cast<int>(profile.size()) - 1, segments);
}

void add_disc(MeshData& m, float y, float normal_y, int segments) {
    const auto centre = static_cast<uint32_t>(m.vertices.size());
    const Vector3 n(0.0f, normal_y, 0.0f);
    m.vertices.push_back({{0.0f, y, 0.0f}, n});
    for (int s = 0; s <= segments; ++s) {
        const float a = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
        m.vertices.push_back({{0.5f * std::cos(a), y, 0.5f * std::sin(a)}, n});
    }
    for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
        uint32_t a = centre, b = centre + 1 + s, c = centre + 2 + s;
        if (glm::dot(glm::cross(m.vertices[b].position - m.vertices[a].position,
                                m.vertices[c].position - m.vertices[a].position), n) < 0.0f)
            std::swap(b, c);
        m.indices.insert(m.indices.end(), {a, b, c});
    }
}

MeshData sphere(const Roundness& round) {
    MeshData m;
    std::vector<ProfilePoint> profile;
    for (int r = 0; r <= round.rings; ++r) {
        const float phi = kPi * static_cast<float>(r) / static_cast<float>(round.rings);  // 0 at the bottom pole
        const float nr = std::sin(phi), ny = -std::cos(phi);
        profile.push_back({0.5f * nr, 0.5f * ny, nr, ny});
    }
    add_revolution(m, profile, round.segments);
    return m;
}

MeshData cylinder(const Roundness& round) {
    MeshData m;
    add_revolution(m, {{0.5f, -0.5f, 1.0f, 0.0f}, {0.5f, 0.5f, 1.0f, 0.0f}}, round.segments);
    add_disc(m, 0.5f, 1.0f, round.segments);
    add_disc(m, -0.5f, -1.0f, round.segments);
    return m;
}

// Fills the unit cube: a straight part from -0.25 to 0.25 and half-ellipsoid caps a quarter
// high, so that a scale of (d, 2d, d) gives a true capsule of diameter d and height 2d.
MeshData capsule(const Roundness& round) {
    MeshData m;
    std::vector<ProfilePoint> profile;
    const int cap_rings = round.rings / 2;
    for (int r = 0; r <= cap_rings; ++r) {  // bottom cap, from the pole up to the equator
        const float phi = 0.5f * kPi * static_cast<float>(r) / cap_rings;
        const float nr = std::sin(phi), ny = -std::cos(phi);
        profile.push_back({0.5f * nr, -0.25f + 0.25f * ny, nr, ny * 2.0f});
    }
    for (int r = 0; r <= cap_rings; ++r) {  // top cap, from the equator to the pole
        const float phi = 0.5f * kPi + 0.5f * kPi * static_cast<float>(r) / cap_rings;
        const float nr = std::sin(phi), ny = -std::cos(phi);
        profile.push_back({0.5f * nr, 0.25f + 0.25f * ny, nr, ny * 2.0f});
    }
    add_revolution(m, profile, round.segments);
    return m;
}

}  // namespace

MeshData build_primitive_mesh(PrimitiveMesh mesh, int detail) {
    const Roundness& round = kRoundness[std::clamp(detail, 0, kMeshDetails - 1)];
    switch (mesh) {
        case PrimitiveMesh::Box: return box();
        case PrimitiveMesh::Sphere: return sphere(round);
        case PrimitiveMesh::Cylinder: return cylinder(round);
        case PrimitiveMesh::Capsule: return capsule(round);
        case PrimitiveMesh::Plane: return plane();
    }
    return box();
}

size_t primitive_triangles(PrimitiveMesh mesh, int detail) {
    // Made once: the counts never change.
    static const auto counts = [] {
        std::array<std::array<size_t, kMeshDetails>, kPrimitiveMeshCount> table{};
        for (int kind = 0; kind < kPrimitiveMeshCount; ++kind)
            for (int d = 0; d < kMeshDetails; ++d)
                table[size_t(kind)][size_t(d)] = build_primitive_mesh(PrimitiveMesh(kind), d).indices.size() / 3;
        return table;
    }();
    return counts[size_t(mesh)][size_t(std::clamp(detail, 0, kMeshDetails - 1))];
}
