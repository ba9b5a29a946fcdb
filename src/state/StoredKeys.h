#pragma once
// Every key of the stored settings. Reads always pass a default (0, or the empty text), so
// an absent key behaves as that default; the game never deletes a key.

namespace StoredKeys {
inline constexpr const char* LevelOpen = "LevelOpen";        // int: open lockable mode buttons
inline constexpr const char* Tank1 = "Tank1";                // int: open level buttons, set 1
inline constexpr const char* Tank2 = "Tank2";                // int: open level buttons, set 2
inline constexpr const char* Tank3 = "Tank3";                // int: open level buttons, set 3
inline constexpr const char* Horse1 = "Horse1";              // int: open horse level buttons
inline constexpr const char* SelectedHorse = "SelectedHorse";  // int: horse model shown in the picker
inline constexpr const char* ConsentAd = "ConsentAd";        // int: 1 once the player agreed to ads
inline constexpr const char* ConsentAnswered = "ConsentAnswered";  // int: 1 once the player declined them
inline constexpr const char* GameId = "GameId";              // text: the asset folder id
inline constexpr const char* PrivacyPolicy = "PrivacyPolicy";  // int: 1 once the policy was accepted
// The settings screen's: kept for the next launch (command-line options win for their run).
inline constexpr const char* SettingsVolume = "SettingsVolume";          // int: effects volume, 0 to 10
inline constexpr const char* SettingsMute = "SettingsMute";              // int: 1 muted
inline constexpr const char* SettingsFullScreen = "SettingsFullScreen";  // int: 1 full screen
inline constexpr const char* SettingsWindowSize = "SettingsWindowSize";  // int: index of the window size
inline constexpr const char* SettingsVsync = "SettingsVsync";            // int: 0 off (default on)
inline constexpr const char* SettingsRenderScale = "SettingsRenderScale";  // int: 3D scene's percent of the resolution, 50 to 100 (0: the configuration's, else automatic)
inline constexpr const char* SettingsFrameCounter = "SettingsFrameCounter";  // int: 1 shown
inline constexpr const char* SettingsKeys = "SettingsKeys";              // text: the player's own keys
inline constexpr const char* Cash = "Cash";                  // int: coin balance, only ever logged
}  // namespace StoredKeys
