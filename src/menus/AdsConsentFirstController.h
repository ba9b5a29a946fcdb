#pragma once
// The consent scene's controller. On the first launch (and after a withdrawal) it shows the
// consent dialog, unticked; the player ticks and unticks between the dialog's two pictures and
// confirms. Confirming stores "ConsentAd" 1, gives the ad facade the player's consent, shows
// the splash and loads the main menu 5 s later. Declining ("Continue without personalised
// ads") stores "ConsentAd" 0 and "ConsentAnswered" 1 and goes on the same way, the ads
// started without consent. Every later launch shows only the splash, with the consent (or its
// absence) handed to the facade before its first frame; "Change consent" clears both, so the
// dialog comes back at the next launch.
//
// The dialog and splash pictures are files of the game's folder (menus/ConsentFiles.h),
// loaded into the panels' images when the scene starts; a missing one logs "filenotfound"
// and the flow goes on without it.

#include <string>

#include "platform/scene/behaviour.h"

class AdsConsentFirstController : public Behaviour {
public:
    Ref<GameObject> consentad_untickpanel;  // the dialog, box unticked; the scene starts it active
    Ref<GameObject> consenttad_tickpanel;   // the dialog, box ticked
    Ref<GameObject> UserSplash;             // the full-screen splash
    std::string imagePath1;                 // location of the unticked dialog's picture
    std::string imagePath2;                 // location of the splash, then of the ticked dialog's picture

    // A later launch: consent to the facade, splash, main menu in 5 s. The first: the splash
    // and both dialog pictures are loaded and the unticked dialog waits for the player.
    void start() override;

    // ---- Buttons ---------------------------------------------------------------------------
    void On_tickbutton();       // the ticked dialog in place of the unticked one
    void On_Untickbutton();     // back to the unticked dialog
    // Consent given: to the facade, to "ConsentAd", then the splash and the main menu.
    void On_consentokbutton();
    // Consent declined: "ConsentAd" 0 and "ConsentAnswered" 1, then the splash and the main menu.
    void On_declinebutton();
    void On_withdraw();            // both cleared: the dialog comes back on the next launch
    void On_consentokMainbutton();  // "ConsentAd" 1 and nothing else
    void PrivacyPolicy();          // opens the configured privacy-policy link

    // Shows the splash, waits 5.0 s of game time and loads "MainKRQ".
    Routine WaitForMainMenu();

    // Whether the player has answered the dialog, agreeing or not.
    static bool consent_answered();

private:
    void give_consent_to_ads();
};
