#pragma once
// The game's build list: every scene at its build index (positions fixed by
// state/SceneList.h).

class Engine;

// The screen every scene's UI is laid out for; on others it scales (UiSystem).
inline constexpr int kReferenceWidth = 1280;
inline constexpr float kMinimumUiScale = 0.55f;
inline constexpr int kReferenceHeight = 720;

// Appends every scene of the game to the engine's build list, in build order, and sets the
// UI's reference resolution.
void register_build_list(Engine& engine);
