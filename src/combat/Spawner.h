#pragma once
// Keeps a level stocked with enemies: copies an enemy template near the spawner every
// TimeSpawn seconds of game time while fewer than ObjectCount objects tagged "Enemy" exist.
// The count is over the whole scene, not only this spawner's copies.

#include "platform/scene/behaviour.h"
#include "platform/scene/engine.h"

class Spawner : public Behaviour {
public:
    const Prefab* ObjectSpawn = nullptr;  // the enemy to copy; without it nothing spawns
    float TimeSpawn = 20.0f;              // seconds of game time between spawns
    float ObjectCount = 0.0f;             // spawn while fewer "Enemy" objects exist than this
    int Radiun = 0;                       // half-width of the square the copies appear in

    // Hides the spawner's own marker.
    void start() override;
    void update() override;

    // Game time of the last spawn, for tests.
    float lastSpawnTime() const { return timeSpawnTemp; }

private:
    // Scaled time since program start, which no scene load resets: the first spawn of a
    // level entered after 20 s of play happens at once.
    float timeSpawnTemp = 0.0f;
};
