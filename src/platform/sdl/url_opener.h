#pragma once
// Links opened through SDL's own call, which hands them to the desktop's opener and collects
// the process it starts.

#include <string>

// False with SDL's reason when the link could not be handed on.
bool sdl_open_url(const std::string& url, std::string& error);
