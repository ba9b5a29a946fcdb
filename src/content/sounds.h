#pragma once
// The game's sounds, made at start-up: no sound files ship with it. Each clip is synthesised
// from a fixed recipe (no engine random numbers are used, so a run's outcome never depends on
// whether its sounds were made).

#include <string>

#include "platform/systems/audio.h"

namespace clip_names {
inline constexpr const char* kClick = "click";
inline constexpr const char* kRocket = "rocket";
inline constexpr const char* kExplosion = "explosion";
inline constexpr const char* kFootsteps = "footsteps";        // a loop
inline constexpr const char* kTransformation = "transformation";
inline constexpr const char* kMusic = "music";                // the level music, a loop
inline constexpr const char* kSuccess = "success";
inline constexpr const char* kFailure = "failure";
}  // namespace clip_names

// Fills the samples (and length) of clip from the recipe its name names; false, leaving it
// untouched, for a name without a recipe.
bool synthesize_clip(AudioClip& clip);

// Makes every clip of clip_names in the audio system's clip table.
void synthesize_game_clips(AudioSystem& audio);
