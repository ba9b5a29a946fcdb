#pragma once
// Labels that show the privacy text. The text is read from the game's enciphered file and
// deciphered once per run; every later screen with such labels is filled from the cache.
// In the consent scene it loads only while consent is still to be given (later launches go
// straight through the splash and leave the loading to the first other screen).

#include <string>
#include <vector>

#include "platform/scene/behaviour.h"

class Text;

class Privacy_PolicyUIText : public Behaviour {
public:
    std::vector<Ref<Text>> privacyUI;  // the labels, filled in this order
    std::string filePath;              // location of the privacy text file, set when it loads

    // The cache (result) and whether a load was started (check) are the run's:
    // RunState::privacy.

    // Loads the text, fills the labels from the cache, or leaves them, as the top says.
    void start() override;

    // Reads and deciphers the privacy text into result and fills the labels. A file that
    // can't be read or deciphered gives one error line; the labels keep their text and the
    // cache stays empty (never the enciphered text).
    void onloadprivacycontent();
    void PrivacyEnd();      // logs "PrivacyEnd"
    void OnPrivacyClick();  // nothing

private:
    void fill_labels();
    void decipher(const std::string& enciphered);
};
