#include "menus/Privacy_PolicyUIText.h"

#include <memory>

#include "ads/AGameUtils.h"
#include "ads/StringCipher.h"
#include "menus/ConsentFiles.h"
#include "platform/io/device.h"
#include "platform/io/settings.h"
#include "platform/io/web_request.h"
#include "platform/scene/engine.h"
#include "platform/scene/facades.h"
#include "platform/systems/ui.h"
#include "state/SceneList.h"
#include "state/StoredKeys.h"

void Privacy_PolicyUIText::start() {
    if (SceneManager::active_scene_build_index() == SceneList::ConsentIndex) {
        if (check) return;
        if (Settings::get_int(StoredKeys::ConsentAd, 0) != 0) return;
        check = true;
        onloadprivacycontent();
        return;
    }
    if (check) {
        fill_labels();
        return;
    }
    check = true;
    onloadprivacycontent();
}

void Privacy_PolicyUIText::onloadprivacycontent() {
    filePath = ConsentFiles::location(ConsentFiles::UserContent);
    if (Application::platform() == RuntimePlatform::Android) {
        start_routine(fetch_text());
        return;
    }
    std::string enciphered, error;
    if (!ConsentFiles::read_text(filePath, enciphered, error)) {
        Debug::log_error("privacy text not loaded: " + error);
        return;
    }
    decipher(enciphered);
}

Routine Privacy_PolicyUIText::fetch_text() {
    const std::shared_ptr<WebRequest> request = Web::get_text(ConsentFiles::request_url(filePath));
    co_await *request;
    if (!request->succeeded()) {
        Debug::log("filenotfound");
        co_return;
    }
    decipher(request->text());
}

void Privacy_PolicyUIText::decipher(const std::string& enciphered) {
    // The cache holds deciphered text or nothing: a file that does not decipher must not
    // leave its Base64 for the next screen to show.
    try {
        result = StringCipher::Decrypt(enciphered, AGameUtils::Cipher_Passwords());
    } catch (const std::exception& e) {
        result.clear();
        Debug::log_error("privacy text not loaded: " + filePath + ": " + e.what());
        return;
    }
    fill_labels();
}

void Privacy_PolicyUIText::fill_labels() {
    for (const Ref<Text>& label : privacyUI)
        if (Text* text = label.get()) text->text = result;
}

void Privacy_PolicyUIText::PrivacyEnd() { Debug::log("PrivacyEnd"); }

void Privacy_PolicyUIText::OnPrivacyClick() {}
