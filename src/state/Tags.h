#pragma once
// Every tag the game gives its scene objects and looks them up by.

namespace Tags {
inline constexpr const char* MainCamera = "MainCamera";  // the level's main camera, "Main Camera"
inline constexpr const char* controls = "controls";      // the player's hub, RoboTransformControler
inline constexpr const char* Player = "Player";          // every form of the player
inline constexpr const char* Enemy = "Enemy";            // the spawner's drones
inline constexpr const char* TrafficCar = "TrafficCar";  // the cars rockets destroy
}  // namespace Tags
