/*
 * Fetches the privacy text and the splash picture in one call, as two independent loads: a failure
 * of the text does not hold back the picture.
 */
#include "menus/PrivacyTextGetter.h"

#include "menus/ConsentFiles.h"
#include "state/RunState.h"

void PrivacyTextGetter::onloadprivacycontent() {
    filePath = ConsentFiles::location(ConsentFiles::UserContent);
    imagePath = ConsentFiles::location(ConsentFiles::UserSplash);
    // A text that does not decipher leaves the last one.
    ConsentFiles::read_privacy_text(*this, filePath, [this](const std::string& enciphered) {
        ConsentFiles::decipher_privacy_text(enciphered, filePath, RunState::of(engine()).privacy.privacy_Content);
    });
    // imagePath changes meaning here, from a file location to the request that load_splash hands
    // on.
    imagePath = ConsentFiles::request_url(imagePath);
    load_splash();
}

void PrivacyTextGetter::load_splash() {
    start_routine(load_picture_into(imagePath, G_loadingsplash, [this](const Sprite* sprite) {
        // A null sprite keeps the previous picture's.
        if (sprite) tempaddsprite = sprite;
    }));
}
