/*
 * Turns the player's entry into a trigger into a failed level, through the dialogs component on
 * the main camera, passing on the zone's reason when it has one.
 */
#include "missions/MissionFail.h"

#include "missions/GameDialogs_KRQ.h"
#include "platform/core/log.h"
#include "platform/scene/facades.h"
#include "state/Tags.h"

void MissionFail::on_trigger_enter(Collider& other) {
    if (other.game_object()->tag() != Tags::Player) return;
    Debug::log("col");
    GameObject* camera = GameObject::find_with_tag(Tags::MainCamera);
    GameDialogs_KRQ* dialogs = camera ? camera->get_component<GameDialogs_KRQ>() : nullptr;
    if (!dialogs) return;
    if (reason.empty()) dialogs->Dia_Failed();
    else dialogs->Dia_FailedBecause(reason);
}
