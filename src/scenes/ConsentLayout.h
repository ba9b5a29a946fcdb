#pragma once
// Where the consent dialog's parts sit on its pictures (ConsentS1.jpg unticked, ConsentS2.jpg
// ticked), as fractions of the picture measured from its top-left corner. The pictures are
// drawn from this (tools/consent_art.cpp) and the consent scene lays its buttons over them
// from it, so a button is always where its picture shows it, on any screen.

namespace ConsentLayout {

// The size the pictures are drawn at: the game's reference screen.
inline constexpr int kPictureWidth = 1280;
inline constexpr int kPictureHeight = 720;

struct Box {
    float x, y, width, height;  // fractions of the picture
};

inline constexpr Box kCard{0.17f, 0.09f, 0.66f, 0.82f};         // the dialog's card
inline constexpr Box kTitle{0.20f, 0.13f, 0.60f, 0.09f};        // "Before you play"
inline constexpr Box kBody{0.21f, 0.25f, 0.58f, 0.25f};         // the text about ads and data
inline constexpr Box kTickBox{0.215f, 0.535f, 0.036f, 0.064f};  // the box itself
inline constexpr Box kTickRow{0.205f, 0.52f, 0.59f, 0.095f};    // the box and its line: a click ticks
inline constexpr Box kPrivacy{0.40f, 0.645f, 0.20f, 0.05f};     // the privacy-policy link
inline constexpr Box kConfirm{0.39f, 0.735f, 0.22f, 0.095f};    // the confirm button
inline constexpr Box kDecline{0.32f, 0.845f, 0.36f, 0.05f};     // under it, the way on without consent

}  // namespace ConsentLayout
