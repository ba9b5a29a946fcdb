#include "menus/MenuButtons.h"

#include "ads/WQN_Ads.h"
#include "platform/scene/facades.h"

#include <functional>
#include <string>

namespace {
void set_shown(const Ref<GameObject>& object, bool shown) {
    if (GameObject* o = object.get()) o->set_active(shown);
}

// The facade found when the button starts gets its clicks. Where none existed then, the
// click looks again, so a facade that arrives later still serves; with none at all the
// click is one error line.
void bind_to_facade(Button* button, void (WQN_Ads::*operation)(), const char* what) {
    if (!button) {
        Debug::log_error(std::string(what) + ": no button on its object");
        return;
    }
    Ref<WQN_Ads> facade = WQN_Ads::Instance();
    button->add_listener([facade, operation, what] {
        WQN_Ads* target = facade.get() ? facade.get() : WQN_Ads::Instance();
        if (target) std::invoke(operation, target);
        else Debug::log_error(std::string(what) + ": no ad facade");
    });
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

void OnEnableDisableBanner::on_enable() {
    if (SelectionSceneAds* banner = OtherPanelBanner.get()) banner->set_enabled(false);
}

void OnEnableDisableBanner::on_disable() {
    if (SelectionSceneAds* banner = OtherPanelBanner.get()) banner->set_enabled(true);
}

void RateUS::start() {
    RateUSButton = get_component<Button>();
    bind_to_facade(RateUSButton.get(), &WQN_Ads::RateUs, "RateUS");
}

void MoreGames::start() {
    MoreAppsButton = get_component<Button>();
    bind_to_facade(MoreAppsButton.get(), &WQN_Ads::MoreApps, "MoreGames");
}
