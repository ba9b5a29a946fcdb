#pragma once
// The horse level scenes "Horse1", "Horse2", "Horse3" and "level2": countryside round a
// field, with a ring road and its traffic, a river and the map's edge as fail zones, and
// targets. The player rides the four-legged form (slot 1 is the leopard). Each opens with
// the intro (Start_game), which ends at once: the objective appears by build index and the
// clock runs from the first frame. They are won like every level, by the car target of the
// level index the last mission left, and left through the level frame's dialogs.
//
// Names beyond the level frame (CityLevel.h):
//   "Intro"                 Start_game, AudioSource; "IntroCam1" .. "IntroCam4" its anchors
//   "btn_SkipIntro"         the intro's skip button (stopstartanim)
//   "MissionDialog"         the mission dialog the intro shows and hides, with "btn_mission_ok"
//   "ObjectiveText"         the objective label in the HUD
//   "Countryside"           ground, field, farms, trees, the ring road
//   "River", "RiverZone"    the river and its fail zone; "MapEdge_North" ... round the map
//   "Traffic"               TrafficSystem with the "TrafficCar" copies on the ring road
//   level targets (DamageManager): Horse1 "EnemySpawner" and the "Gangster" walkers,
//   Horse2 "ArmyJeep", Horse3 "Bridge", level2 "EnemyTower1..3", "EnemyTruck1..2",
//   "EnemyTank1..2"; level2 also types its briefing ("MissionTyper" with Missions into
//   "MissionText")

enum class HorseLevel { Gangsters, ArmyJeep, Bridge, EnemyBase };

// Scene builder of one horse level.
void build_horse_level(HorseLevel level);
