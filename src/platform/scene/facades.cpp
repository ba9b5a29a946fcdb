/*
 * Passes calls straight to the log or the random numbers of whichever engine Engine::current()
 * names at that moment. No state is kept here, so a current engine has to exist before any of
 * these functions is used.
 */
#include "platform/scene/facades.h"

#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/text_format.h"
#include "platform/scene/engine.h"
#include "platform/scene/game_object.h"

namespace Debug {
void log(const std::string& text) { Engine::current().log().info(text); }
void log(const char* text) { Engine::current().log().info(text); }
// A null object is written as "Null" instead of being dereferenced.
void log(const GameObject* object) { Engine::current().log().info(object ? object->name() : "Null"); }
void log(int value) { Engine::current().log().info(std::to_string(value)); }
void log(float value) { Engine::current().log().info(format_float(value)); }
void log_error(const std::string& text) { Engine::current().log().error(text); }
}  // namespace Debug

namespace Random {
float range(float min, float max) { return Engine::current().random().range(min, max); }
int range(int min, int max) { return Engine::current().random().range(min, max); }
float value() { return Engine::current().random().value(); }
}  // namespace Random
