/*
 * Assembles the objects of the cross-promotion: a recipe for the picture loader, the reader that
 * is handed this recipe, and the icon placed under a caller's parent. The icon's tap button and
 * its close button both call the one shower component on the icon, so showing, opening and hiding
 * go through a single place.
 */
#include "scenes/PromotionScenes.h"

#include "ads/WQN_AdIcon_Loader.h"
#include "ads/WQN_AdIcon_Shower.h"
#include "ads/WQN_ReaderXMLController.h"
#include "platform/io/config.h"
#include "platform/systems/ui.h"
#include "scenes/SceneUi.h"

namespace {
constexpr float kIconSize = 150.0f;
constexpr float kIconInset = 24.0f;
constexpr float kCloseSize = 40.0f;
}  // namespace

// Pairs the name with a function that makes the object, so no loader exists until that function is
// run.
Prefab adicon_loader_template() {
    return {"WQN_AdIcon_Loader", [] {
                GameObject* object = GameObject::create("WQN_AdIcon_Loader");
                object->add_component<WQN_AdIcon_Loader>();
                return object;
            }};
}

GameObject* build_remote_config_reader() {
    GameObject* object = GameObject::create("WQN_ReaderXMLController");
    auto* reader = object->add_component<WQN_ReaderXMLController>();
    reader->encryption_password = Config::get().config_passphrase;
    reader->WQN_AdIcon_Loader = adicon_loader_template();
    return object;
}

GameObject* build_promotion_icon(GameObject* parent) {
    // With y counted down from the top, the icon's right edge is 24 pixels in and its top edge 24
    // + 95 = 119 pixels down.
    GameObject* icon = ui_element("PromotionIcon", parent, {1.0f, 0.0f}, {-kIconInset, kIconInset + 95.0f},
                                  {kIconSize, kIconSize});
    // A dark frame shows through until a picture is loaded over it.
    icon->add_component<Image>()->color = {0.08f, 0.09f, 0.12f, 0.55f};
    icon->add_component<RawImage>();
    auto* shower = icon->add_component<WQN_AdIcon_Shower>();
    icon->add_component<Button>()->add_listener([shower] { shower->on_Icon_Click(); });

    // The first child is the one the rotation hides when a next picture can't be had.
    GameObject* badge = ui_element("AdBadge", icon, {0.0f, 1.0f}, {6.0f, -6.0f}, {44.0f, 26.0f});
    badge->add_component<Image>()->color = {0.98f, 0.78f, 0.15f, 0.95f};
    Text* mark = ui_label("Label", badge, {0.5f, 0.5f}, {0.0f, 0.0f}, {44.0f, 26.0f}, "AD", 18);
    mark->color = {0.1f, 0.1f, 0.1f, 1.0f};

    // The offset is a third of the button, 40 / 3 or about 13 pixels, so it sticks out past the
    // icon's top-right corner.
    Button* close = ui_button("CrossBtn", icon, {1.0f, 0.0f}, {kCloseSize / 3.0f, -kCloseSize / 3.0f},
                              {kCloseSize, kCloseSize}, "X", 22);
    close->get_component<Image>()->color = {0.75f, 0.15f, 0.15f, 0.95f};
    close->add_listener([shower] { shower->OnCrossbtn(); });
    return icon;
}
