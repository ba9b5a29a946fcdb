/*
 * Defines the audio system's constructor and destructor, both defaulted.
 */
#include "platform/audio.h"

AudioSystem::AudioSystem() = default;
AudioSystem::~AudioSystem() = default;
