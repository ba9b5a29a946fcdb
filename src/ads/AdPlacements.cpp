/*
 * Ties ad display to the life of scene objects: enable events request interstitials, banners,
 * native ads or icons, and disable or destroy events withdraw or replace them. The facade is
 * looked up again for each event, so no behaviour holds a pointer to it. Banner calls pass the
 * behaviour's own view, so changing that view while its banner is up makes the later hide name a
 * different one. The run-wide isBack flag is the one state kept outside the behaviours.
 */
#include "ads/AdPlacements.h"

#include "ads/WQN_Ads.h"
#include "platform/scene/facades.h"
#include "state/RunState.h"

void WQN_LoadingAd::on_enable() {
    if (WQN_Ads* ads = WQN_Ads::Instance()) ads->ShowSmartBanner(sceneIndex, bannerView);
}

void WQN_LoadingAd::on_disable() {
    if (WQN_Ads* ads = WQN_Ads::Instance()) ads->HideBanner(bannerView);
}

void WQN_LoadingAd::on_destroy() {
    if (WQN_Ads* ads = WQN_Ads::Instance()) ads->HideBanner(bannerView);
}

void WQN_PanelAds::on_enable() {
    if (WQN_Ads* ads = WQN_Ads::Instance()) {
        ads->ShowInterstitial(PanelAdsIndex);
        ads->ShowSmartBanner(PanelAdsIndex, bannerView);
    }
}

void WQN_PanelAds::on_disable() {
    // The scene's usual banner comes back in place of the panel's.
    if (WQN_Ads* ads = WQN_Ads::Instance()) ads->ShowSmartBanner(SmartBannerIndex, bannerView);
}

void WQN_NativeAd::on_enable() {
    if (WQN_Ads* ads = WQN_Ads::Instance()) ads->ShowNativeAd(game_object(), sceneIndex);
}

void WQN_NativeAd::on_disable() {
    if (WQN_Ads* ads = WQN_Ads::Instance()) ads->HideNativeAd(sceneIndex);
}

void WQN_IconAd::on_enable() {
    if (WQN_Ads* ads = WQN_Ads::Instance()) ads->ShowAdIcon(game_object(), sceneIndex);
    start_routine(RefreshIcon());
}

void WQN_IconAd::on_disable() {
    if (WQN_Ads* ads = WQN_Ads::Instance()) ads->HideAdIcon(game_object(), sceneIndex);
    // RefreshIcon has no exit of its own. Without this stop, the next enable would start a second
    // loop beside the first.
    stop_all_routines();
}

void WQN_IconAd::on_destroy() {
    if (WQN_Ads* ads = WQN_Ads::Instance()) ads->HideAdIcon(game_object(), sceneIndex);
}

Routine WQN_IconAd::RefreshIcon() {
    // One routine for the icon's whole life: it ends with the behaviour's routines.
    for (;;) {
        // on_enable has already asked for the icon, so the loop begins by waiting: withdrawn at
        // 8.0 s, back at 8.5 s, withdrawn again at 16.5 s.
        co_await wait_seconds(8.0);
        if (WQN_Ads* ads = WQN_Ads::Instance()) ads->HideAdIcon(game_object(), sceneIndex);
        co_await wait_seconds(0.5);
        if (WQN_Ads* ads = WQN_Ads::Instance()) ads->ShowAdIcon(game_object(), sceneIndex);
    }
}

void ShowSmartBanner::on_enable() {
    if (WQN_Ads* ads = WQN_Ads::Instance()) ads->ShowSmartBanner(sceneIndex, bannerView);
}

void SelectionSceneAds::on_enable() {
    if (WQN_Ads* ads = WQN_Ads::Instance()) {
        if (IsInterstitial) ads->ShowInterstitial(sceneIndex);
        ads->ShowSmartBanner(sceneIndex, bannerView);
    }
}

void SelectionSceneAds::on_disable() {
    if (WQN_Ads* ads = WQN_Ads::Instance()) ads->HideBanner(bannerView);
}

void BackToMainMenuAd::on_enable() {
    if (WQN_Ads* ads = WQN_Ads::Instance()) {
        // The flag is read before it is set, so the first enable that finds a facade shows
        // nothing. An enable without a facade leaves the flag as it was.
        if (RunState::of(engine()).ads.isBack) ads->ShowInterstitial(sceneIndex);
        RunState::of(engine()).ads.isBack = true;
    }
}

void PrivacyPolicyAd::on_enable() {
    if (sceneIndex == 0) Debug::log_error("Add Scene Index in PrivacyPolicyAd");
}
