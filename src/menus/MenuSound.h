#pragma once
// The menus' click: every menu behaviour plays its click sound once on the audio source of
// its own scene object, so quick clicks overlap instead of cutting each other off.

#include "platform/scene/behaviour.h"
#include "platform/systems/audio.h"

inline void play_click(const Behaviour& owner, const AudioClip* clip) {
    if (AudioSource* source = owner.get_component<AudioSource>()) source->play_one_shot(clip);
}
