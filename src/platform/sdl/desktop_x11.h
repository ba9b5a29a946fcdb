#pragma once
// What the X desktop the window is on offers; other video drivers answer for themselves.

#include <SDL2/SDL.h>

// Whether a window manager runs that takes windows to full screen (EWMH's
// _NET_WM_STATE_FULLSCREEN). Without one (a bare X server) SDL's request goes nowhere: the
// window keeps its size while SDL reports the display's. True off X11.
bool manager_does_fullscreen(SDL_Window* window);

// The window's size as the X server has it (not SDL's idea of it); false off X11.
bool server_window_size(SDL_Window* window, int& width, int& height);
