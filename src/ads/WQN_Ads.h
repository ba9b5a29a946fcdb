#pragma once
// The ad facade: every ad the game shows is asked for here, and forwarded to the scene's ad
// service (AdService). Each operation writes its log line and makes its request; a failure
// inside (no ad service in the scene, a request the service refuses) is caught and written
// to the error log, so a caller never sees one and the game goes on.
//
// One facade is live at a time: the first one created while none is live registers itself;
// a later one destroys its own scene object and never initialises the service. Whether a
// facade outlives scene loads is the scene's choice (dont_destroy_on_load on its object).

#include <string>

#include "platform/core/ref.h"
#include "platform/scene/behaviour.h"
#include "platform/standins/ad_service.h"

class WQN_Ads : public Behaviour {
public:
    // The registered facade is the run's: RunState::ads._instance.

    // The player agreed to personalised ads; set by the consent screen before start.
    bool userConsent = false;

    // The registered facade; if none is live, the first one in the loaded scene, registered
    // on the way. nullptr when there is none.
    static WQN_Ads* Instance();

    // Registers itself, or destroys its own object when another facade is live.
    void awake() override;
    // Once, if registered: "Initializing ads service..." then initializeAds.
    void start() override;
    // Asks the ad service to start with userConsent.
    void initializeAds();

    // ---- Requests (log line, then the ad service's request) ----------------------------
    // Hides the banner of bannerView, then shows placement Scene_Index in it.
    void ShowSmartBanner(int Scene_Index, const BannerView& bannerView);
    void HideBanner(const BannerView& bannerView);
    void ShowInterstitial(int Scene_Index);
    void ShowNativeAd(GameObject* nativePanel, int Scene_Index);
    void HideNativeAd(int Scene_Index);
    // Only the log line: the service is not asked to show icon ads.
    void ShowAdIcon(GameObject* adIcon, int Scene_Index);
    // Destroys the icon ad of Scene_Index attached to adIcon.
    void HideAdIcon(GameObject* adIcon, int Scene_Index);
    void MoreAppsShowAdIcon(GameObject* adIcon, int Scene_Index);
    void MoreAppsHideAdIcon(GameObject* adIcon, int Scene_Index);
    void ShowRewardedVideo(int Scene_Index);
    // No log line.
    void LoadRewardedVideo(int Scene_Index);
    // Opens the ad service's rate-us link, then logs "RateUs".
    void RateUs();
    // Logs "MoreApps", then opens the ad service's more-apps link.
    void MoreApps();
    // False when there is no ad service.
    bool IsRewardedVideoAvailable(int Scene_Index);
    // The ad service's hide-ads setting; false when there is no ad service.
    bool IsHideAds();
};
