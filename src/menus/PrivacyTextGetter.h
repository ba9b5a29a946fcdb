#pragma once
// Loads the privacy text into a run-wide field and the splash picture into a panel, when a
// scene event asks for it (a loading splash that also has the privacy text at hand).

#include <string>

#include "platform/scene/behaviour.h"

struct Sprite;

class PrivacyTextGetter : public Behaviour {
public:
    // The deciphered privacy text goes to the run's RunState::privacy.privacy_Content.

    std::string filePath;              // location of the privacy text file
    std::string imagePath;             // location (then request) of the splash picture
    Ref<GameObject> G_loadingsplash;   // a splash panel with an image
    const Sprite* tempaddsprite = nullptr;  // the sprite of the last splash picture loaded

    // Deciphers the privacy text into privacy_Content (on android through a web request) and
    // loads the splash picture into G_loadingsplash. A text that can't be read or deciphered
    // gives a log line and leaves privacy_Content as it was; the splash still loads.
    void onloadprivacycontent();

private:
    void load_splash();
};
