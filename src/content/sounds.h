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
// Combat, each short: the four weapons' shots, a hit on a car, a wreck landing, the weapon
// change button.
inline constexpr const char* kGunshot = "gunshot";
inline constexpr const char* kCannon = "cannon";
inline constexpr const char* kMissiles = "missiles";
inline constexpr const char* kBlast = "blast";
inline constexpr const char* kHit = "hit";
inline constexpr const char* kDebris = "debris";
inline constexpr const char* kWeaponChange = "weaponchange";
// What tells the player: a bright tick for a hit that landed, a splash, the edge warning's
// two-tone beep.
inline constexpr const char* kHitMark = "hitmark";
inline constexpr const char* kSplash = "splash";
inline constexpr const char* kWarning = "warning";
}  // namespace clip_names

// Fills the samples (and length) of clip from the recipe its name names; false, leaving it
// untouched, for a name without a recipe.
bool synthesize_clip(AudioClip& clip);

// Makes every clip of clip_names in the audio system's clip table.
void synthesize_game_clips(AudioSystem& audio);
