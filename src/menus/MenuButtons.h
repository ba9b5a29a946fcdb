#pragma once
// Small behaviours of the menu panels and buttons.

#include "ads/AdPlacements.h"
#include "platform/scene/behaviour.h"
#include "platform/systems/ui.h"

// Opens and closes a privacy text view in place of the button that opens it.
class privacypolicy : public Behaviour {
public:
    Ref<GameObject> scrollview;     // the privacy text view
    Ref<GameObject> crossbt;        // its close button
    Ref<GameObject> privacyButton;  // the button that opens it

    void OnPrivacyButtonClicked();
    void OnExitButtonClicked();
};

// On a panel that covers a selection screen: while the panel is shown, the screen's banner
// behaviour is off (its banner withdrawn); when the panel goes, it is on again (its
// interstitial, if it has one, and its banner come back).
class OnEnableDisableBanner : public Behaviour {
public:
    Ref<SelectionSceneAds> OtherPanelBanner;

    void on_enable() override;
    void on_disable() override;
};

// Makes the button on its own object call the ad facade's RateUs.
class RateUS : public Behaviour {
public:
    Ref<Button> RateUSButton;

    void start() override;
};

// Makes the button on its own object call the ad facade's MoreApps.
class MoreGames : public Behaviour {
public:
    Ref<Button> MoreAppsButton;

    void start() override;
};

// An empty behaviour: the menus' UI tool holder, with nothing to do at run time.
class uGUITools : public Behaviour {};
