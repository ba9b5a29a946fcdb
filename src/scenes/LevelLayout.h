#pragma once
// Where every control and HUD element of a level sits, in one table, on the 1280 x 720
// reference screen (kReferenceWidth x kReferenceHeight); the UI scales that to the real one.
//
// Each group hangs from a corner or an edge of the screen, and no two controls the player
// can see at once overlap at the reference size, so on any bigger, wider or taller screen in
// layout units (the scaler never makes it smaller) they only move apart:
//
//   top left      the clock, the health bar, the five form buttons
//   top middle    pause, the level left of it and the task right of it
//   top right     the hit count, the minimap
//   bottom left   the joystick, and right of it the steering buttons of the car and the bike
//   bottom middle the leopard's stick
//   bottom right  the rocket with take-off / landing and hover above it; the weapon's fire
//                 button with the weapon change above it; the car's and the bike's Go with
//                 Brake above it
//
// The joystick and the minimap lose the square images under them (the painter draws them
// round), button captions fill their buttons, and each kind of control has a face colour of
// its own. The weapon buttons get their captions: "Fire", and on the change button
// ("btn_changeweapon", now on its plate "WeaponPlate") the chosen weapon's picture with its
// name ("WeaponName") and a click when it changes.

class AudioSystem;
struct LevelFrame;

// Puts the level frame's controls and HUD in their places.
void lay_out_level(const LevelFrame& frame, AudioSystem& sounds);
