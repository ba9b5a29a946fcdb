#include "scenes/MenuScenes.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "ads/AdPlacements.h"
#include "content/shapes.h"
#include "content/sounds.h"
#include "menus/GameId.h"
#include "menus/HorseSelection.h"
#include "menus/LevelScreens.h"
#include "menus/LevelSelection_KRQ.h"
#include "menus/LoadingScreens.h"
#include "menus/MainMenu_KRQ.h"
#include "menus/MenuButtons.h"
#include "menus/MultiResSceneObject.h"
#include "menus/Privacy_PolicyUIText.h"
#include "menus/UI_SlideIn.h"
#include "platform/io/config.h"
#include "platform/io/device.h"
#include "platform/scene/engine.h"
#include "platform/systems/audio.h"
#include "platform/systems/pictures.h"
#include "platform/systems/ui.h"
#include "platform/systems/visuals.h"
#include "scenes/ConsentScene.h"
#include "scenes/PromotionScenes.h"
#include "scenes/SceneAds.h"
#include "scenes/SceneUi.h"
#include "scenes/SettingsLayout.h"
#include "scenes/SettingsPanel.h"
#include "state/SceneList.h"

// The angle is scaled by the frame time, so the speed doesn't depend on the frame rate: at 18
// degrees per second a full turn takes 20 s. A negative speed turns the other way. Space::World
// keeps the axis upright however the model itself is tilted.
void MenuTurntable::update() { transform()->rotate({0.0f, degrees_per_second * Time::delta_time(), 0.0f}, Space::World); }

