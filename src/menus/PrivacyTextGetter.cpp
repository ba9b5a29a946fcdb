#include "menus/PrivacyTextGetter.h"

#include <memory>

#include "ads/AGameUtils.h"
#include "ads/StringCipher.h"
#include "menus/ConsentFiles.h"
#include "platform/io/device.h"
#include "platform/io/web_request.h"
#include "platform/scene/engine.h"
#include "platform/scene/facades.h"

void PrivacyTextGetter::onloadprivacycontent() {
    filePath = ConsentFiles::location(ConsentFiles::UserContent);
    imagePath = ConsentFiles::location(ConsentFiles::UserSplash);
    if (Application::platform() == RuntimePlatform::Android) {
        start_routine(fetch_text());
    } else {
        std::string enciphered, error;
        if (ConsentFiles::read_text(filePath, enciphered, error)) decipher(enciphered);
        else Debug::log_error("privacy text not loaded: " + error);
    }
    imagePath = ConsentFiles::request_url(imagePath);
    load_splash();
}

Routine PrivacyTextGetter::fetch_text() {
    const std::shared_ptr<WebRequest> request = Web::get_text(ConsentFiles::request_url(filePath));
    co_await *request;
    if (!request->succeeded()) {
        Debug::log("filenotfound");
        co_return;
    }
    decipher(request->text());
}

void PrivacyTextGetter::decipher(const std::string& enciphered) {
    try {
        privacy_Content = StringCipher::Decrypt(enciphered, AGameUtils::Cipher_Passwords());
    } catch (const std::exception& e) {
        Debug::log_error("privacy text not loaded: " + filePath + ": " + e.what());
    }
}

void PrivacyTextGetter::load_splash() {
    start_routine(load_picture_into(imagePath, G_loadingsplash, [this](const Sprite* sprite) {
        if (sprite) tempaddsprite = sprite;
    }));
}
