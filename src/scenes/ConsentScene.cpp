#include "scenes/ConsentScene.h"

#include <memory>

#include "ads/WQN_Ads.h"
#include "ads/WQN_AnalyticsHandler.h"
#include "menus/AdsConsentFirstController.h"
#include "menus/GameId.h"
#include "menus/Privacy_PolicyUIText.h"
#include "platform/io/config.h"
#include "platform/io/settings.h"
#include "platform/scene/engine.h"
#include "platform/standins/ad_service.h"
#include "platform/systems/control_binding.h"
#include "scenes/ConsentLayout.h"
#include "scenes/PromotionScenes.h"
#include "scenes/SceneUi.h"
#include "state/StoredKeys.h"

namespace {

constexpr Color kBackdrop{0.07f, 0.09f, 0.13f, 1.0f};
constexpr Color kInvisible{1.0f, 1.0f, 1.0f, 0.0f};

// A full-screen panel whose image shows a picture once it has loaded; until then (or if the
// file is missing) the backdrop shows through.
GameObject* picture_panel(const std::string& name) {
    GameObject* panel = ui_full_screen(name);
    auto* image = panel->add_component<Image>();
    image->color = {1.0f, 1.0f, 1.0f, 1.0f};
    image->set_enabled(false);
    return panel;
}

// An invisible button over a part of the dialog's picture.
Button* hotspot(const std::string& name, GameObject* panel, const ConsentLayout::Box& box) {
    GameObject* object = GameObject::create(name, panel);
    auto* rect = object->add_component<RectTransform>();
    rect->anchor_min = {box.x, box.y};
    rect->anchor_max = {box.x + box.width, box.y + box.height};
    rect->size_delta = {0.0f, 0.0f};
    object->add_component<Image>()->color = kInvisible;
    return object->add_component<Button>();
}

struct PrivacyPanel {
    GameObject* panel = nullptr;
    Text* text = nullptr;
    Button* close = nullptr;
};

PrivacyPanel privacy_panel(AdsConsentFirstController* controller) {
    PrivacyPanel made;
    made.panel = ui_full_screen("PrivacyPanel");
    made.panel->add_component<UiPanel>();
    made.panel->add_component<Image>()->color = {0.1f, 0.12f, 0.17f, 0.97f};
    ui_label("PrivacyTitle", made.panel, {0.5f, 0.0f}, {0.0f, 30.0f}, {900.0f, 56.0f}, "Privacy", 40);
    made.text = ui_label("PrivacyText", made.panel, {0.5f, 0.5f}, {0.0f, -10.0f}, {980.0f, 540.0f}, "", 19);
    made.text->color = {0.92f, 0.93f, 0.95f, 1.0f};
    made.close = ui_button("btn_privacy_close", made.panel, {0.5f, 1.0f}, {0.0f, -28.0f}, {220.0f, 52.0f}, "Close");
    made.close->game_object()->add_component<UiCancel>();
    made.close->get_component<RectTransform>()->anchored_position = {-130.0f, -28.0f};
    Button* online = ui_button("btn_privacy_online", made.panel, {0.5f, 1.0f}, {130.0f, -28.0f}, {220.0f, 52.0f},
                               "Read online");
    if (link_button(online, Config::get().privacy_policy_link)) online->add_listener([controller] { controller->PrivacyPolicy(); });
    made.panel->set_active(false);
    return made;
}

}  // namespace

Button* add_consent_withdrawal(GameObject* parent, const Vector2& anchor, const Vector2& position) {
    Button* button = ui_button("btn_withdraw", parent, anchor, position, {260.0f, 52.0f}, "Change consent");
    auto* consent = button->game_object()->add_component<AdsConsentFirstController>();
    consent->set_enabled(false);
    Text* caption = button->game_object()->find_child("Label")->get_component<Text>();
    button->add_listener([consent, button, caption] {
        consent->On_withdraw();
        caption->text = "Asked at next launch";
        button->interactable = false;
    });
    return button;
}