namespace {

// ---- Pieces -------------------------------------------------------------------------------

const Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
const Color kBlue{0.25f, 0.5f, 0.95f, 1.0f};
const Color kGreen{0.3f, 0.8f, 0.35f, 1.0f};
const Color kRed{0.9f, 0.3f, 0.25f, 1.0f};
const Color kGrey{0.6f, 0.62f, 0.68f, 1.0f};
const Color kGold{1.0f, 0.78f, 0.25f, 1.0f};

// A picture of assets/menu/, loaded once per run.
const Sprite* menu_sprite(const char* name) {
    // The name goes in without folder or extension: "lock" becomes menu/lock.png under the assets
    // folder. The service keeps the sprite, so asking again for the same name, as the buttons do
    // for their face, is cheap.
    return Engine::current().service<SpriteLibrary>().sprite(Paths::assets_dir() + "/menu/" + name + ".png");
}

// The screen's picture, behind everything (3D models included).
Image* backdrop(const char* picture, const Color& tint = kWhite) {
    GameObject* bg = ui_full_screen("bg");
    bg->add_component<UiBackdrop>();
    Image* image = bg->add_component<Image>();
    image->sprite = menu_sprite(picture);
    image->color = tint;
    return image;
}

// A null parent puts the title straight on the screen instead of in a panel. The label is returned
// so that a caller can change the size of 56 afterwards, as the main menu does with 72 and the
// exit dialog with 44.
Text* title(GameObject* parent, const std::string& text, float y = 60.0f) {
    Text* label = ui_label("Title", parent, {0.5f, 0.0f}, {0.0f, y}, {900.0f, 80.0f}, text, 56);
    label->color = kGold;
    return label;
}

// A button with the button face (or a picture) in a tint and a caption in "Label". A
// lockable one gets its lock marker "Lock" as its first child, shown, and is made locked.
struct ButtonStyle {
    const Sprite* face = nullptr;  // nullptr: the button face
    Color tint = kBlue;
    int caption_size = 28;
    bool lockable = false;
    // Has an effect only when lockable is set. The horse levels use it; the mission levels and the
    // mode cards take the other kind of lock.
    bool lock_by_disabling = false;  // locked as a disabled Button instead of not interactable
    Vector2 caption_at{0.0f, 0.0f};  // the caption's offset from the middle
};

// Children are added in a fixed order: the lock first, then the caption, so the caption is drawn
// over the lock and the lock stays child 0. The Button component is returned rather than its
// object, because callers mostly go on to add a listener.
Button* menu_button(const std::string& name, GameObject* parent, const Vector2& anchor, const Vector2& position,
                    const Vector2& size, const std::string& caption, const ButtonStyle& style = {}) {
    GameObject* object = ui_element(name, parent, anchor, position, size);
    Image* face = object->add_component<Image>();
    face->sprite = style.face ? style.face : menu_sprite("button");
    face->color = style.tint;
    Button* button = object->add_component<Button>();
    if (style.lockable) {
        // The lock is a square of 36% of the shorter side, so it fits any button shape: 57.6 units
        // on a 260 x 160 level button, 93.6 on a 260 x 340 mode card.
        const float side = std::min(size.x, size.y) * 0.36f;
        ui_element("Lock", object, {0.5f, 0.5f}, {0.0f, -4.0f}, {side, side})->add_component<Image>()->sprite = menu_sprite("lock");
        // Whoever opens the button later must undo the same kind of lock: enabling the component
        // does nothing for a button that was made not interactable, and the other way round.
        if (style.lock_by_disabling) button->set_enabled(false);
        else button->interactable = false;
    }
    // With an empty caption there is no "Label" child at all, as on the horse picker's arrows.
    // Code that looks up "Label" must therefore have passed a caption.
    if (!caption.empty()) {
        Text* label = ui_label("Label", object, {0.5f, 0.5f}, style.caption_at, size, caption, style.caption_size);
        label->color = kWhite;
    }
    return button;
}

// A screen's Back in the top-left corner: Backspace and the controller's B press it too.
Button* back_button(GameObject* parent, const Vector2& anchor, const Vector2& position, const Vector2& size,
                    const std::string& caption, const ButtonStyle& style) {
    Button* button = menu_button("btn_back", parent, anchor, position, size, caption, style);
    button->game_object()->add_component<UiCancel>();
    return button;
}

// Binds a behaviour's operation to a button's clicks; the behaviour may be gone by then.
template <class T>
void on_click(Button* button, T* target, void (T::*operation)()) {
    // T is deduced from both the target and the operation, so the two must name exactly the same
    // class. A method that the target's class merely inherits has its base's type and would not
    // compile here without a cast.
    Ref<T> ref = target;
    button->add_listener([ref, operation] {
        if (T* t = ref.get()) std::invoke(operation, t);
    });
}

// The screen's behaviour object: it carries the click's audio source.
GameObject* logic(const char* name) {
    // The audio source goes on before the caller adds its behaviour to the same object, so the
    // behaviour finds it there from the start.
    GameObject* object = GameObject::create(name);
    object->add_component<AudioSource>();
    return object;
}

const AudioClip* click_sound() { return Engine::current().service<AudioSystem>().clip(clip_names::kClick); }

// The camera and light the menus' models are seen in.
void showroom(const Vector3& eye, const Vector3& target) {
    // Both callers place the eye at negative z and look towards the origin, where the models
    // stand. The position must be set before look_at, which works out the turn from where the
    // camera is at that moment.
    GameObject* camera = GameObject::create("Main Camera");
    camera->set_tag("MainCamera");
    camera->transform()->set_position(eye);
    camera->transform()->look_at(target);
    camera->add_component<Camera>()->field_of_view = 40.0f;
    LightingSettings lighting;
    // Points down and along +z, the same way the showroom cameras look.
    lighting.sun_direction = {-0.4f, -0.6f, 0.7f};
    // The cast picks the settings part of the new component, so the assignment copies only the
    // lighting values and leaves the rest of the component as add_component made it.
    static_cast<LightingSettings&>(*GameObject::create("Sun")->add_component<SceneLighting>()) = lighting;
}

// A selection screen's banner, with a placement of its own.
SelectionSceneAds* screen_banner(GameObject* holder, int placement) {
    // The result is needed only where a panel can cover the screen: the panel's
    // OnEnableDisableBanner takes it as the banner to withdraw. The mode screen and the horse
    // picker have no such panel and drop it.
    auto* ads = holder->add_component<SelectionSceneAds>();
    ads->sceneIndex = placement;
    return ads;
}

// A full-screen panel over the screen, hidden, with a box in the middle; returns the box.
GameObject* cover_panel(const std::string& name, const Vector2& box_size, GameObject** panel_out) {
    GameObject* panel = ui_full_screen(name);
    panel->add_component<UiPanel>();
    panel->add_component<Image>()->color = {0.0f, 0.0f, 0.0f, 0.72f};
    GameObject* box = ui_element(name + "Box", panel, {0.5f, 0.5f}, {0.0f, 0.0f}, box_size);
    box->add_component<Image>()->color = {0.1f, 0.13f, 0.2f, 1.0f};
    panel->set_active(false);
    *panel_out = panel;
    return box;
}

// Where an element sits instead on a narrow screen (a phone upright): anchor and pivot alike.
void narrow_at(GameObject* object, const Vector2& anchor, const Vector2& position, const Vector2& size) {
    if (RectTransform* rect = object ? object->get_component<RectTransform>() : nullptr)
        rect->narrow = RectTransform::Placement{anchor, anchor, anchor, position, size};
}

// A screen's title on a narrow screen: under the Back button in the top-left corner.
Text* narrow_title(Text* label, float y = 150.0f) {
    narrow_at(label->game_object(), {0.5f, 0.0f}, {0.0f, y}, {620.0f, 80.0f});
    return label;
}

// ---- Level screens --------------------------------------------------------------------------

// The loading panel a level button shows: a title, and for the city levels the loading
// slider with its percentage. While it covers the screen the screen's banner gives way to
// the loading banner.
GameObject* loading_panel(bool with_slider, SelectionSceneAds* screen_ads) {
    // The slider is optional: mission sets 1 and 2 ask for it, set 3 and the horse levels show
    // only the title. Without it no sliderloading is added, so nothing on the panel itself reports
    // progress.
    GameObject* panel = nullptr;
    GameObject* box = cover_panel("LoadingPanel", {700.0f, 260.0f}, &panel);
    // Replaces cover_panel's 60% dimming with a nearly solid sheet, so the level buttons hardly
    // show through while loading.
    panel->get_component<Image>()->color = {0.02f, 0.03f, 0.06f, 0.92f};
    title(box, "Loading...", 30.0f);
    if (with_slider) {
        GameObject* bar = ui_element("LoadingSlider", box, {0.5f, 0.5f}, {0.0f, 20.0f}, {560.0f, 36.0f});
        Slider* slider = bar->add_component<Slider>();
        Text* percent = ui_label("LoadingText", box, {0.5f, 1.0f}, {0.0f, -50.0f}, {300.0f, 48.0f}, "0%", 36);
        // Sits on the panel, not on the bar, so it is switched on and off together with the panel
        // that the screen shows.
        auto* loading = panel->add_component<sliderloading>();
        loading->loadingslider = slider;
        loading->loadingtext = percent;
    }
    // The switch first: the screen's banner is withdrawn before the loading banner shows.
    panel->add_component<OnEnableDisableBanner>()->OtherPanelBanner = screen_ads;
    panel->add_component<WQN_LoadingAd>()->sceneIndex = ScenePlacements::Loading;
    return panel;
}

// Both fields point at string literals, so the struct owns nothing and copies are cheap. A caller
// with text built at run time would have to keep it alive itself.
struct LevelButtonSpec {
    const char* caption;
    const char* subtitle;
};

// The level buttons in rows of three, each with its lock; returns their objects.
std::vector<Ref<GameObject>> level_grid(const std::vector<LevelButtonSpec>& levels, bool lock_by_disabling,
                                        const std::vector<std::function<void()>>& handlers) {
    GameObject* grid = ui_element("Levels", nullptr, {0.5f, 0.5f}, {0.0f, 20.0f}, {900.0f, 400.0f});
    narrow_at(grid, {0.5f, 0.5f}, {0.0f, 90.0f}, {620.0f, 600.0f});
    std::vector<Ref<GameObject>> buttons;
    const Vector2 size{260.0f, 160.0f};
    const int columns = levels.size() > 4 ? 3 : 2;
    for (size_t i = 0; i < levels.size(); ++i) {
        const int row = static_cast<int>(i) / columns, column = static_cast<int>(i) % columns;
        const float x = (static_cast<float>(column) - static_cast<float>(columns - 1) / 2.0f) * (size.x + 40.0f);
        const float y = (static_cast<float>(row) - 0.5f) * (size.y + 30.0f);
        ButtonStyle style;
        style.lockable = true;
        style.lock_by_disabling = lock_by_disabling;
        style.tint = kBlue;
        style.caption_at = {0.0f, -50.0f};
        Button* button = menu_button("Level" + std::to_string(i + 1), grid, {0.5f, 0.5f}, {x, y}, size, levels[i].caption, style);
        // Upright, two columns of up to three rows.
        const int rows = static_cast<int>(levels.size() + 1) / 2;
        const float nx = (static_cast<float>(i % 2) - 0.5f) * (size.x + 30.0f);
        const float ny = (static_cast<float>(i / 2) - static_cast<float>(rows - 1) / 2.0f) * (size.y + 24.0f);
        narrow_at(button->game_object(), {0.5f, 0.5f}, {nx, ny}, size);
        button->game_object()->add_component<UiDefaultFocus>();  // the first open level
        Text* subtitle = ui_label("Subtitle", button->game_object(), {0.5f, 1.0f}, {0.0f, -26.0f}, {size.x - 20.0f, 30.0f},
                                  levels[i].subtitle, 22);
        subtitle->color = {0.9f, 0.92f, 1.0f, 1.0f};
        button->add_listener(handlers[i]);
        buttons.push_back(button->game_object());
    }
    return buttons;
}

// What every level screen has round its buttons; returns the screen's banner.
SelectionSceneAds* level_screen_frame(const char* picture, const std::string& heading, int placement) {
    build_scene_ads();
    backdrop(picture, {0.75f, 0.75f, 0.8f, 1.0f});
    narrow_title(title(nullptr, heading));
    return screen_banner(GameObject::create("LevelBanner"), placement);
}

// Works for any behaviour with a buttonSound member; the level screens need no common base class
// for it. The sound is played through the audio source that logic() puts on the same object.
template <class Screen>
Screen* level_logic() {
    auto* screen = logic("LevelLogic")->add_component<Screen>();
    screen->buttonSound = click_sound();
    return screen;
}

}  // namespace

