/*
 * Turns files of the game's folder into privacy text or into pictures on panels. Callers build a
 * path with location and pass it to read_privacy_text, or through request_url to
 * load_picture_into. Pictures go through a web request on every platform, the privacy text only on
 * Android. A failed load is logged and ends there, so the callback stays silent and a caller must
 * not wait for it.
 */
#include "menus/ConsentFiles.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "ads/AGameUtils.h"
#include "ads/StringCipher.h"
#include "platform/io/device.h"
#include "platform/io/settings.h"
#include "platform/io/web_request.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/facades.h"
#include "platform/scene/game_object.h"
#include "platform/systems/pictures.h"
#include "platform/systems/ui.h"
#include "state/StoredKeys.h"

namespace ConsentFiles {

std::string location(const std::string& file_name) {
    // The id is read again on each call, so a location built before GameId::awake has stored it
    // misses the folder. With id "g/" and file "ConsentS1.jpg" the path ends in
    // "/g/ConsentS1.jpg".
    return Paths::assets_dir() + "/" + Settings::get_string(StoredKeys::GameId, "") + file_name;
}

std::string request_url(const std::string& location) {
    if (Application::platform() == RuntimePlatform::Android) return location;
    // A file URL escapes what a URL can't hold (a space in the folder id), which a plain
    // "file:///" in front would not.
    std::error_code ec;
    // The error_code overload reports failure through ec instead of throwing; the location is then
    // used as given.
    const std::filesystem::path absolute = std::filesystem::absolute(location, ec);
    return file_url(ec ? location : absolute.string());
}

bool read_text(const std::string& location, std::string& text, std::string& error) {
    std::ifstream in(location, std::ios::binary);
    if (!in) {
        error = "cannot open " + location;
        return false;
    }
    std::ostringstream content;
    content << in.rdbuf();
    // An empty file is no error: copying nothing marks content as failed, not in, so text becomes
    // empty and the result is true.
    if (in.bad()) {
        error = "cannot read " + location;
        return false;
    }
    text = content.str();
    return true;
}

namespace {

// Both parameters are taken by value because the routine outlives the call that starts it;
// references could dangle after the co_await.
Routine fetch_privacy_text(std::string location, std::function<void(const std::string&)> got) {
    const std::shared_ptr<WebRequest> request = Web::get_text(request_url(location));
    co_await *request;
    if (!request->succeeded()) {
        Debug::log("filenotfound");
        co_return;
    }
    got(request->text());
}

}  // namespace

void read_privacy_text(Behaviour& owner, const std::string& location,
                       std::function<void(const std::string& enciphered)> got) {
    if (Application::platform() == RuntimePlatform::Android) {
        owner.start_routine(fetch_privacy_text(location, std::move(got)));
        return;
    }
    std::string enciphered, error;
    if (!read_text(location, enciphered, error)) {
        Debug::log_error("privacy text not loaded: " + error);
        return;
    }
    got(enciphered);
}

bool decipher_privacy_text(const std::string& enciphered, const std::string& location, std::string& text) {
    try {
        // The assignment happens after Decrypt has returned, so an exception leaves text
        // untouched.
        text = StringCipher::Decrypt(enciphered, AGameUtils::Cipher_Passwords());
    } catch (const std::exception& e) {
        Debug::log_error("privacy text not loaded: " + location + ": " + e.what());
        return false;
    }
    return true;
}

}  // namespace ConsentFiles

Routine load_picture_into(std::string url, Ref<GameObject> panel, PictureShown shown) {
    const std::shared_ptr<WebRequest> request = Web::get_bytes(url);
    co_await *request;
    if (!request->succeeded()) {
        Debug::log("filenotfound" + request->error());
        co_return;
    }
    std::string error;
    const std::vector<unsigned char> bytes(request->bytes().begin(), request->bytes().end());
    std::shared_ptr<Texture2D> texture = decode_picture(bytes, error);
    if (!texture) {
        Debug::log_error("picture not shown: " + url + ": " + error);
        co_return;
    }
    // The panel is looked up after the wait because it may have been destroyed in the meantime.
    GameObject* target = panel.get();
    if (!target) co_return;
    const Sprite* sprite = nullptr;
    if (Image* image = target->get_component<Image>()) {
        Sprite made;
        // The sprite is named after the part behind the last slash, or the whole url if it has
        // none.
        const size_t slash = url.find_last_of('/');
        made.name = url.substr(slash == std::string::npos ? 0 : slash + 1);
        made.texture = std::move(texture);
        made.pivot = {0.5f, 0.5f};
        made.pixels_per_unit = 128.0f;
        // The image holds a bare pointer, so the sprite is handed to the library rather than left
        // in this local.
        sprite = Engine::current().service<SpriteLibrary>().keep(url, std::move(made));
        image->set_enabled(true);
        image->sprite = sprite;
    }
    // Calling an empty std::function would throw, and shown is empty by default.
    if (shown) shown(sprite);
}
