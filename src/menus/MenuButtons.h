#pragma once
// Small behaviours of the menu panels and buttons.

#include "platform/scene/behaviour.h"

// Opens and closes a privacy text view in place of the button that opens it.
class privacypolicy : public Behaviour {
public:
    Ref<GameObject> scrollview;     // the privacy text view
    Ref<GameObject> crossbt;        // its close button
    Ref<GameObject> privacyButton;  // the button that opens it

    void OnPrivacyButtonClicked();
    void OnExitButtonClicked();
};

// An empty behaviour: the menus' UI tool holder, with nothing to do at run time.
class uGUITools : public Behaviour {};
