/*
 * Decides at scene start, from two stored integers, whether to ask the player about ads or go
 * straight on to the main menu. Either key being non-zero counts as an answer, but only the first
 * counts as consent. The button handlers write those keys and swap the panels, while picture loads
 * run as routines alongside them, so a picture may arrive after the player has acted. Confirming,
 * declining and an already answered start all end in WaitForMainMenu().
 */
#include "menus/AdsConsentFirstController.h"

#include "ads/WQN_Ads.h"
#include "menus/ConsentFiles.h"
#include "platform/io/config.h"
#include "platform/io/device.h"
#include "platform/io/settings.h"
#include "platform/scene/engine.h"
#include "platform/scene/facades.h"
#include "state/SceneList.h"
#include "state/StoredKeys.h"

namespace {
void set_shown(const Ref<GameObject>& object, bool shown) {
    // A reference that yields null is skipped, so an absent panel does not stop the flow.
    if (GameObject* o = object.get()) o->set_active(shown);
}

bool consent_given() { return Settings::get_int(StoredKeys::ConsentAd, 0) != 0; }
}  // namespace

void AdsConsentFirstController::give_consent_to_ads() {
    // The scene holds a facade; without one there is nothing to tell, and the stored consent
    // still reaches the facade of the next launch.
    if (WQN_Ads* ads = WQN_Ads::Instance()) ads->userConsent = true;
    else Debug::log_error("consent: no ad facade in this scene");
}

bool AdsConsentFirstController::consent_answered() {
    // Both keys are needed: confirming writes just ConsentAd, and a refusal leaves that at 0, the
    // same as never asked.
    return consent_given() || Settings::get_int(StoredKeys::ConsentAnswered, 0) != 0;
}

void AdsConsentFirstController::start() {
    if (consent_answered()) {
        if (consent_given()) give_consent_to_ads();
        set_shown(consentad_untickpanel, false);
        imagePath2 = ConsentFiles::location(ConsentFiles::UserSplash);
        start_routine(load_picture_into(ConsentFiles::request_url(imagePath2), UserSplash));
        start_routine(WaitForMainMenu());
        return;
    }
    imagePath2 = ConsentFiles::location(ConsentFiles::UserSplash);
    start_routine(load_picture_into(ConsentFiles::request_url(imagePath2), UserSplash));
    set_shown(UserSplash, false);
    imagePath1 = ConsentFiles::location(ConsentFiles::ConsentS1);
    start_routine(load_picture_into(ConsentFiles::request_url(imagePath1), consentad_untickpanel, [this](const Sprite*) {
        // A player who ticked before the picture came has moved on to the ticked dialog;
        // bringing the unticked one back would show both.
        const GameObject* ticked = consenttad_tickpanel.get();
        // After confirming, both dialogs are hidden, so the ticked test alone would bring this one
        // back over the splash; the stored answer prevents that.
        if (!consent_answered() && !(ticked && ticked->active_self())) set_shown(consentad_untickpanel, true);
    }));
    // Reusing the field does not disturb the splash load, which was given its own url string by
    // value.
    imagePath2 = ConsentFiles::location(ConsentFiles::ConsentS2);
    start_routine(load_picture_into(ConsentFiles::request_url(imagePath2), consenttad_tickpanel));
}

void AdsConsentFirstController::On_tickbutton() {
    set_shown(consenttad_tickpanel, true);
    set_shown(consentad_untickpanel, false);
}

void AdsConsentFirstController::On_Untickbutton() {
    set_shown(consenttad_tickpanel, false);
    set_shown(consentad_untickpanel, true);
}

void AdsConsentFirstController::On_consentokbutton() {
    give_consent_to_ads();
    set_shown(UserSplash, true);
    set_shown(consentad_untickpanel, false);
    set_shown(consenttad_tickpanel, false);
    Settings::set_int(StoredKeys::ConsentAd, 1);
    start_routine(WaitForMainMenu());
}

void AdsConsentFirstController::On_declinebutton() {
    if (WQN_Ads* ads = WQN_Ads::Instance()) ads->userConsent = false;
    // Written even though 0 is the default, because an earlier 1 would still read as consent.
    Settings::set_int(StoredKeys::ConsentAd, 0);
    Settings::set_int(StoredKeys::ConsentAnswered, 1);
    start_routine(WaitForMainMenu());
}

void AdsConsentFirstController::On_withdraw() {
    Settings::set_int(StoredKeys::ConsentAd, 0);
    // Left at 1, this alone would keep consent_answered() true and the dialog away.
    Settings::set_int(StoredKeys::ConsentAnswered, 0);
}

void AdsConsentFirstController::On_consentokMainbutton() { Settings::set_int(StoredKeys::ConsentAd, 1); }

void AdsConsentFirstController::PrivacyPolicy() { Application::open_url(Config::get().privacy_policy_link); }

Routine AdsConsentFirstController::WaitForMainMenu() {
    set_shown(UserSplash, true);
    // On_declinebutton() hides no panel itself and relies on this.
    set_shown(consentad_untickpanel, false);
    set_shown(consenttad_tickpanel, false);
    co_await wait_seconds(5.0);
    SceneManager::load_scene(SceneList::MainMenu);
}
