/*
 * Shows a promoted app's picture, rotates to others, and opens the app's store page on a click.
 * on_enable starts the work if the run's configuration allows it, and icon_Controller picks the
 * opening link. With AdiconSwitch on, ChildObj_LoadSave_Icon_Routine brings the next picture into
 * the cache while the current one shows; CallManageRoutine then copies the tempChild_ fields over
 * the temp_ ones and has LoadSave_Icon_Routine show it. is_childimage links these routines: it is
 * true once the next picture is cached.
 */
#include "ads/WQN_AdIcon_Shower.h"

#include <exception>
#include <vector>

#include "ads/PromotionLinks.h"
#include "state/RunState.h"
#include "platform/io/config.h"
#include "platform/io/device.h"
#include "platform/scene/facades.h"
#include "platform/systems/pictures.h"

namespace {
constexpr int kBlankSize = 250;
constexpr double kShowNextAfter = 2.5;  // real seconds into a turn
constexpr double kTurnEndsAfter = 1.0;  // real seconds after showing it
constexpr float kClosedFor = 10.0f;     // game seconds

// The link at a random index of the icon list, or "" for an empty list.
std::string random_icon_link(const std::vector<std::string>& Iconlist) {
    const int count = static_cast<int>(Iconlist.size());
    const int index = Random::range(0, count);
    // With an empty list count is 0, so no index passes the test and the vector isn't read.
    return index >= 0 && index < count ? Iconlist[static_cast<size_t>(index)] : std::string();
}
}  // namespace

void WQN_AdIcon_Shower::on_enable() {
    try {
        tex = std::make_shared<Texture2D>();
        tex->width = kBlankSize;
        tex->height = kBlankSize;
        tex->rgba.assign(static_cast<size_t>(kBlankSize) * kBlankSize * 4, 0);
        if (RawImage* picture = picture_element()) picture->set_enabled(false);  // blank until a picture loads
        const RunState::AdIDs& ids = RunState::of(engine()).adIDs;
        if (ids.is_ParsingDone && ids.checkAdIcon && !ids.Iconlist.empty()) {
            icon_Controller();
            switch_IconController();
        } else {
            game_object()->set_active(false);
        }
    } catch (const std::exception& e) {
        Debug::log_error(std::string("ex-") + e.what());
        game_object()->set_active(false);
    }
}

void WQN_AdIcon_Shower::icon_Controller() {
    if (AdiconSwitch) {
        if (transform()->child_count() > 0)
            adiconchild = transform()->child(0)->game_object();
        else
            AdiconSwitch = false;
    }
    // With icon_firstload unset neither branch runs, and the element stays disabled as on_enable
    // left it.
    if (RunState::of(engine()).adIDs.icon_firstload && RunState::of(engine()).adIDs.icon_iterate) {
        // Every icon is cached: any of them.
        temp_iconurl = random_icon_link(RunState::of(engine()).adIDs.Iconlist);
        temp_addpackage = Get_package(temp_iconurl, ".").value_or("");
        loadicons();
    } else if (RunState::of(engine()).adIDs.icon_firstload) {
        // The loader is still at work: the first one is cached.
        temp_iconurl = RunState::of(engine()).adIDs.Iconlist.empty() ? std::string() : RunState::of(engine()).adIDs.Iconlist.front();
        temp_addpackage = Get_package(temp_iconurl, ".").value_or("");
        loadicons();
    }
}

void WQN_AdIcon_Shower::loadicons() {
    if (AdiconSwitch) {
        // Both sides start on the same link; loadnextimage draws the first different one.
        tempChild_addpackage = temp_addpackage;
        tempChild_iconurl = temp_iconurl;
        start_routine(LoadSave_Icon_Routine());
        start_routine(ChildObj_LoadSave_Icon_Routine());
        start_routine(CallManageRoutine());
    } else {
        start_routine(LoadSave_Icon_Routine());
    }
}

void WQN_AdIcon_Shower::switch_IconController() {
    if (is_childimage) {
        loopturn = 0;
        loadnextimage();
    } else if (loopturn >= 2) {
        stop_all_routines();
        loopturn = 0;
        loadnextimage();
    } else {
        loopturn += 1;
    }
}

void WQN_AdIcon_Shower::loadnextimage() {
    // Cleared before the child routine starts, because that routine can set it at once when the
    // new link is already cached.
    is_childimage = false;
    const std::string current = tempChild_iconurl;
    // The limit ends the search when the list holds a single link, where every draw repeats it.
    // With two links drawn evenly, all five repeat in 1 of 32 cases.
    for (int draw = 0; draw < 5; ++draw) {
        tempChild_iconurl = random_icon_link(RunState::of(engine()).adIDs.Iconlist);
        if (tempChild_iconurl != current) break;
    }
    tempChild_addpackage = Get_package(tempChild_iconurl, ".").value_or("");
    start_routine(ChildObj_LoadSave_Icon_Routine());
    start_routine(CallManageRoutine());
}

