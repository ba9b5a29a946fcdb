/*
 * Hands the URL to SDL and leaves error untouched on success.
 */
#include "platform/sdl/url_opener.h"

#include <SDL2/SDL.h>

bool sdl_open_url(const std::string& url, std::string& error) {
    if (SDL_OpenURL(url.c_str()) == 0) return true;
    error = SDL_GetError();
    return false;
}
