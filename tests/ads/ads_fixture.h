#pragma once
// A scene with the ad service and its facade on one object, the placements and banner views
// of a small configuration, and the lines the tests read back: the ad record and the log.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/WQN_Ads.h"
#include "platform/core/log.h"
#include "platform/io/config.h"
#include "platform/io/device.h"
#include "platform/io/records.h"
#include "platform/scene/engine.h"
#include "platform/standins/ad_service.h"
#include "platform/systems/ui.h"

// Placements 1 (a screen: banner and interstitial), 2 (interstitial), 3 (native), 4 (icon),
// 5 (rewarded), 6 (a large banner) and 7 (a test bench's: banner, interstitial, rewarded); views "bottom" (full width) and "top" (320 wide).
inline GameConfig ads_test_config() {
    GameConfig config;
    config.ads.rate_us_link = "https://example.com/rate";
    config.ads.more_apps_link = "https://example.com/more";
    // Every interstitial a screen asks for is carried out here; the cap has tests of its own.
    config.ads.interstitial_min_interval_seconds = 0.0;
    auto placement = [&](int index, std::vector<AdKind> kinds, const char* name) {
        config.ads.placements.push_back({index, std::move(kinds), name});
    };
    placement(1, {AdKind::Banner, AdKind::Interstitial}, "Menu");
    placement(2, {AdKind::Interstitial}, "Break");
    placement(3, {AdKind::Native}, "Native panel");
    placement(4, {AdKind::Icon}, "Icon");
    placement(5, {AdKind::RewardedVideo}, "Reward");
    placement(6, {AdKind::Banner}, "Large");
    placement(7, {AdKind::Banner, AdKind::Interstitial, AdKind::RewardedVideo}, "Bench");
    config.ads.banner_views.push_back({"bottom", BannerPosition::Bottom, 0, 50});
    config.ads.banner_views.push_back({"top", BannerPosition::Top, 320, 50});
    return config;
}

class AdsTest : public ::testing::Test {
protected:
    AdsTest() { Config::set(ads_test_config()); }

    // Builds the service and a facade on one object "Ads" and runs the frame that starts them.
    void build_ads(bool consent = false) {
        engine.build([&] {
            GameObject* ads = GameObject::create("Ads");
            service = ads->add_component<AdService>();
            facade = ads->add_component<WQN_Ads>();
            facade->userConsent = consent;
        });
        engine.step();
    }

    const RecentRing<std::string>& ad_lines() const { return Records::ad_requests().lines(); }
    std::vector<std::string> info_lines() {
        std::vector<std::string> out;
        for (const LogLine& line : engine.log().lines())
            if (!line.error) out.push_back(line.text);
        return out;
    }
    std::vector<std::string> error_lines() {
        std::vector<std::string> out;
        for (const LogLine& line : engine.log().lines())
            if (line.error) out.push_back(line.text);
        return out;
    }
    void clear_lines() {
        Records::reset();
        engine.log().clear();
    }

    Engine engine{60};
    AdService* service = nullptr;
    WQN_Ads* facade = nullptr;
};
