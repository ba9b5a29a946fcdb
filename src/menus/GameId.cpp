/*
 * Overwrites the stored folder id with this scene's own.
 */
#include "menus/GameId.h"

#include "platform/io/settings.h"
#include "platform/scene/facades.h"
#include "state/StoredKeys.h"

void GameId::awake() {
    Debug::log(gameid);
    Settings::set_string(StoredKeys::GameId, gameid);
}
