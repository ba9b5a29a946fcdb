#pragma once
// The horse picker: one horse model of GOList on show at a time, next and previous (buttons
// and the arrow keys, wrapping at both ends), the index shown kept under "SelectedHorse",
// and on to the horse level screen, which stands right after it in the build list.

#include <vector>

#include "platform/scene/behaviour.h"
#include "platform/systems/audio.h"

class HorseSelection : public Behaviour {
public:
    const AudioClip* buttonSound = nullptr;
    std::vector<Ref<GameObject>> GOList;  // the horses, in showing order
    int _currentID = 0;                   // index in GOList of the horse shown

    void start() override;   // "SelectedHorse" 0, full speed, only the first horse shown
    void update() override;  // the log line, then the arrow keys

    void ShowNext();
    void ShowPrevious();
    // Shows the horse at ID, where ID may be one past either end (it wraps round).
    void ShowID(int ID);
    void ButtonNexLevel();  // the horse level screen (build index + 1)
    void ButtonBack();      // build index - 1
};
