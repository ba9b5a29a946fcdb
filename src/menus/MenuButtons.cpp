#include "menus/MenuButtons.h"

namespace {
void set_shown(const Ref<GameObject>& object, bool shown) {
    if (GameObject* o = object.get()) o->set_active(shown);
}
}  // namespace

void privacypolicy::OnPrivacyButtonClicked() {
    set_shown(scrollview, true);
    set_shown(crossbt, true);
    set_shown(privacyButton, false);
}

void privacypolicy::OnExitButtonClicked() {
    set_shown(scrollview, false);
    set_shown(crossbt, false);
    set_shown(privacyButton, true);
}
