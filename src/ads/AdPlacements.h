#pragma once
// Placement behaviours: a scene attaches one to a panel or screen, and it asks the ad facade
// for its ad when its object becomes active and withdraws it when the object goes inactive or
// is destroyed, so showing a panel is what shows its ad. Each does nothing when no facade can
// be found (WQN_Ads::Instance() is empty).
//
// Every banner view starts as the ad service's default view (BannerView::defaults(), read
// from the configuration when the behaviour is made); a scene may set another.

#include "platform/scene/behaviour.h"
#include "platform/standins/ad_service.h"

// A banner while its object is active: the loading screen's.
class WQN_LoadingAd : public Behaviour {
public:
    int sceneIndex = 0;
    BannerView bannerView = BannerView::defaults();

    void on_enable() override;   // ShowSmartBanner(sceneIndex, bannerView)
    void on_disable() override;  // HideBanner(bannerView)
    void on_destroy() override;  // HideBanner(bannerView)
};

// A panel's ads (level-end dialogs): an interstitial and the panel's banner when it opens;
// closing it brings the scene's usual banner back in the same view.
class WQN_PanelAds : public Behaviour {
public:
    int PanelAdsIndex = 0;
    int SmartBannerIndex = 0;
    BannerView bannerView = BannerView::defaults();

    void on_enable() override;   // ShowInterstitial(PanelAdsIndex), ShowSmartBanner(PanelAdsIndex)
    void on_disable() override;  // ShowSmartBanner(SmartBannerIndex)
};

// A native ad drawn inside its own object while that object is active.
class WQN_NativeAd : public Behaviour {
public:
    int sceneIndex = 0;

    void on_enable() override;   // ShowNativeAd(own object, sceneIndex)
    void on_disable() override;  // HideNativeAd(sceneIndex)
};

// An icon ad on its own object, withdrawn and asked for again every 8.5 s of game time while
// the behaviour is enabled (8.0 s shown, 0.5 s withdrawn).
class WQN_IconAd : public Behaviour {
public:
    int sceneIndex = 0;

    void on_enable() override;   // ShowAdIcon, then the refresh routine (even without a facade)
    void on_disable() override;  // HideAdIcon, then stops the refresh
    void on_destroy() override;  // HideAdIcon

private:
    Routine RefreshIcon();
};

// A banner when its object becomes active; it stays when the object goes inactive.
class ShowSmartBanner : public Behaviour {
public:
    BannerView bannerView = BannerView::defaults();
    int sceneIndex = 0;

    void on_enable() override;  // ShowSmartBanner(sceneIndex, bannerView)
};

// A selection screen's ads: an interstitial (if IsInterstitial) and a banner while enabled.
// Another behaviour may turn it off and on (set_enabled) while a panel covers the screen.
class SelectionSceneAds : public Behaviour {
public:
    int sceneIndex = 0;
    bool IsInterstitial = false;
    BannerView bannerView = BannerView::defaults();

    void on_enable() override;   // [ShowInterstitial(sceneIndex)], ShowSmartBanner(sceneIndex)
    void on_disable() override;  // HideBanner(bannerView)
};

// An interstitial on coming back to the main menu: none the first time after launch.
class BackToMainMenuAd : public Behaviour {
public:
    // Whether one was enabled before is the run's: RunState::ads.isBack.
    int sceneIndex = 0;

    void on_enable() override;  // ShowInterstitial(sceneIndex) if isBack; then isBack = true
};

// Asks for nothing; only complains when its placement index was left at 0.
class PrivacyPolicyAd : public Behaviour {
public:
    int sceneIndex = 0;

    void on_enable() override;  // error "Add Scene Index in PrivacyPolicyAd" if sceneIndex is 0
};