Routine WQN_AdIcon_Shower::CallManageRoutine() {
    // A turn lasts 2.5 + 1.0 = 3.5 real seconds: a prepared picture replaces the current one at
    // 2.5, and the next step is decided at 3.5.
    co_await wait_real_seconds(kShowNextAfter);
    if (is_childimage) {
        temp_addpackage = tempChild_addpackage;
        temp_iconurl = tempChild_iconurl;
        start_routine(LoadSave_Icon_Routine());
    }
    co_await wait_real_seconds(kTurnEndsAfter);
    switch_IconController();
}

Routine WQN_AdIcon_Shower::LoadSave_Icon_Routine() {
    // Copied because the fields can move to another link while the download is awaited, and the
    // picture, package and cache file must belong together.
    const std::string package = temp_addpackage;
    const std::string link = temp_iconurl;
    const std::optional<std::string> file = promotion_cache_file_for(link, RunState::of(engine()).adIDs.icon_linkKey);
    if (file && promotion_cache_has(*file)) {
        std::string error;
        const std::optional<std::vector<unsigned char>> bytes =
            read_promotion_cache(*file, Config::get().promotion.max_picture_bytes, error);
        if (!bytes) {
            Debug::log_error("promotion picture not shown: " + error);
            show(nullptr);
            co_return;
        }
        std::shared_ptr<Texture2D> picture = decode(*bytes, package);
        // After a failed decode tex keeps its earlier picture, while show gets null and disables
        // the element.
        if (picture) tex = picture;
        show(picture);
        co_return;
    }
    const std::shared_ptr<WebRequest> request = fetch_promotion_picture(link);
    co_await *request;
    if (!promotion_download_succeeded(*request)) {
        Debug::log("icon not find");
        game_object()->set_active(false);
        co_return;
    }
    const std::vector<unsigned char> bytes(request->bytes().begin(), request->bytes().end());
    // Shown before it is cached, so the picture still appears when the cache can't be written or
    // the link gives no file name.
    show(decode(bytes, package));
    if (file) cache_promotion_picture(*request, *file);
}

Routine WQN_AdIcon_Shower::ChildObj_LoadSave_Icon_Routine() {
    const std::optional<std::string> file = promotion_cache_file_for(tempChild_iconurl, RunState::of(engine()).adIDs.icon_linkKey);
    if (file && promotion_cache_has(*file)) {
        is_childimage = true;
        co_return;
    }
    const std::shared_ptr<WebRequest> request = fetch_promotion_picture(tempChild_iconurl);
    co_await *request;
    if (promotion_download_succeeded(*request) && file && cache_promotion_picture(*request, *file)) {
        is_childimage = true;
        co_return;
    }
    Debug::log("icon not find");
    if (GameObject* child = adiconchild) child->set_active(false);
    is_childimage = false;
}

std::optional<std::string> WQN_AdIcon_Shower::Get_package(const std::string& getstring, const std::string& endkey) {
    return promotion_package(getstring, endkey);
}

std::optional<std::string> WQN_AdIcon_Shower::Get_link(const std::string& link) { return promotion_download_link(link); }

void WQN_AdIcon_Shower::on_Icon_Click() {
    if (temp_addpackage.empty()) return;  // nothing shown yet: no store page to open
    // A link ending in /com.example.game.png gives an address ending in id=com.example.game.
    Application::open_url("market://details?id=" + temp_addpackage);
}

void WQN_AdIcon_Shower::OnCrossbtn() {
    // Ignores a press while hidden, so that it doesn't schedule another return.
    if (!game_object()->active_in_hierarchy()) return;
    game_object()->set_active(false);
    invoke(&WQN_AdIcon_Shower::On_nowObject, kClosedFor);
}

// Activation runs on_enable again, which checks the configuration flags afresh and picks an
// opening link.
void WQN_AdIcon_Shower::On_nowObject() { game_object()->set_active(true); }

void WQN_AdIcon_Shower::show(std::shared_ptr<Texture2D> picture) {
    RawImage* element = picture_element();
    if (!element) return;
    element->texture = std::move(picture);
    // Tests the element's texture because picture has been moved from and is now empty.
    element->set_enabled(element->texture != nullptr);
}

std::shared_ptr<Texture2D> WQN_AdIcon_Shower::decode(const std::vector<unsigned char>& bytes,
                                                     const std::string& package) {
    std::string error;
    std::shared_ptr<Texture2D> picture = decode_picture(bytes, error);
    // The insert runs only after a failed decode and reports false for a package already in the
    // set, so each package is logged once however often it comes round.
    if (!picture && undecodable_.insert(package).second)
        Debug::log_error("promotion picture of " + printable(package) + " not shown: " + error);
    return picture;
}
