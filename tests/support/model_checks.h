#pragma once
// Checks every shipped model must pass, whatever it shows.

#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include "platform/systems/model.h"

// Every triangle turns its front the way its corners' normal points: a mirrored or inside-out
// part would be culled away on the screen.
inline void expect_faces_out(const Model& model) {
    for (const auto& mesh : model.meshes)
        for (size_t i = 0; i + 2 < mesh->indices.size(); i += 3) {
            const ModelVertex& a = mesh->vertices[mesh->indices[i]];
            const Vector3 facing = glm::cross(mesh->vertices[mesh->indices[i + 1]].position - a.position,
                                              mesh->vertices[mesh->indices[i + 2]].position - a.position);
            ASSERT_GT(glm::dot(facing, a.normal), 0.0f) << "triangle " << i / 3;
        }
}
