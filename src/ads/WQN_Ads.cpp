#include "ads/WQN_Ads.h"

#include <exception>
#include <stdexcept>

#include "platform/io/device.h"
#include "platform/scene/engine.h"
#include "platform/scene/facades.h"
#include "state/RunState.h"

namespace {

// The scene's ad service; a scene without one is a failure like any the service raises.
AdService& service() {
    AdService* found = AdService::find();
    if (!found) throw std::runtime_error("ad service: there is none in this scene");
    return *found;
}

// Runs one request; whatever it throws ends as an error line and the caller goes on.
template <class Request>
void guarded(Request request) {
    try {
        request();
    } catch (const std::exception& e) {
        Debug::log_error(e.what());
    } catch (...) {
        Debug::log_error("ad service: unknown failure");
    }
}

}  // namespace

WQN_Ads* WQN_Ads::Instance() {
    if (!Engine::exists()) return nullptr;
    Engine& engine = Engine::current();
    Ref<WQN_Ads>& registered = RunState::of(engine).ads._instance;
    if (!registered) registered = engine.find_object_of_type<WQN_Ads>();
    return registered.get();
}

void WQN_Ads::awake() {
    Ref<WQN_Ads>& registered = RunState::of(engine()).ads._instance;
    if (registered && registered.get() != this) {
        destroy(game_object());
        return;
    }
    registered = this;
}

void WQN_Ads::start() {
    // A newcomer that gave way is removed at the end of a frame, which may come after this.
    if (RunState::of(engine()).ads._instance.get() != this) return;
    Debug::log("Initializing ads service");
    initializeAds();
}

void WQN_Ads::initializeAds() {
    guarded([&] { service().initialize(userConsent); });
}

void WQN_Ads::ShowSmartBanner(int Scene_Index, const BannerView& bannerView) {
    guarded([&] {
        // Whatever the view shows goes first; without a service there is nothing to hide.
        if (AdService* ads = AdService::find()) ads->hide_banner(bannerView);
        Debug::log("ShowSmartBanner");
        service().show_banner(Scene_Index, bannerView);
    });
}

void WQN_Ads::HideBanner(const BannerView& bannerView) {
    guarded([&] {
        Debug::log("HideBanner");
        service().hide_banner(bannerView);
    });
}

void WQN_Ads::ShowInterstitial(int Scene_Index) {
    guarded([&] {
        Debug::log("ShowInterstitial");
        service().show_interstitial(Scene_Index);
    });
}

void WQN_Ads::ShowNativeAd(GameObject* nativePanel, int Scene_Index) {
    guarded([&] {
        Debug::log("ShowNativeAd");
        service().show_native_ad(Scene_Index, nativePanel);
    });
}

void WQN_Ads::HideNativeAd(int Scene_Index) {
    guarded([&] {
        Debug::log("HideNativeAd");
        service().hide_native_ad(Scene_Index);
    });
}

void WQN_Ads::ShowAdIcon(GameObject*, int) {
    guarded([&] { Debug::log("ShowAdIcon"); });
}

void WQN_Ads::HideAdIcon(GameObject* adIcon, int Scene_Index) {
    guarded([&] {
        Debug::log("HideAdIcon");
        service().destroy_icon_ad(Scene_Index, adIcon);
    });
}

void WQN_Ads::MoreAppsShowAdIcon(GameObject*, int) {
    guarded([&] { Debug::log("MoreAppsShowAdIcon"); });
}

void WQN_Ads::MoreAppsHideAdIcon(GameObject* adIcon, int Scene_Index) {
    guarded([&] {
        Debug::log("MoreAppsHideAdIcon");
        service().destroy_icon_ad(Scene_Index, adIcon);
    });
}

void WQN_Ads::ShowRewardedVideo(int Scene_Index) {
    guarded([&] {
        Debug::log("ShowRewardedVideo");
        service().show_rewarded_video(Scene_Index);
    });
}

void WQN_Ads::LoadRewardedVideo(int Scene_Index) {
    guarded([&] { service().load_rewarded_video(Scene_Index); });
}

// The two links are caught too: they are button handlers, and a scene without a service
// must not take the button's click down with it.
void WQN_Ads::RateUs() {
    guarded([&] {
        Application::open_url(service().rate_us_link());
        Debug::log("RateUs");
    });
}

void WQN_Ads::MoreApps() {
    guarded([&] {
        Debug::log("MoreApps");
        Application::open_url(service().more_apps_link());
    });
}

bool WQN_Ads::IsRewardedVideoAvailable(int Scene_Index) {
    AdService* ads = AdService::find();
    return ads && ads->is_rewarded_video_available(Scene_Index);
}

bool WQN_Ads::IsHideAds() {
    AdService* ads = AdService::find();
    return ads && ads->hide_ads();
}
