/*
 * Carries out an ad facade's requests by drawing simulated ads as UI objects. Each request is
 * first written to the ad record, then checked against the configured placements where it shows or
 * loads an ad, and only then changes state or draws. The lists of shown banners and native ads,
 * and the overlay's kind and placement, say what should be on screen, while the refs beside them
 * say what still exists. The per-frame update compares the two, redrawing banners and the overlay
 * after a scene load and forgetting native ads whose panel is gone. Each change to a banner strip
 * also recomputes the screen edges reserved for banners.
 */
#include "platform/standins/ad_service.h"

#include <algorithm>

#include "platform/io/records.h"
#include "platform/scene/engine.h"
#include "platform/systems/ui.h"

namespace {

const Color kBannerColor{0.96f, 0.80f, 0.18f, 1.0f};
const Color kBannerText{0.12f, 0.10f, 0.05f, 1.0f};
const Color kNativeColor{0.90f, 0.93f, 0.97f, 1.0f};
const Color kNativeText{0.10f, 0.20f, 0.45f, 1.0f};
const Color kOverlayShade{0.03f, 0.03f, 0.06f, 0.94f};
const Color kOverlayCard{0.20f, 0.24f, 0.34f, 1.0f};
const Color kCloseColor{0.85f, 0.25f, 0.22f, 1.0f};

// A record value: as it is, or in double quotes when it holds a space, a quote or nothing.
std::string record_value(const std::string& value) {
    // A backslash forces quoting too, since it is the escape character inside quotes. So bottom
    // stays bare, an empty value becomes "", and a "b" becomes "a \"b\"".
    if (!value.empty() && value.find_first_of(" \"\\") == std::string::npos) return value;
    std::string quoted = "\"";
    for (char c : value) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

std::string placement_field(int placement) { return " placement=" + std::to_string(placement); }

// Anchors are fractions of the parent's rectangle, and size is added to the span between them:
// with equal anchors it is the object's own size, with anchors 0 and 1 a size of 0 fills the
// parent. A null parent makes a root object.
GameObject* ui_object(const std::string& name, GameObject* parent, Vector2 anchor_min, Vector2 anchor_max, Vector2 pivot,
                      Vector2 position, Vector2 size) {
    GameObject* object = GameObject::create(name, parent);
    auto* rect = object->add_component<RectTransform>();
    rect->anchor_min = anchor_min;
    rect->anchor_max = anchor_max;
    rect->pivot = pivot;
    rect->anchored_position = position;
    rect->size_delta = size;
    return object;
}

Text* add_text(GameObject* object, const std::string& text, int font_size, const Color& color) {
    auto* label = object->add_component<Text>();
    label->text = text;
    label->font_size = font_size;
    label->color = color;
    return label;
}

void add_image(GameObject* object, const Color& color) { object->add_component<Image>()->color = color; }

// Clears the ref as well as destroying the object, because a destroyed object stays usable until
// its frame ends and the rest of this code takes a set ref to mean that the ad is on screen. An
// empty ref is fine.
void remove(Ref<GameObject>& object) {
    if (object) destroy(object.get());
    object = nullptr;
}

BannerView from_config(const BannerViewConfig& config) {
    BannerView view;
    view.name = config.name;
    view.position = config.position;
    view.width = config.width;
    view.height = config.height;
    return view;
}

const char* kind_title(AdKind kind) {
    switch (kind) {
        case AdKind::Banner: return "banner";
        case AdKind::Interstitial: return "interstitial";
        case AdKind::RewardedVideo: return "rewarded video";
        case AdKind::Native: return "native ad";
        case AdKind::Icon: return "icon ad";
    }
    // Reached only by a value outside the enum, as every listed kind returns above.
    return "ad";
}

}  // namespace

// ---- Banner views ------------------------------------------------------------------------

BannerView BannerView::defaults() {
    const std::vector<BannerViewConfig>& views = Config::get().ads.banner_views;
    return views.empty() ? BannerView{} : from_config(views.front());
}

BannerView BannerView::named(const std::string& name) {
    const BannerViewConfig* view = Config::get().ads.banner_view(name);
    // The fallback keeps the default view's own name, not the one asked for. Banners are told
    // apart by that name, so two unknown names end up sharing one strip.
    return view ? from_config(*view) : defaults();
}

// ---- The service -------------------------------------------------------------------------

AdService* AdService::find() {
    if (!Engine::exists()) return nullptr;
    // One that is being removed still takes requests until it is gone, as a removed object
    // stays usable to the end of its frame: the placements of a scene that is being torn
    // down withdraw their ads from it.
    for (const auto& object : Engine::current().objects())
        if (object->active_in_hierarchy())
            if (AdService* service = object->get_component<AdService>()) return service;
    return nullptr;
}

void AdService::record(const std::string& line) { engine().service<RunRecords>().ad_requests.write(line); }

const GameConfig& AdService::configuration() const { return engine().service<Configuration>().get(); }

bool AdService::showing() const { return !game_object()->removal_pending() && !configuration().ads.hide_ads; }

// Callers write their record line first, so a refused request still leaves its trace before the
// throw. Some call this for the check alone and ignore the result. The reference points into the
// configuration and is not a copy.
const AdPlacementConfig& AdService::placement_for(int placement, AdKind kind) const {
    const AdPlacementConfig* config = configuration().ads.placement(placement);
    if (!config) throw std::runtime_error("ad service: placement " + std::to_string(placement) + " is not configured");
    if (!config->serves(kind))
        throw std::runtime_error("ad service: placement " + std::to_string(placement) + " \"" + config->name +
                                 "\" serves no " + kind_title(kind));
    return *config;
}

// Only the two flags are kept; no other request here waits for them.
void AdService::initialize(bool consent) {
    record(std::string("init consent=") + (consent ? "1" : "0"));
    initialized_ = true;
    consent_ = consent;
}

void AdService::show_banner(int placement, const BannerView& view) {
    record("banner.show" + placement_field(placement) + " view=" + record_value(view.name));
    placement_for(placement, AdKind::Banner);
    if (!showing()) return;
    // One entry per view name: a second placement shown in the same view takes over the entry, and
    // its old strip is removed before the new one is drawn.
    auto shown = std::find_if(banners_.begin(), banners_.end(), [&](const ShownBanner& b) { return b.view.name == view.name; });
    // The iterator is taken from insert because growing the vector may invalidate the old one.
    if (shown == banners_.end()) shown = banners_.insert(banners_.end(), ShownBanner{});
    remove(shown->strip);
    shown->view = view;
    shown->placement = placement;
    draw_banner(*shown);
}

void AdService::hide_banner(const BannerView& view) {
    record("banner.hide view=" + record_value(view.name));
    for (ShownBanner& shown : banners_)
        if (shown.view.name == view.name) remove(shown.strip);
    // The strips are destroyed first: dropping an entry only forgets its strip, which would then
    // stay on screen with nothing left to remove it.
    std::erase_if(banners_, [&](const ShownBanner& b) { return b.view.name == view.name; });
    reserve_edges();
}

void AdService::reserve_edges() {
    float top = 0.0f, bottom = 0.0f;
    for (const ShownBanner& shown : banners_) {
        if (!shown.strip) continue;
        float& edge = shown.view.position == BannerPosition::Top ? top : bottom;
        // Banners on the same edge overlap rather than stack, so the tallest one counts: heights
        // 50 and 90 at the bottom reserve 90. Entries whose strip is gone reserve nothing until
        // they are redrawn.
        edge = std::max(edge, static_cast<float>(shown.view.height));
    }
    engine().service<UiSystem>().set_reserved_edges(top, bottom);
}

void AdService::show_interstitial(int placement) {
    // As ad networks cap them: one in the configured interval of real time, the first at once.
    const double now = engine().real_time();
    const bool capped = last_interstitial_ >= 0.0 &&
                        now - last_interstitial_ < configuration().ads.interstitial_min_interval_seconds;
    record("interstitial.show" + placement_field(placement) + (capped ? " skipped" : ""));
    placement_for(placement, AdKind::Interstitial);
    if (capped) return;
    // Set only after the cap and the placement check, so neither a skipped nor a refused request
    // delays the next one. With an interval of 30, one shown at 12 s makes a request at 20 s
    // skipped (8 < 30), and one at 42 s is shown again. The time also counts in runs where the
    // overlay is not drawn, so the cap works the same there.
    last_interstitial_ = now;
    open_overlay(OverlayKind::Interstitial, placement);
}

void AdService::show_rewarded_video(int placement) {
    record("rewarded.show" + placement_field(placement));
    placement_for(placement, AdKind::RewardedVideo);
    // Readiness is used up even if no overlay opens, so the placement must be loaded again before
    // it reports ready.
    std::erase(rewarded_ready_, placement);
    open_overlay(OverlayKind::Rewarded, placement);
}

void AdService::load_rewarded_video(int placement) {
    record("rewarded.load" + placement_field(placement));
    placement_for(placement, AdKind::RewardedVideo);
    // Keeps a placement in the list once, however often it is loaded.
    if (std::find(rewarded_ready_.begin(), rewarded_ready_.end(), placement) == rewarded_ready_.end())
        rewarded_ready_.push_back(placement);
}

// Makes no placement check: an unconfigured placement can never have been loaded, so the answer is
// false rather than a throw.
bool AdService::is_rewarded_video_available(int placement) {
    record("rewarded.ready" + placement_field(placement));
    return std::find(rewarded_ready_.begin(), rewarded_ready_.end(), placement) != rewarded_ready_.end();
}

void AdService::show_native_ad(int placement, GameObject* panel) {
    record("native.show" + placement_field(placement) + " panel=" + record_value(panel ? panel->name() : ""));
    const AdPlacementConfig& config = placement_for(placement, AdKind::Native);
    if (!panel) throw std::runtime_error("ad service: no panel for the native ad of placement " + std::to_string(placement));
    for (ShownNative& shown : natives_)
        if (shown.placement == placement) remove(shown.element);
    // The earlier ad goes before the check for hidden ads, so a repeated request with ads hidden
    // clears the panel instead of leaving the old ad there.
    std::erase_if(natives_, [&](const ShownNative& n) { return n.placement == placement; });
    if (!showing()) return;
    // Inside the panel, a little in from its edges, so the panel's own frame still shows.
    GameObject* element = ui_object("NativeAd_" + std::to_string(placement), panel, {0.0f, 0.0f}, {1.0f, 1.0f},
                                    {0.5f, 0.5f}, {0.0f, 0.0f}, {-16.0f, -16.0f});
    // The size of -16 around a centred pivot leaves 8 free on each side: a 300 by 200 panel gets a
    // 284 by 184 element.
    add_image(element, kNativeColor);
    add_text(element, "Ad: " + config.name, 22, kNativeText);
    natives_.push_back({placement, panel, element});
}

void AdService::hide_native_ad(int placement) {
    record("native.hide" + placement_field(placement));
    for (ShownNative& shown : natives_)
        if (shown.placement == placement) remove(shown.element);
    std::erase_if(natives_, [&](const ShownNative& n) { return n.placement == placement; });
}

void AdService::destroy_icon_ad(int placement, GameObject* icon) {
    // No icon ad is ever shown, so there is nothing on icon to take away.
    record("icon.destroy" + placement_field(placement) + " object=" + record_value(icon ? icon->name() : ""));
}

std::string AdService::rate_us_link() {
    record("link.rate_us");
    return configuration().ads.rate_us_link;
}

std::string AdService::more_apps_link() {
    record("link.more_apps");
    return configuration().ads.more_apps_link;
}

bool AdService::hide_ads() {
    record("hide_ads");
    return configuration().ads.hide_ads;
}

GameObject* AdService::banner(const std::string& view) const {
    for (const ShownBanner& shown : banners_)
        if (shown.view.name == view) return shown.strip.get();
    return nullptr;
}

GameObject* AdService::native_ad(int placement) const {
    for (const ShownNative& shown : natives_)
        if (shown.placement == placement) return shown.element.get();
    return nullptr;
}

void AdService::close_overlay() {
    // Without this reset, update would take the missing overlay for one lost in a scene load and
    // draw it again.
    overlay_kind_ = OverlayKind::None;
    remove(overlay_);
    overlay_close_ = nullptr;
}

void AdService::update() {
    // A scene load took away what a long-lived service shows: draw it again, now on top of
    // the new scene.
    for (ShownBanner& shown : banners_)
        if (!shown.strip) draw_banner(shown);
    // A kind other than None with no object means the overlay was lost, not closed.
    if (overlay_kind_ != OverlayKind::None && !overlay_) draw_overlay();
    // Native ads are not redrawn: they live inside a panel of the scene, and when that goes there
    // is no place left for them.
    std::erase_if(natives_, [](const ShownNative& n) { return !n.panel || !n.element; });
}

void AdService::on_destroy() {
    // Only a service that showed banners gives their edges back: a newcomer that gives way
    // to the live service leaves that one's banners in place.
    const bool showed = !banners_.empty();
    // Runs before the lists are cleared, since the entries hold the only refs to the strips. The
    // edges are recomputed last, from an empty list, which gives 0 for both.
    for (ShownBanner& shown : banners_) remove(shown.strip);
    for (ShownNative& shown : natives_) remove(shown.element);
    banners_.clear();
    natives_.clear();
    close_overlay();
    if (showed) reserve_edges();
}

// Also called from update while it walks the banner list, so it must not add or remove entries.
// The anchor and pivot share the same edge, so the strip grows inward from it. A width of 320
// gives a centred strip of that width; 0 or less stretches it across the screen.
void AdService::draw_banner(ShownBanner& shown) {
    const AdPlacementConfig* config = configuration().ads.placement(shown.placement);
    const BannerView& view = shown.view;
    const float edge = view.position == BannerPosition::Top ? 0.0f : 1.0f;  // screen y points down
    const bool full_width = view.width <= 0;
    GameObject* strip = ui_object("AdBanner_" + view.name, nullptr, {full_width ? 0.0f : 0.5f, edge},
                                  {full_width ? 1.0f : 0.5f, edge}, {0.5f, edge}, {0.0f, 0.0f},
                                  {full_width ? 0.0f : static_cast<float>(view.width), static_cast<float>(view.height)});
    // Over dialogs, and holding the pointer on its strip only.
    auto* panel = strip->add_component<UiPanel>();
    panel->layer = 1;
    panel->holds_focus = false;
    add_image(strip, kBannerColor);
    // Text is half the strip's height within 10 to 28: a height of 50 gives 25, 12 gives 10 and 80
    // gives 28. The placement is looked up without a throw here, so a redraw falls back to its
    // number if it is no longer configured.
    add_text(strip, "Ad: " + (config ? config->name : std::to_string(shown.placement)),
             std::clamp(view.height / 2, 10, 28), kBannerText);
    shown.strip = strip;
    reserve_edges();
}

void AdService::open_overlay(OverlayKind kind, int placement) {
    if (!showing()) return;
    // Only a player in a window is shown a full-screen ad to close; a script or a headless
    // run goes on as if it had been closed at once.
    if (!engine().service<UiSystem>().modal_panels_allowed()) return;
    // Must come before the new kind is stored, because closing resets the kind to None. Drawing
    // comes last, as it reads both the kind and the placement.
    close_overlay();
    overlay_kind_ = kind;
    overlay_placement_ = placement;
    draw_overlay();
}

void AdService::draw_overlay() {
    const AdPlacementConfig* config = configuration().ads.placement(overlay_placement_);
    GameObject* overlay = ui_object("AdOverlay", nullptr, {0.0f, 0.0f}, {1.0f, 1.0f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {0.0f, 0.0f});
    // One layer above the banners' 1, so the full-screen ad covers them.
    overlay->add_component<UiPanel>()->layer = 2;
    add_image(overlay, kOverlayShade);
    GameObject* card = ui_object("Card", overlay, {0.2f, 0.25f}, {0.8f, 0.75f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {0.0f, 0.0f});
    add_image(card, kOverlayCard);
    add_text(ui_object("Title", card, {0.0f, 0.15f}, {1.0f, 0.45f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {0.0f, 0.0f}),
             overlay_kind_ == OverlayKind::Rewarded ? "Rewarded video" : "Interstitial", 40, {1.0f, 1.0f, 1.0f, 1.0f});
    add_text(ui_object("Name", card, {0.0f, 0.5f}, {1.0f, 0.8f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {0.0f, 0.0f}),
             "Ad: " + (config ? config->name : std::to_string(overlay_placement_)), 26, {0.9f, 0.9f, 0.9f, 1.0f});
    add_text(ui_object("Hint", card, {0.0f, 0.82f}, {1.0f, 0.97f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {0.0f, 0.0f}),
             "Close, Escape or the controller's B", 18, {0.7f, 0.72f, 0.78f, 1.0f});
    // Pinned to the top right corner, 24 in from each edge, as y points down.
    GameObject* close = ui_object("Close", overlay, {1.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 0.0f}, {-24.0f, 24.0f},
                                  {140.0f, 56.0f});
    add_image(close, kCloseColor);
    add_text(close, "Close", 26, {1.0f, 1.0f, 1.0f, 1.0f});
    auto* button = close->add_component<Button>();
    // Holds a ref rather than a plain this, and tests it, since the button could be pressed when
    // the service is already gone.
    button->add_listener([service = Ref<AdService>(this)] {
        if (service) service->close_overlay();
    });
    overlay_ = overlay;
    overlay_close_ = button;
    // Called once the overlay is complete and stored, so closing it from here on finds the object
    // to remove.
    engine().service<UiSystem>().open_modal(button);
}
