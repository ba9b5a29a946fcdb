#pragma once
// The game's build list: every scene at its build index (positions fixed by
// state/SceneList.h).

class Engine;

// Appends every scene of the game to the engine's build list, in build order.
void register_build_list(Engine& engine);
