#pragma once
// The ad-mediation service, played by a stand-in. The game reaches it only through its ad
// facade (WQN_Ads); a test bench may ask it directly.
//
// A scene that shows ads carries one AdService on a scene object (AdService::find() is the
// one the facade talks to; a scene without one gets the facade's error line and no ads).
// Its placements, banner views, links and hide-ads setting come from the configuration file
// ([ads] in assets/shiftbot.toml), read when a request arrives.
//
// Every request that reaches it is written to the ad record (Records::ad_request, the
// program's --ads file) before it is carried out, one line each:
//
//   init consent=1                         banner.show placement=3 view=bottom
//   banner.hide view=bottom                interstitial.show placement=2
//   interstitial.show placement=2 skipped  (asked for within [ads]
//                                           interstitial_min_interval_seconds of the last)
//   rewarded.load placement=2              rewarded.ready placement=2
//   rewarded.show placement=2              native.show placement=4 panel=NativePanel
//   native.hide placement=4                icon.destroy placement=5 object=Icon
//   link.rate_us                           link.more_apps
//   hide_ads
//
// A value with spaces or quotes is written in double quotes with \" and \\ escaped.
//
// What the player sees, drawn through the UI model (plain root objects with RectTransform,
// Image, Text and Button, made when a request shows something and removed when it ends):
//   - a banner: a strip named "AdBanner_<view>" at its view's place, with the placement's
//     name; showing in a view replaces what that view showed;
//   - a native ad: an element "NativeAd_<placement>" filling its panel;
//   - an interstitial or a rewarded video: the full-screen "AdOverlay" with a "Close" button.
//     Only a player in a window meets it (UiSystem::modal_panels_allowed): there it is a modal
//     panel that takes the player's input until it is closed by a click, a touch, Escape or
//     the controller's B. Scripted and headless runs record the request and show nothing,
//     so no input is ever blocked and scripts stay frame-exact.
// With hide_ads set, requests are recorded and nothing is shown; so too while the service is
// being removed (its scene is torn down), when placements withdraw their ads from it.
//
// A request it cannot carry out (a placement that is not configured, or that serves no ad of
// that kind; a native ad without a panel) throws std::runtime_error after its record line.

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/io/config.h"
#include "platform/scene/behaviour.h"

class Button;

// A banner's place and size: the service's banner view. Views are told apart by name.
struct BannerView {
    std::string name = "bottom";
    BannerPosition position = BannerPosition::Bottom;
    int width = 0;    // pixels; 0: the full width of the screen
    int height = 50;  // pixels

    // The configured default view (the first of [[ads.banner_views]]): the view every
    // placement behaviour starts with. A full-width bottom strip when none is configured.
    static BannerView defaults();
    // The configured view of this name; the default view if there is none of that name.
    static BannerView named(const std::string& name);
};

class AdService : public Behaviour {
public:
    // The scene's ad service: the first one on an active object (one being removed included,
    // until it is gone); nullptr when there is none.
    static AdService* find();

    // ---- Requests: each writes its record line, then is carried out ----------------------
    // Starts the service; consent: the player agreed to personalised ads.
    void initialize(bool consent);
    // Shows a banner of placement in view, replacing whatever that view showed.
    void show_banner(int placement, const BannerView& view);
    // Removes the banner of view, if it shows one.
    void hide_banner(const BannerView& view);
    // Opens the full-screen interstitial of placement.
    void show_interstitial(int placement);
    // Opens the full-screen rewarded video of placement; it is no longer ready after.
    void show_rewarded_video(int placement);
    // Loads the rewarded video of placement; ready at once.
    void load_rewarded_video(int placement);
    // Whether the rewarded video of placement was loaded and not shown since.
    bool is_rewarded_video_available(int placement);
    // Shows the native ad of placement inside panel, replacing an earlier one of placement.
    void show_native_ad(int placement, GameObject* panel);
    // Removes the native ad of placement, if one is shown.
    void hide_native_ad(int placement);
    // Destroys the icon ad of placement attached to icon (the facade never shows one).
    void destroy_icon_ad(int placement, GameObject* icon);
    // The configured links and hide-ads setting.
    std::string rate_us_link();
    std::string more_apps_link();
    bool hide_ads();

    // ---- State, for the window and for tests -------------------------------------------
    bool initialized() const { return initialized_; }
    bool consent() const { return consent_; }
    // The strip shown in the view of this name, or nullptr.
    GameObject* banner(const std::string& view) const;
    // The native ad shown for placement, or nullptr.
    GameObject* native_ad(int placement) const;
    // The open interstitial or rewarded video, or nullptr.
    GameObject* overlay() const { return overlay_.get(); }
    // Closes the open full-screen ad (what its Close button does).
    void close_overlay();

    // Banners and an open overlay outlive a scene load when the service does: they are drawn
    // again, on top of the new scene, in the first frame after it.
    void update() override;
    // Whatever the service shows goes with it.
    void on_destroy() override;

private:
    // Writes a line of the engine's ad-request record.
    void record(const std::string& line);
    // The engine's configuration.
    const GameConfig& configuration() const;

    struct ShownBanner {
        BannerView view;
        int placement = 0;
        Ref<GameObject> strip;
    };
    struct ShownNative {
        int placement = 0;
        Ref<GameObject> panel;
        Ref<GameObject> element;
    };
    enum class OverlayKind { None, Interstitial, Rewarded };

    const AdPlacementConfig& placement_for(int placement, AdKind kind) const;
    // False while hide_ads is set or the service is being removed: requests are taken, and
    // nothing new is drawn.
    bool showing() const;
    void draw_banner(ShownBanner& shown);
    // Tells the UI which edges the shown banners keep, so the screen's controls stay clear.
    void reserve_edges();
    void open_overlay(OverlayKind kind, int placement);
    void draw_overlay();

    bool initialized_ = false;
    bool consent_ = false;
    std::vector<ShownBanner> banners_;
    std::vector<ShownNative> natives_;
    std::vector<int> rewarded_ready_;
    OverlayKind overlay_kind_ = OverlayKind::None;
    int overlay_placement_ = 0;
    Ref<GameObject> overlay_;
    Ref<Button> overlay_close_;
    double last_interstitial_ = -1.0;  // real time the last interstitial was shown; none yet
};