void build_consent_scene() {
    const bool first_launch = !AdsConsentFirstController::consent_answered();

    // The controller is made before the ad facade, so on a later launch it hands the consent
    // over in its start before the facade's start initialises the ad service.
    GameObject* control = GameObject::create("ConsentController");
    control->add_component<GameId>()->gameid = Config::get().asset_folder_id;
    auto* controller = control->add_component<AdsConsentFirstController>();
    auto* privacy_text = control->add_component<Privacy_PolicyUIText>();
    control->add_component<WQN_AnalyticsHandler>();
    // The reader removes its own object when it is done, so it has one of its own.
    build_remote_config_reader();

    GameObject* ads = GameObject::create("AdsManager");
    ads->add_component<AdService>();
    ads->add_component<WQN_Ads>();
    Engine::current().dont_destroy_on_load(ads);
    if (first_launch) ads->set_active(false);

    ui_full_screen("Backdrop")->add_component<Image>()->color = kBackdrop;

    GameObject* splash = picture_panel("UserSplash");
    splash->set_active(false);

    using namespace ConsentLayout;
    GameObject* unticked = picture_panel("consentad_untickpanel");
    GameObject* ticked = picture_panel("consenttad_tickpanel");
    ticked->set_active(false);
    PrivacyPanel privacy = privacy_panel(controller);
    privacy_text->privacyUI.push_back(privacy.text);

    Button* tick = hotspot("btn_tick", unticked, kTickRow);
    tick->add_listener([controller] { controller->On_tickbutton(); });
    // Consent is given with the box ticked only: the unticked dialog's confirm button is drawn
    // greyed on its picture and does nothing.
    // Bound all the same: Return and Start stay the confirm keys there, and do nothing.
    Button* greyed = hotspot("btn_consent_ok", unticked, kConfirm);
    greyed->interactable = false;
    bind_control(greyed->game_object(), DeviceAction::Confirm);
    bind_control(greyed->game_object(), DeviceAction::Pause);
    Button* untick = hotspot("btn_untick", ticked, kTickRow);
    untick->add_listener([controller] { controller->On_Untickbutton(); });
    Button* confirm = hotspot("btn_consent_ok", ticked, kConfirm);
    confirm->add_listener([controller, ads = Ref<GameObject>(ads)] {
        // The facade wakes first, so it is there to take the consent, and starts the ad
        // service with it in the next frame. (It is gone only if a facade of an earlier
        // scene lives on, which then takes the consent.)
        if (GameObject* waiting = ads.get()) waiting->set_active(true);
        controller->On_consentokbutton();
    });
    // The way on without consent, on both dialogs, under Confirm: a choice as plain as it.
    for (GameObject* dialog : {unticked, ticked}) {
        Button* decline = hotspot("btn_consent_decline", dialog, kDecline);
        decline->add_listener([controller, ads = Ref<GameObject>(ads)] {
            if (GameObject* waiting = ads.get()) waiting->set_active(true);
            controller->On_declinebutton();
        });
    }
    // The privacy text takes the dialog's place while it is open (a dialog left under it
    // would take its clicks), and the dialog comes back as it was.
    auto reading_from = std::make_shared<Ref<GameObject>>();
    for (GameObject* dialog : {unticked, ticked}) {
        GameObject* panel = privacy.panel;
        Button* open = hotspot("btn_privacy", dialog, kPrivacy);
        open->add_listener([panel, dialog, reading_from] {
            *reading_from = dialog;
            dialog->set_active(false);
            panel->set_active(true);
        });
        bind_control(open->game_object(), DeviceAction::TakeOff);
    }
    bind_control(privacy.close->game_object(), DeviceAction::TakeOff);

    // Keys and the controller: Space or A ticks and unticks, Return or Start confirms (A is
    // the tick's, so the controller confirms with Start), T or Y opens and closes the
    // privacy text.
    bind_control(tick->game_object(), DeviceAction::Fire);
    bind_control(untick->game_object(), DeviceAction::Fire);
    bind_control(confirm->game_object(), DeviceAction::Confirm);
    bind_control(confirm->game_object(), DeviceAction::Pause);
    privacy.close->add_listener([panel = privacy.panel, reading_from] {
        panel->set_active(false);
        if (GameObject* dialog = reading_from->get()) dialog->set_active(true);
    });

    controller->consentad_untickpanel = unticked;
    controller->consenttad_tickpanel = ticked;
    controller->UserSplash = splash;
}
