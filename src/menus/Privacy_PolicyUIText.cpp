/*
 * Fills the privacy labels from a text cached in RunState, so it is read once and shared by later
 * screens. The check flag there records that a load has been started, and start uses it to choose
 * between loading and showing the cached text.
 */
#include "menus/Privacy_PolicyUIText.h"

#include "menus/AdsConsentFirstController.h"
#include "menus/ConsentFiles.h"
#include "platform/io/settings.h"
#include "platform/scene/facades.h"
#include "platform/systems/ui.h"
#include "state/SceneList.h"
#include "state/StoredKeys.h"
#include "state/RunState.h"

void Privacy_PolicyUIText::start() {
    if (SceneManager::active_scene_build_index() == SceneList::ConsentIndex) {
        if (RunState::of(engine()).privacy.check) return;
        // Once consent is answered nothing is read here and check stays false, which leaves the
        // load to the first later scene with this behaviour.
        if (AdsConsentFirstController::consent_answered()) return;
        RunState::of(engine()).privacy.check = true;
        onloadprivacycontent();
        return;
    }
    if (RunState::of(engine()).privacy.check) {
        fill_labels();
        return;
    }
    // Set before the read, so another instance starting afterwards does not load the text again.
    RunState::of(engine()).privacy.check = true;
    onloadprivacycontent();
}

void Privacy_PolicyUIText::onloadprivacycontent() {
    filePath = ConsentFiles::location(ConsentFiles::UserContent);
    ConsentFiles::read_privacy_text(*this, filePath, [this](const std::string& enciphered) { decipher(enciphered); });
}

void Privacy_PolicyUIText::decipher(const std::string& enciphered) {
    // The cache holds deciphered text or nothing: a file that does not decipher must not
    // leave its Base64 for the next screen to show.
    if (!ConsentFiles::decipher_privacy_text(enciphered, filePath, RunState::of(engine()).privacy.result)) {
        // Labels keep their present text in this case, since fill_labels is not reached.
        RunState::of(engine()).privacy.result.clear();
        return;
    }
    fill_labels();
}

void Privacy_PolicyUIText::fill_labels() {
    for (const Ref<Text>& label : privacyUI)
        if (Text* text = label.get()) text->text = RunState::of(engine()).privacy.result;
}

void Privacy_PolicyUIText::PrivacyEnd() { Debug::log("PrivacyEnd"); }

void Privacy_PolicyUIText::OnPrivacyClick() {}