// ---- The main menu --------------------------------------------------------------------------

void build_main_menu() {
    build_scene_ads();
    Image* bg = backdrop("city_day");

    // The models on show, standing in front of the slideshow.
    showroom({0.0f, 2.6f, -13.0f}, {0.0f, 1.6f, 0.0f});
    GameObject* robot = GameObject::create("playerobj1");
    robot->transform()->set_position({-2.9f, 0.0f, 0.0f});
    shapes::robot(robot, "robotmodel", {0.0f, 0.0f, 0.0f}, 2.6f);
    GameObject* car = GameObject::create("playerobj2");
    car->transform()->set_position({2.4f, 0.0f, 1.0f});
    shapes::car(car, "carmodel", {0.0f, 0.0f, 0.0f});
    robot->transform()->set_local_euler_angles({0.0f, 200.0f, 0.0f});  // facing the camera
    car->transform()->set_local_euler_angles({0.0f, 230.0f, 0.0f});
    for (GameObject* model : {robot, car}) {
        model->add_component<MenuTurntable>()->degrees_per_second = model == robot ? 18.0f : -24.0f;
        model->add_component<MultiResSceneObject>()->MultiresPosition = true;  // spread on wide screens
    }

    // The menu.
    GameObject* mainPanel = ui_full_screen("MAINPANEL");
    narrow_title(title(mainPanel, "SHIFTBOT", 40.0f), 110.0f)->font_size = 72;
    Text* tagline = ui_label("Tagline", mainPanel, {0.5f, 0.0f}, {0.0f, 110.0f}, {900.0f, 40.0f},
                             "Robot, car, leopard, bike, helicopter, plane", 24);
    tagline->color = kWhite;
    narrow_at(tagline->game_object(), {0.5f, 0.0f}, {0.0f, 190.0f}, {600.0f, 70.0f});
    ButtonStyle small;
    small.tint = kGrey;
    small.caption_size = 22;
    Button* privacy = menu_button("btn_privacy", mainPanel, {0.0f, 1.0f}, {130.0f, -110.0f}, {200.0f, 56.0f}, "Privacy", small);
    ButtonStyle big;
    big.tint = kGreen;
    big.caption_size = 40;
    Button* play = menu_button("btn_play", nullptr, {0.5f, 1.0f}, {0.0f, -130.0f}, {320.0f, 96.0f}, "PLAY", big);
    play->game_object()->add_component<UiDefaultFocus>();
    ButtonStyle side;
    side.caption_size = 24;
    Button* rate = menu_button("btn_rate", nullptr, {1.0f, 1.0f}, {-150.0f, -110.0f}, {220.0f, 60.0f}, "Rate", side);
    Button* more = menu_button("btn_moreapps", nullptr, {1.0f, 1.0f}, {-150.0f, -185.0f}, {220.0f, 60.0f}, "More apps", side);
    ButtonStyle exitStyle;
    exitStyle.tint = kRed;
    exitStyle.caption_size = 24;
    Button* exit = menu_button("btn_exit", nullptr, {1.0f, 0.0f}, {-100.0f, 50.0f}, {150.0f, 56.0f}, "Exit", exitStyle);
    Button* settingsButton = menu_button("btn_settings", mainPanel, {0.0f, 1.0f}, {130.0f, -185.0f}, {200.0f, 56.0f}, "Settings", small);
    // Upright, the menu stacks up from the bottom: Play, then Rate and More apps, then Privacy
    // and Settings.
    narrow_at(play->game_object(), {0.5f, 1.0f}, {0.0f, -250.0f}, {320.0f, 96.0f});
    narrow_at(rate->game_object(), {0.5f, 1.0f}, {-120.0f, -160.0f}, {220.0f, 60.0f});
    narrow_at(more->game_object(), {0.5f, 1.0f}, {120.0f, -160.0f}, {220.0f, 60.0f});
    narrow_at(privacy->game_object(), {0.5f, 1.0f}, {-120.0f, -80.0f}, {220.0f, 56.0f});
    narrow_at(settingsButton->game_object(), {0.5f, 1.0f}, {120.0f, -80.0f}, {220.0f, 56.0f});
    narrow_at(exit->game_object(), {1.0f, 0.0f}, {-20.0f, 20.0f}, {150.0f, 56.0f});
    // The cross-promotion icon, under the exit button: it hides with the menu.
    build_promotion_icon(mainPanel);

    // The exit dialog: yes and no, and the ad service's rate and more-games links.
    GameObject* dialog = nullptr;
    GameObject* box = cover_panel("dialogexit", {640.0f, 330.0f}, &dialog);
    title(box, "Leave the game?", 30.0f)->font_size = 44;
    ButtonStyle yes;
    yes.tint = kRed;
    Button* btnYes = menu_button("btn_yes", box, {0.5f, 0.5f}, {-130.0f, 10.0f}, {220.0f, 70.0f}, "Yes", yes);
    ButtonStyle no;
    no.tint = kGreen;
    Button* btnNo = menu_button("btn_no", box, {0.5f, 0.5f}, {130.0f, 10.0f}, {220.0f, 70.0f}, "No", no);
    btnNo->game_object()->add_component<UiCancel>();
    btnNo->game_object()->add_component<UiDefaultFocus>();  // leaving takes a deliberate move
    Button* rateUs = menu_button("btn_rateus", box, {0.5f, 1.0f}, {-130.0f, -50.0f}, {220.0f, 56.0f}, "Rate us", small);
    Button* moreGames = menu_button("btn_moregames", box, {0.5f, 1.0f}, {130.0f, -50.0f}, {220.0f, 56.0f}, "More games", small);
    rateUs->game_object()->add_component<RateUS>();
    moreGames->game_object()->add_component<MoreGames>();
    auto* slide = box->add_component<UI_SlideIn>();
    slide->slideType = SlideType::FromTop;
    slide->smooth = 0.25f;

    // The privacy text view the privacy button opens: the shipped privacy notice (the short
    // words stay if it can't be read), its link, and the withdrawal of consent.
    GameObject* view = nullptr;
    GameObject* viewBox = cover_panel("PrivacyView", {1120.0f, 660.0f}, &view);
    title(viewBox, "Privacy", 24.0f)->font_size = 40;
    Text* privacyText = ui_label("PrivacyText", viewBox, {0.5f, 0.5f}, {0.0f, -10.0f}, {1040.0f, 460.0f},
                                 "Shiftbot keeps your progress on this device. It shows ads and counts which menus and "
                                 "levels are played, without your name. The full policy is on our web page.", 22);
    privacyText->color = kWhite;
    // Upright: a tall box, the text down it and the buttons stacked under it, clear of the
    // banner's strip at the bottom.
    narrow_at(view->find_child("PrivacyViewBox"), {0.5f, 0.5f}, {0.0f, -50.0f}, {620.0f, 1040.0f});
    narrow_at(privacyText->game_object(), {0.5f, 0.0f}, {0.0f, 100.0f}, {580.0f, 700.0f});
    // The game's folder id first: a run started on this screen has not been through the
    // consent scene, which otherwise publishes it.
    view->add_component<GameId>()->gameid = Config::get().asset_folder_id;
    view->add_component<Privacy_PolicyUIText>()->privacyUI.push_back(privacyText);
    Button* viewLink = menu_button("btn_privacy_link", viewBox, {0.5f, 1.0f}, {-300.0f, -50.0f}, {240.0f, 56.0f}, "Read the policy", small);
    add_consent_withdrawal(viewBox, {0.5f, 1.0f}, {0.0f, -52.0f});
    ButtonStyle closeStyle;
    closeStyle.tint = kRed;
    Button* viewClose = menu_button("btn_privacy_close", viewBox, {0.5f, 1.0f}, {300.0f, -50.0f}, {240.0f, 56.0f}, "Close", closeStyle);
    viewClose->game_object()->add_component<UiCancel>();
    viewClose->game_object()->add_component<UiDefaultFocus>();
    narrow_at(viewLink->game_object(), {0.5f, 1.0f}, {0.0f, -180.0f}, {260.0f, 56.0f});
    narrow_at(viewBox->find_child("btn_withdraw"), {0.5f, 1.0f}, {0.0f, -110.0f}, {260.0f, 52.0f});
    narrow_at(viewClose->game_object(), {0.5f, 1.0f}, {0.0f, -40.0f}, {260.0f, 56.0f});
    auto* privacyView = view->add_component<privacypolicy>();
    privacyView->scrollview = view;
    privacyView->crossbt = viewClose->game_object();
    privacyView->privacyButton = privacy->game_object();
    on_click(privacy, privacyView, &privacypolicy::OnPrivacyButtonClicked);
    on_click(viewClose, privacyView, &privacypolicy::OnExitButtonClicked);

    // The privacy-policy panel of the first visit: accept, or close once the close button
    // comes (6 s later).
    GameObject* panel = nullptr;
    GameObject* panelBox = cover_panel("PrivacyPanel", {820.0f, 480.0f}, &panel);
    title(panelBox, "Privacy policy", 24.0f)->font_size = 40;
    ui_label("PrivacyPanelText", panelBox, {0.5f, 0.5f}, {0.0f, -30.0f}, {740.0f, 220.0f},
             "Before you play: this game shows ads and counts what is played, without your name. Accept the "
             "privacy policy to carry on.", 24)->color = kWhite;
    ButtonStyle accept;
    accept.tint = kGreen;
    Button* btnAccept = menu_button("btn_accept", panelBox, {0.5f, 1.0f}, {0.0f, -60.0f}, {260.0f, 70.0f}, "Accept", accept);
    btnAccept->game_object()->add_component<UiDefaultFocus>();
    Button* policyLink = menu_button("btn_policy_link", panelBox, {0.0f, 1.0f}, {40.0f, -67.0f}, {220.0f, 56.0f}, "Policy", small);
    Button* panelClose = menu_button("btn_panel_close", panelBox, {1.0f, 0.0f}, {-40.0f, 40.0f}, {56.0f, 56.0f}, "X", closeStyle);
    // Upright: the text under the title, Policy over Accept.
    narrow_at(panelBox, {0.5f, 0.5f}, {0.0f, -40.0f}, {620.0f, 640.0f});
    narrow_at(panelBox->find_child("PrivacyPanelText"), {0.5f, 0.0f}, {0.0f, 110.0f}, {560.0f, 300.0f});
    narrow_at(btnAccept->game_object(), {0.5f, 1.0f}, {0.0f, -40.0f}, {260.0f, 70.0f});
    narrow_at(policyLink->game_object(), {0.5f, 1.0f}, {0.0f, -130.0f}, {260.0f, 56.0f});
    narrow_at(panelClose->game_object(), {1.0f, 0.0f}, {-20.0f, 20.0f}, {56.0f, 56.0f});
    panelClose->game_object()->add_component<UiCancel>();
    panelClose->game_object()->set_active(false);
    panel->set_active(true);  // the scene shows it; loadingscript hides it once accepted
    panel->add_component<PrivacyPolicyAd>()->sceneIndex = ScenePlacements::MainMenu;
    Ref<GameObject> panelRef = panel;
    panelClose->add_listener([panelRef] {
        if (GameObject* p = panelRef.get()) p->set_active(false);
    });

    // The settings screen, over everything the menu has.
    SettingsPanel* settingsPanel = build_settings_panel();
    fit_settings_to_narrow_screens(settingsPanel);
    on_click(settingsButton, settingsPanel, &SettingsPanel::Open);

    // The behaviour, its sound and the privacy panel's keeper.
    GameObject* menuLogic = logic("MenuLogic");
    auto* menu = menuLogic->add_component<MainMenu_KRQ>();
    menu->dialogexit = dialog;
    menu->play = play->game_object();
    menu->feedback = rate->game_object();
    menu->exitbt = exit->game_object();
    menu->MAINPANEL = mainPanel;
    menu->playerobj1 = robot;
    menu->playerobj2 = car;
    menu->menuBg = {menu_sprite("city_day"), menu_sprite("city_dusk"), menu_sprite("city_night")};
    menu->bg = bg;
    menu->buttonSound = click_sound();
    auto* keeper = menuLogic->add_component<loadingscript>();
    keeper->INAPP_PANEL = panel;
    keeper->Exitbutton = panelClose->game_object();
    menuLogic->add_component<uGUITools>();
    on_click(play, menu, &MainMenu_KRQ::Play);
    on_click(rate, menu, &MainMenu_KRQ::FeedBack);
    on_click(more, menu, &MainMenu_KRQ::MoreApps);
    on_click(exit, menu, &MainMenu_KRQ::Exit);
    on_click(btnYes, menu, &MainMenu_KRQ::ButtonYes);
    on_click(btnNo, menu, &MainMenu_KRQ::ButtonNo);
    on_click(viewLink, menu, &MainMenu_KRQ::PrivacyPolicy);
    on_click(policyLink, menu, &MainMenu_KRQ::PrivacyPolicy);
    on_click(btnAccept, keeper, &loadingscript::WaitforLoad);
    // A link that is not configured leaves its button greyed.
    const GameConfig& links = Config::get();
    link_button(rate, StorePage());
    link_button(more, links.more_apps_link);
    link_button(viewLink, links.privacy_policy_link);
    link_button(policyLink, links.privacy_policy_link);
    link_button(rateUs, links.ads.rate_us_link);
    link_button(moreGames, links.ads.more_apps_link);

    // Ads: the menu's banner gives way while a panel covers the menu; coming back to the menu
    // (from the second time on) shows an interstitial. The banner behaviour comes after the
    // panels' switches, so a panel shown from the start withdraws nothing it never showed.
    GameObject* banner = GameObject::create("MenuBanner");
    std::vector<OnEnableDisableBanner*> switches;
    for (GameObject* cover : {dialog, view, panel, settingsPanel->game_object()}) switches.push_back(cover->add_component<OnEnableDisableBanner>());
    SelectionSceneAds* menuAds = screen_banner(banner, ScenePlacements::MainMenu);
    for (OnEnableDisableBanner* s : switches) s->OtherPanelBanner = menuAds;
    GameObject::create("MenuAds")->add_component<BackToMainMenuAd>()->sceneIndex = ScenePlacements::MainMenu;
}

