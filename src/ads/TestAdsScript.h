#pragma once
// A test bench for the ad placements: buttons that ask the facade for each kind of ad, and a
// reload that shows the loading banner and goes back to the main menu.

#include "platform/scene/behaviour.h"
#include "platform/scene/routine.h"
#include "platform/standins/ad_service.h"

class TestAdsScript : public Behaviour {
public:
    int SceneIndex = 0;
    int BigSceneIndex = 0;
    Ref<GameObject> WQN_LoadingAd;  // an inactive object carrying a WQN_LoadingAd
    BannerView bannerView = BannerView::defaults();

    // Banner, then the ad service itself loads the rewarded video of SceneIndex.
    void start() override;

    // ---- Bound to the bench's buttons -----------------------------------------------------
    void Banner();            // facade ShowSmartBanner(SceneIndex, bannerView)
    void BigBanner();         // facade ShowSmartBanner(BigSceneIndex, bannerView)
    void HideBanner();        // facade HideBanner(bannerView)
    void ShowInterstitial();  // facade ShowInterstitial(SceneIndex)
    void RewardedVideo();     // facade ShowRewardedVideo(SceneIndex)
    // Activates WQN_LoadingAd, then loads build index 1 after 5.0 s of game time.
    void Reload();

private:
    Routine LoadMenuAfterDelay();
};
