/*
 * Gives the per-frame input hook an empty body: calling it changes nothing.
 */
#include "platform/input.h"

void InputSystem::begin_frame() {}
