#pragma once
// The city level scenes, "The City KRQ" (mission sets 1 and 2) and "The City 3" (mission
// set 3): the level frame (LevelFrame.h), a city made from its plan (CityPlan.h) and the
// briefing that opens the level.
//
// A city level adds:
//   "City"                 ground, quay, roads, blocks of buildings (static colliders), a park
//                          behind a hedge ("ParkHedge") and a yard
//   "Water", "WaterZone"   the sea and its fail zone (MissionFail)
//   "MapEdge_North" ...    fail zones round the map a kilometre high, and "MapEdge_Top"
//                          over it (MissionFail); the minimap shows them on its picture;
//                          "Ocean" round it all, to the horizon
//   "Traffic"              TrafficSystem with the "TrafficCar" copies on the lanes round the
//                          blocks, four to an ordinary block
//   "Tank1", "Tank2"       targets with DamageManager, in the yard
//   "EnemySpawner"         Spawner of "Enemy" copies; "Pedestrian1", "Pedestrian2" walk the
//                          park (CharterScript); "Plaza" (env: a fountain), "Boat" (Movement),
//                          "Sky" (skyboxrotation)
//   "BriefingDialog"       "BriefingTitle", "BriefingText", "btn_StartMission"
//   "MissionStart"         startmission_KRQ (its missionstart routine starts on load) and the
//                          sound of the start button, which also starts its mission routine
// The player starts on the quay at x = 3, facing north up the lane of the block ahead, which
// runs straight away from it for a block and ends at the park's hedge. That lane has two
// cars, so far apart that a rocket fired up it meets at most one; one comes by every 12 s.

#include "platform/core/math.h"

// Scene builders of the two city levels.
void build_city_level();   // "The City KRQ"
void build_city_level3();  // "The City 3"

// Where the player stands in both cities, facing +Z.
inline const Vector3 kCityStart{3.0f, 1.0f, 2.0f};
