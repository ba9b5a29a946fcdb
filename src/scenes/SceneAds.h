#pragma once
// The ads of a scene: the ad service and its facade on one object that outlives scene loads,
// so the service starts once per run whichever scene the run starts in (a later scene's own
// pair gives way to the live facade and goes), and the placement indices of the scenes'
// placement behaviours, as [ads] in assets/shiftbot.toml configures them.

class GameObject;

namespace ScenePlacements {
inline constexpr int MainMenu = 2;
inline constexpr int ModeScreen = 3;
inline constexpr int MissionSet1 = 4;
inline constexpr int MissionSet2 = 5;
inline constexpr int MissionSet3 = 6;
inline constexpr int HorsePicker = 7;
inline constexpr int HorseLevels = 8;
inline constexpr int Loading = 9;
inline constexpr int LevelEnd = 10;
inline constexpr int Level = 11;
inline constexpr int Pause = 12;
}  // namespace ScenePlacements

// Makes "AdsManager" (AdService, WQN_Ads) in the scene being built, kept through loads.
GameObject* build_scene_ads();
