#pragma once
// The vertices of the primitive meshes, made on the CPU (no GL here, so tests can check them).

#include <cstdint>
#include <vector>

#include "platform/core/math.h"
#include "platform/systems/visuals.h"

struct MeshVertex {
    Vector3 position;
    Vector3 normal;  // points out of the shape
};

// Triangles wind so that cross(b - a, c - a) points out of the shape.
struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;  // three per triangle
};

// Detail levels of the round meshes (sphere, cylinder, capsule), 0 the finest: the renderer
// draws small and far shapes coarser. Boxes and planes are the same at every level.
inline constexpr int kMeshDetails = 4;

// The unit mesh of a primitive kind (see PrimitiveMesh for the sizes) at a detail level.
MeshData build_primitive_mesh(PrimitiveMesh mesh, int detail = 0);
// Its number of triangles.
size_t primitive_triangles(PrimitiveMesh mesh, int detail = 0);