// ---- The mode screen ------------------------------------------------------------------------

void build_mode_screen() {
    build_scene_ads();
    GameObject* bg = backdrop("city_dusk", {0.7f, 0.7f, 0.75f, 1.0f})->game_object();
    narrow_title(title(nullptr, "Choose a mode"));

    auto* mode = logic("ModeLogic")->add_component<LevelSelection_KRQ>();
    mode->buttonSound = click_sound();
    GameObject* scroll = ui_element("scroll", nullptr, {0.5f, 0.5f}, {0.0f, 10.0f}, {1200.0f, 380.0f});
    narrow_at(scroll, {0.5f, 0.5f}, {0.0f, 90.0f}, {620.0f, 730.0f});
    const struct {
        const char* name;
        const char* caption;
        const char* picture;
        const char* scene;
        bool lockable;
    } modes[] = {{"MissionOne", "Mission set 1", "city_day", SceneList::MissionOneScreen, true},
                 {"MissionTwo", "Mission set 2", "city_dusk", SceneList::MissionTwoScreen, true},
                 {"MissionThree", "Mission set 3", "city_night", SceneList::MissionThreeScreen, false},
                 {"Horses", "Horses", "countryside", SceneList::HorsePicker, false}};
    const Vector2 card{260.0f, 340.0f};
    float x = -1.5f * (card.x + 24.0f);
    for (const auto& m : modes) {
        ButtonStyle style;
        style.face = menu_sprite(m.picture);
        style.tint = kWhite;
        style.caption_size = 30;
        style.lockable = m.lockable;
        style.caption_at = {0.0f, card.y / 2.0f - 36.0f};
        Button* button = menu_button(m.name, scroll, {0.5f, 0.5f}, {x, 0.0f}, card, m.caption, style);
        // Upright, two by two.
        const size_t i = static_cast<size_t>(&m - modes);
        narrow_at(button->game_object(), {0.5f, 0.5f},
                  {(static_cast<float>(i % 2) - 0.5f) * (card.x + 24.0f), (static_cast<float>(i / 2) - 0.5f) * (card.y + 24.0f)},
                  card);
        button->game_object()->add_component<UiDefaultFocus>();  // the first open mode
        if (Text* caption = button->game_object()->find_child("Label")->get_component<Text>()) caption->color = kGold;
        const std::string scene = m.scene;
        Ref<LevelSelection_KRQ> ref = mode;
        button->add_listener([ref, scene] {
            if (LevelSelection_KRQ* screen = ref.get()) {
                screen->ChangeScene(scene);
                screen->OnLoading();
            }
        });
        if (m.lockable) mode->levelsContent.push_back(button->game_object());
        x += card.x + 24.0f;
    }
    GameObject* btns = ui_full_screen("btns");
    ButtonStyle back;
    back.tint = kGrey;
    on_click(back_button(btns, {0.0f, 0.0f}, {100.0f, 50.0f}, {160.0f, 56.0f}, "Back", back), mode,
             &LevelSelection_KRQ::OnBtnBack);
    mode->bg = bg;
    mode->scroll = scroll;
    mode->btns = btns;
    screen_banner(GameObject::create("ModeBanner"), ScenePlacements::ModeScreen);
}

