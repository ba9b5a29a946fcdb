#pragma once
// A city made from its plan: the ground, the quay and the sea, the grid of roads, the blocks
// of buildings, the park behind its hedge, the tank yard, the traffic on the lanes round the
// blocks, the map's fail zones and the ambient props. The plan is plain data; build_city
// turns it into the scene's objects.

#include <array>
#include <memory>
#include <vector>

#include "platform/core/math.h"
#include "platform/systems/ui.h"
#include "platform/systems/visuals.h"

enum class BlockKind { Buildings, Park, Yard };

struct Block {
    float x0, x1, z0, z1;  // kerb rectangle
    BlockKind kind = BlockKind::Buildings;
    int cars = -1;         // cars on its lane; -1: as many as the spacing allows; 0: no lane
};

// The city is a grid of blocks between the avenues (north-south) and the streets (east-west),
// the first street running along the quay. One row holds a park that spans several columns
// and closes the avenues between them (a T-junction at each end); the park has no traffic
// round it and a hedge along its south side.
struct CityPlan {
    std::vector<float> avenues;  // x of the avenue centres, west to east
    std::vector<float> streets;  // z of the street centres, south (the quay) to north
    bool eastSea = false;        // the sea also runs along the east of the city
    std::array<Color, 4> walls;  // building colours
    std::array<Color, 5> carColours;
    int parkRow = 1, parkFrom = 0, parkTo = 1;  // the park's row and columns
    int yardColumn = 0, yardRow = 0;            // the tank yard
    // The block the player faces from the quay, in row 0. Its lane runs straight away from
    // the player for a block's length and ends at the park's hedge; its two cars keep so far
    // apart that a rocket along that lane meets at most one of them.
    int aheadColumn = 1;
    LightingSettings lighting;
};

// Builds the city of plan into the scene being built.
void build_city(const CityPlan& plan);

// The city seen from above for the minimap: land, quay, roads, blocks, the sea and the map's
// edge zones (red), north up.
struct MapPicture {
    std::shared_ptr<Texture2D> picture;
    Vector2 min{0.0f}, max{0.0f};  // world X, Z of the west-south and east-north corners
};
MapPicture city_map(const CityPlan& plan);
