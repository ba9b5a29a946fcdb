#pragma once
// A city made from its plan: the ground, the quay and the sea, the grid of roads, the blocks
// of buildings, the park behind its hedge, the tank yard, the traffic on the lanes round the
// blocks, the map's fail zones and the ambient props. The plan is plain data; build_city
// turns it into the scene's objects.

#include <algorithm>
#include <array>
#include <cmath>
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

// A picture of the ground plane: world X to the right, world Z up (north), so many pixels a
// metre; rectangles painted in order, later ones over earlier ones.
class GroundPicture {
public:
    GroundPicture(Vector2 min, Vector2 max, float pixels_per_metre) : min_(min), max_(max), scale_(pixels_per_metre) {
        texture_ = std::make_shared<Texture2D>();
        texture_->width = std::max(1, static_cast<int>(std::ceil((max.x - min.x) * scale_)));
        texture_->height = std::max(1, static_cast<int>(std::ceil((max.y - min.y) * scale_)));
        texture_->rgba.assign(static_cast<size_t>(texture_->width) * static_cast<size_t>(texture_->height) * 4, 0);
    }
    void fill(float x0, float z0, float x1, float z1, const Color& c) {
        const int px0 = std::clamp(static_cast<int>(std::floor((std::min(x0, x1) - min_.x) * scale_)), 0, texture_->width);
        const int px1 = std::clamp(static_cast<int>(std::ceil((std::max(x0, x1) - min_.x) * scale_)), 0, texture_->width);
        // Rows from the north.
        const int py0 = std::clamp(static_cast<int>(std::floor((max_.y - std::max(z0, z1)) * scale_)), 0, texture_->height);
        const int py1 = std::clamp(static_cast<int>(std::ceil((max_.y - std::min(z0, z1)) * scale_)), 0, texture_->height);
        const unsigned char rgba[4] = {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
        for (int y = py0; y < py1; ++y)
            for (int x = px0; x < px1; ++x)
                std::copy(rgba, rgba + 4, &texture_->rgba[(static_cast<size_t>(y) * static_cast<size_t>(texture_->width) + static_cast<size_t>(x)) * 4]);
    }
    std::shared_ptr<Texture2D> texture() const { return texture_; }

private:
    static unsigned char byte(float v) { return static_cast<unsigned char>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }
    Vector2 min_, max_;
    float scale_;
    std::shared_ptr<Texture2D> texture_;
};

