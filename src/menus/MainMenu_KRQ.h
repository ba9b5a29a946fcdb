#pragma once
// The main menu "MainKRQ": a slideshow of background pictures behind the menu, and the
// menu's buttons (play, more apps, rate, privacy policy, exit with its yes/no panel). Every
// button but the privacy policy reports its press to analytics. The menu asks for no ads
// itself; the scene's placement behaviours do.

#include <string>
#include <vector>

#include "platform/scene/behaviour.h"
#include "platform/systems/audio.h"
#include "platform/systems/ui.h"

class MainMenu_KRQ : public Behaviour {
public:
    Ref<GameObject> dialogexit;  // the exit confirmation panel with its yes and no buttons
    Ref<GameObject> play;        // the play button
    Ref<GameObject> feedback;    // the rate button
    Ref<GameObject> exitbt;      // the exit button
    Ref<GameObject> MAINPANEL;
    Ref<GameObject> playerobj1;  // the two player models on show
    Ref<GameObject> playerobj2;
    std::vector<const Sprite*> menuBg;  // the slideshow's pictures, in showing order
    Ref<Image> bg;                      // the full-screen background the slideshow changes
    const AudioClip* buttonSound = nullptr;
    int counter = 0;  // index in menuBg of the next picture to show

    void start() override;  // starts ChangeBackgrounds

    void Play();       // the mode screen (this scene's build index + 1)
    void MoreApps();   // opens the configured more-apps link
    void FeedBack();   // opens the game's store page (StorePage)
    void Exit();       // shows the exit panel in place of the menu
    void ButtonYes();  // quits
    void ButtonNo();   // back from the exit panel to the menu
    void PrivacyPolicy();  // opens the privacy-policy link; no sound, no report

    // Shows menuBg[counter], moves counter on (wrapping) and waits 2.5 s of game time, for as
    // long as the behaviour lives.
    Routine ChangeBackgrounds();
};

// The game's page where players rate it: the configured store page, or on the desktop the
// game's page in the software centre (its AppStream id); "" on Android without one.
std::string StorePage();