// ---- The mission-set level screens ----------------------------------------------------------

namespace {
template <class Screen>
void mission_screen(const char* picture, const char* heading, int placement, bool with_slider,
                    const std::vector<LevelButtonSpec>& levels, const std::vector<void (Screen::*)()>& handlers) {
    SelectionSceneAds* ads = level_screen_frame(picture, heading, placement);
    Screen* screen = level_logic<Screen>();
    std::vector<std::function<void()>> clicks;
    Ref<Screen> ref = screen;
    for (auto handler : handlers)
        clicks.push_back([ref, handler] {
            if (Screen* s = ref.get()) std::invoke(handler, s);
        });
    screen->levelsContent = level_grid(levels, false, clicks);
    ButtonStyle back;
    back.tint = kGrey;
    on_click(back_button(nullptr, {0.0f, 0.0f}, {100.0f, 50.0f}, {160.0f, 56.0f}, "Back", back), screen,
             &Screen::OnBtnBack);
    // The loading panel last, so it is drawn over the whole screen.
    screen->loading = loading_panel(with_slider, ads);
}
}  // namespace

// Sets 1 and 2 have cases of their own; any other number, 0 or 4 included, builds the third set's
// screen.
void build_mission_screen(int set) {
    // One list serves all three sets, so a changed subtitle shows up on each of them. Level 6 has
    // its own button and handler like the rest, whatever its subtitle says.
    const std::vector<LevelButtonSpec> levels = {{"Level 1", "Plant the bomb"}, {"Level 2", "Clear the streets"},
                                                 {"Level 3", "Rush hour"},      {"Level 4", "Road block"},
                                                 {"Level 5", "The yard"},       {"Level 6", "Coming soon"}};
    switch (set) {
        case 1: {
            using S = MissionOneSelection_KRQ;
            mission_screen<S>("city_day", "Mission set 1", ScenePlacements::MissionSet1, true, levels,
                              {&S::OnBtnLevel1, &S::OnBtnLevel2, &S::OnBtnLevel3, &S::OnBtnLevel4, &S::OnBtnLevel5, &S::OnBtnLevel6});
            break;
        }
        case 2: {
            using S = MissionTwoSelection_KRQ;
            mission_screen<S>("city_dusk", "Mission set 2", ScenePlacements::MissionSet2, true, levels,
                              {&S::OnBtnLevel1, &S::OnBtnLevel2, &S::OnBtnLevel3, &S::OnBtnLevel4, &S::OnBtnLevel5, &S::OnBtnLevel6});
            break;
        }
        default: {
            using S = MissionThreeSelection;
            // Passes false for the slider, the one difference in layout from sets 1 and 2.
            mission_screen<S>("city_night", "Mission set 3", ScenePlacements::MissionSet3, false, levels,
                              {&S::OnBtnLevel1, &S::OnBtnLevel2, &S::OnBtnLevel3, &S::OnBtnLevel4, &S::OnBtnLevel5, &S::OnBtnLevel6});
            break;
        }
    }
}

