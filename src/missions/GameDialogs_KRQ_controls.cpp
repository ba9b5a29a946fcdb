// The in-level control layer of GameDialogs_KRQ. Both operations are idempotent.

#include "missions/GameDialogs_KRQ.h"

namespace {
void set_shown(const Ref<GameObject>& object, bool shown) {
    if (GameObject* o = object.get()) o->set_active(shown);
}
}  // namespace

void GameDialogs_KRQ::ClearUI() {
    set_shown(GameControls, false);
    set_shown(btn_Paused, false);
    set_shown(timebg, false);
    set_shown(vehiclecanvas, false);
}

void GameDialogs_KRQ::ShowUI() {
    set_shown(btn_Paused, true);
    set_shown(timebg, true);
    set_shown(GameControls, true);
}
