#pragma once
// The build list: which scene stands at which build index. Some loads go by fixed index
// (0 to 3) or by an offset from the current index (main menu + 1 is the mode screen, horse
// picker + 1 its level screen); the rest go by name, so their places are free.

namespace SceneList {
// Fixed places.
inline constexpr int ConsentIndex = 0;       // first scene of every launch
inline constexpr int MainMenuIndex = 1;
inline constexpr int ModeScreenIndex = 2;
inline constexpr int MissionOneScreenIndex = 3;

// Scene names the code loads by name.
inline constexpr const char* Consent = "Consent";
inline constexpr const char* MainMenu = "MainKRQ";
inline constexpr const char* ModeScreen = "ModeSelection";
inline constexpr const char* MissionOneScreen = "MissionOneSelection";
inline constexpr const char* MissionTwoScreen = "MissionTwoSelection";
inline constexpr const char* MissionThreeScreen = "MissionThreeSelection";
inline constexpr const char* HorsePicker = "HorseSelection";
inline constexpr const char* HorseLevelScreen = "HorseLevelSelection";  // right after the picker
inline constexpr const char* CityLevel = "The City KRQ";  // mission sets 1 and 2
inline constexpr const char* CityLevel3 = "The City 3";   // mission set 3
inline constexpr const char* HorseLevel1 = "Horse1";
inline constexpr const char* HorseLevel2 = "Horse2";
inline constexpr const char* HorseLevel3 = "Horse3";
inline constexpr const char* HorseLevel4 = "level2";
}  // namespace SceneList
