#pragma once
// The game's ways to the current engine's log and random numbers, as the engine's scripting
// API offers them. These, with Time and SceneManager in engine.h, are the only places that
// reach the engine through Engine::current().

#include <string>

class GameObject;

// The game's way to the developer log.
namespace Debug {
void log(const std::string& text);
void log(const char* text);
void log(const GameObject* object);  // writes the object's name
void log(int value);
void log(float value);
void log_error(const std::string& text);
}  // namespace Debug

// The game's way to the engine's random numbers.
namespace Random {
float range(float min, float max);
int range(int min, int max);
float value();
}  // namespace Random