// ---- The horse picker and its level screen -------------------------------------------------

void build_horse_picker() {
    build_scene_ads();
    backdrop("countryside");
    narrow_title(title(nullptr, "Choose your horse"));
    showroom({0.0f, 2.2f, -10.0f}, {0.0f, 1.4f, 0.0f});

    auto* picker = logic("HorseLogic")->add_component<HorseSelection>();
    picker->buttonSound = click_sound();
    const struct {
        const char* name;
        const char* caption;
        float length;
        Color coat, mane, saddle;
    } horses[] = {{"Horse_Bay", "Bay", 2.7f, {0.55f, 0.3f, 0.15f, 1.0f}, {0.1f, 0.07f, 0.05f, 1.0f}, {0.0f, 0.0f, 0.0f, 0.0f}},
                  {"Horse_Black", "Midnight", 2.9f, {0.12f, 0.12f, 0.14f, 1.0f}, {0.05f, 0.05f, 0.06f, 1.0f}, {0.7f, 0.1f, 0.1f, 1.0f}},
                  {"Horse_Grey", "Silver", 2.5f, {0.82f, 0.82f, 0.8f, 1.0f}, {0.95f, 0.95f, 0.95f, 1.0f}, {0.2f, 0.3f, 0.6f, 1.0f}}};
    for (const auto& h : horses) {
        GameObject* horse = GameObject::create(h.name);
        shapes::horse(horse, "model", {0.0f, 0.0f, 0.0f}, h.length, h.coat, h.mane, h.saddle);
        horse->transform()->set_local_euler_angles({0.0f, 120.0f, 0.0f});
        horse->add_component<MenuTurntable>()->degrees_per_second = 25.0f;
        // The name shows with its horse.
        ui_label("Name", horse, {0.5f, 1.0f}, {0.0f, -190.0f}, {400.0f, 50.0f}, h.caption, 40)->color = kGold;
        picker->GOList.push_back(horse);
    }

    ButtonStyle arrow;
    arrow.tint = kWhite;
    arrow.face = menu_sprite("arrow_left");
    on_click(menu_button("btn_previous", nullptr, {0.0f, 0.5f}, {140.0f, 0.0f}, {110.0f, 110.0f}, "", arrow), picker,
             &HorseSelection::ShowPrevious);
    arrow.face = menu_sprite("arrow_right");
    on_click(menu_button("btn_next", nullptr, {1.0f, 0.5f}, {-140.0f, 0.0f}, {110.0f, 110.0f}, "", arrow), picker,
             &HorseSelection::ShowNext);
    ButtonStyle choose;
    choose.tint = kGreen;
    choose.caption_size = 34;
    Button* select = menu_button("btn_select", nullptr, {0.5f, 1.0f}, {0.0f, -110.0f}, {300.0f, 80.0f}, "Choose", choose);
    select->game_object()->add_component<UiDefaultFocus>();
    on_click(select, picker, &HorseSelection::ButtonNexLevel);
    ButtonStyle back;
    back.tint = kGrey;
    on_click(back_button(nullptr, {0.0f, 0.0f}, {100.0f, 50.0f}, {160.0f, 56.0f}, "Back", back), picker,
             &HorseSelection::ButtonBack);
    screen_banner(GameObject::create("HorseBanner"), ScenePlacements::HorsePicker);
}

void build_horse_level_screen() {
    SelectionSceneAds* ads = level_screen_frame("countryside", "Horse levels", ScenePlacements::HorseLevels);
    auto* screen = level_logic<HorselevelSelection>();
    using S = HorselevelSelection;
    std::vector<std::function<void()>> clicks;
    Ref<S> ref = screen;
    for (auto handler : {&S::OnBtnLevel1, &S::OnBtnLevel2, &S::OnBtnLevel3, &S::OnBtnLevel4})
        clicks.push_back([ref, handler] {
            if (S* s = ref.get()) std::invoke(handler, s);
        });
    screen->levelsContent = level_grid({{"Level 1", "Gangsters"}, {"Level 2", "The army jeep"},
                                        {"Level 3", "The bridge"}, {"Level 4", "The enemy base"}},
                                       true, clicks);
    ButtonStyle back;
    back.tint = kGrey;
    on_click(back_button(nullptr, {0.0f, 0.0f}, {100.0f, 50.0f}, {160.0f, 56.0f}, "Back", back), screen,
             &S::OnBtnBack);
    screen->loading = loading_panel(false, ads);
}
