/*
 * Shows a banner and loads a rewarded video at start, then leaves the rest to the buttons. The
 * methods that go through the facade do nothing when it has no instance.
 */
#include "ads/TestAdsScript.h"

#include <exception>

#include "ads/WQN_Ads.h"
#include "platform/scene/engine.h"
#include "platform/scene/facades.h"

void TestAdsScript::start() {
    Banner();
    // The bench asks the service itself, bypassing the facade.
    try {
        // An exception from the service becomes a log line here instead of leaving start.
        if (AdService* service = AdService::find()) service->load_rewarded_video(SceneIndex);
        else Debug::log_error("ad service: there is none in this scene");
    } catch (const std::exception& e) {
        Debug::log_error(e.what());
    }
}

void TestAdsScript::Banner() {
    if (WQN_Ads* ads = WQN_Ads::Instance()) ads->ShowSmartBanner(SceneIndex, bannerView);
}

void TestAdsScript::BigBanner() {
    if (WQN_Ads* ads = WQN_Ads::Instance()) ads->ShowSmartBanner(BigSceneIndex, bannerView);
}

void TestAdsScript::HideBanner() {
    if (WQN_Ads* ads = WQN_Ads::Instance()) ads->HideBanner(bannerView);
}

void TestAdsScript::ShowInterstitial() {
    if (WQN_Ads* ads = WQN_Ads::Instance()) ads->ShowInterstitial(SceneIndex);
}

void TestAdsScript::RewardedVideo() {
    if (WQN_Ads* ads = WQN_Ads::Instance()) ads->ShowRewardedVideo(SceneIndex);
}

// Returns at once: the wait runs in the routine, so the loading object stays up meanwhile. Without
// that object the scene change still happens.
void TestAdsScript::Reload() {
    if (WQN_LoadingAd) WQN_LoadingAd->set_active(true);
    start_routine(LoadMenuAfterDelay());
}

Routine TestAdsScript::LoadMenuAfterDelay() {
    co_await wait_seconds(5.0);
    SceneManager::load_scene(1);
}
