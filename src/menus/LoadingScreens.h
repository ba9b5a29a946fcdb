#pragma once
// The loading slider of the city levels and the privacy-policy panel of the main menu.

#include "platform/scene/behaviour.h"
#include "platform/systems/ui.h"

// Fills its slider for ten seconds of game time once its panel is shown, with the percentage
// in its label, then loads "The City KRQ". Hidden and shown again it goes on from where it
// was; it never goes back.
class sliderloading : public Behaviour {
public:
    Ref<Slider> loadingslider;  // 0..1
    Ref<Text> loadingtext;      // "N%"
    bool loadcheck = false;     // true while the bar fills

    void on_enable() override;
    void update() override;
};

// The privacy-policy panel: shown until the player accepts it (stored "PrivacyPolicy" 1),
// with a close button that appears 6 s of game time after the scene starts.
class loadingscript : public Behaviour {
public:
    Ref<GameObject> INAPP_PANEL;  // the privacy-policy panel
    Ref<GameObject> Exitbutton;   // its close button, hidden at first

    void start() override;   // schedules Exitbutton1 if the panel is shown
    void update() override;  // hides the panel once the policy is accepted

    void Exitbutton1();  // shows the close button
    void WaitforLoad();  // the accept button: stores the acceptance and hides the panel
};
