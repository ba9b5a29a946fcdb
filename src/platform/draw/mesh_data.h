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

// The unit mesh of a primitive kind (see PrimitiveMesh for the sizes).
MeshData build_primitive_mesh(PrimitiveMesh mesh);
