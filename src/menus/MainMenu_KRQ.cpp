/*
 * Runs the main menu: a routine started once changes the background for as long as the menu lives,
 * while the button handlers work independently of it. Exit and ButtonNo are a pair that swap the
 * menu and the confirmation panel.
 */
#include "menus/MainMenu_KRQ.h"

#include "ads/CustomAnalytics.h"
#include "menus/MenuSound.h"
#include "platform/io/config.h"
#include "platform/io/device.h"
#include "platform/scene/engine.h"

namespace {
// An empty reference is skipped, so a scene may leave out any of the menu's objects.
void set_shown(const Ref<GameObject>& object, bool shown) {
    if (GameObject* o = object.get()) o->set_active(shown);
}
}  // namespace

void MainMenu_KRQ::start() { start_routine(ChangeBackgrounds()); }

Routine MainMenu_KRQ::ChangeBackgrounds() {
    // One loop stands for a chain of fresh routines, each starting the next after its wait:
    // the same steps at the same moments, without a new routine every 2.5 s.
    for (;;) {
        // Counted afresh each round, so a changed list is picked up. With three pictures the order
        // is 0, 1, 2, 0; with none, nothing is drawn and counter returns to 0 each time.
        const int count = static_cast<int>(menuBg.size());
        // A counter that starts outside the list, say 7 of 3, skips one round and is then wrapped
        // to 0.
        if (counter >= 0 && counter < count)
            if (Image* image = bg.get()) image->sprite = menuBg[static_cast<size_t>(counter)];
        counter += 1;
        if (counter >= count) counter = 0;
        co_await wait_seconds(2.5);
    }
}

void MainMenu_KRQ::Play() {
    play_click(*this, buttonSound);
    // The load happens at the end of the frame, so the report below still goes out.
    SceneManager::load_scene(SceneManager::active_scene_build_index() + 1);
    CustomAnalytics::logLevelStarted("MainMenu_Play ", "");
}

void MainMenu_KRQ::MoreApps() {
    play_click(*this, buttonSound);
    CustomAnalytics::logLevelStarted("MainMenu_More ", "");
    Application::open_url(Config::get().more_apps_link);
}

void MainMenu_KRQ::FeedBack() {
    play_click(*this, buttonSound);
    CustomAnalytics::logLevelStarted("MainMenu_Rate ", "");
    Application::open_url(StorePage());
}

void MainMenu_KRQ::Exit() {
    play_click(*this, buttonSound);
    set_shown(dialogexit, true);
    // ButtonNo must show exactly the objects hidden here, or part of the menu would stay missing
    // after a "no".
    for (const Ref<GameObject>* object : {&play, &feedback, &exitbt, &MAINPANEL, &playerobj2, &playerobj1})
        set_shown(*object, false);
    CustomAnalytics::logLevelStarted("MainMenu_Exit ", "");
}

void MainMenu_KRQ::ButtonYes() {
    CustomAnalytics::logLevelStarted("MainMenu_Exit_Yes", "");
    play_click(*this, buttonSound);
    Application::quit();
}

void MainMenu_KRQ::ButtonNo() {
    CustomAnalytics::logLevelStarted("MainMenu_Exit_No", "");
    play_click(*this, buttonSound);
    set_shown(dialogexit, false);
    for (const Ref<GameObject>* object : {&play, &feedback, &exitbt, &MAINPANEL, &playerobj2, &playerobj1})
        set_shown(*object, true);
}

void MainMenu_KRQ::PrivacyPolicy() { Application::open_url(Config::get().privacy_policy_link); }

std::string StorePage() {
    const std::string& configured = Config::get().store_page_link;
    // A configured link wins on every platform. The fallback is used only when the link is empty
    // on the desktop; elsewhere the empty string is returned.
    if (!configured.empty() || Application::platform() != RuntimePlatform::Desktop) return configured;
    return "appstream://dev.shiftbot.shiftbot";
}
