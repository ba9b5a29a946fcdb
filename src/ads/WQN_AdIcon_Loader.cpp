/*
 * Works through the run's two link lists as self-continuing chains: a save_ method takes the link
 * at its index and starts a routine, and the routine advances the index and calls the save_ method
 * again. The index moves only once the picture is in the cache, so the progress flags in RunState
 * tell the icons how far the cache has been filled. Both chains share this one object, and the end
 * of the icon chain removes it.
 */
#include "ads/WQN_AdIcon_Loader.h"

#include "ads/PromotionLinks.h"
#include "state/RunState.h"
#include "platform/scene/engine.h"
#include "platform/scene/facades.h"

void WQN_AdIcon_Loader::start() {
    Engine::current().dont_destroy_on_load(game_object());
    icon_linkKey = "#icon";
    fullinters_linkKey = "%fulladd";
    save_Adicon();
    save_FullInterstAd();
}

void WQN_AdIcon_Loader::save_Adicon() {
    // An empty list returns here without setting icon_iterate, and the loader stays.
    if (!RunState::of(engine()).adIDs.checkAdIcon || RunState::of(engine()).adIDs.Iconlist.empty()) return;
    // With three links the index is 0, 1 and 2 here; at 3 the list is done.
    if (iterateicon < static_cast<int>(RunState::of(engine()).adIDs.Iconlist.size())) {
        temp_iconlink = RunState::of(engine()).adIDs.Iconlist[static_cast<size_t>(iterateicon)];
        start_routine(Load_Save_IconRoutine());
        return;
    }
    RunState::of(engine()).adIDs.icon_iterate = true;
    destroythis();  // a full-screen download still under way goes with it
}

void WQN_AdIcon_Loader::save_FullInterstAd() {
    // When every icon was cached already, the icon chain has removed the loader by now.
    if (!is_active_and_enabled()) return;
    if (!RunState::of(engine()).adIDs.checkAdIcon || RunState::of(engine()).adIDs.FullInst_list.empty()) return;
    if (iteratefullinters < static_cast<int>(RunState::of(engine()).adIDs.FullInst_list.size())) {
        temp_fullinterslink = RunState::of(engine()).adIDs.FullInst_list[static_cast<size_t>(iteratefullinters)];
        start_routine(Load_Save_FullintersRoutine());
        return;
    }
    // The loader stays in place here, since only the icon chain removes it.
    RunState::of(engine()).adIDs.fullinters_iterate = true;
}

Routine WQN_AdIcon_Loader::Load_Save_IconRoutine() {
    const std::optional<std::string> file = promotion_cache_file_for(temp_iconlink, icon_linkKey);
    if (!file) {
        Debug::log("Icon not find.");
        co_return;
    }
    if (!promotion_cache_has(*file)) {
        const std::shared_ptr<WebRequest> request = fetch_promotion_picture(temp_iconlink);
        co_await *request;
        // Stopping before the index moves leaves icon_iterate false. If link 0 fails,
        // icon_firstload stays false too.
        if (!promotion_download_succeeded(*request) || !cache_promotion_picture(*request, *file)) {
            Debug::log("Icon not find.");  // the chain stops here
            co_return;
        }
    }
    if (iterateicon == 0) RunState::of(engine()).adIDs.icon_firstload = true;
    iterateicon += 1;
    // This can destroy the loader, so it stays the last step.
    save_Adicon();
}

Routine WQN_AdIcon_Loader::Load_Save_FullintersRoutine() {
    const std::optional<std::string> file = promotion_cache_file_for(temp_fullinterslink, fullinters_linkKey);
    if (!file) {
        Debug::log("Icon not find.");
        co_return;
    }
    if (!promotion_cache_has(*file)) {
        const std::shared_ptr<WebRequest> request = fetch_promotion_picture(temp_fullinterslink);
        co_await *request;
        if (!promotion_download_succeeded(*request) || !cache_promotion_picture(*request, *file)) {
            Debug::log("Icon not find.");
            co_return;
        }
    }
    if (iteratefullinters == 0) RunState::of(engine()).adIDs.fullinters_firstload = true;
    iteratefullinters += 1;
    save_FullInterstAd();
}

std::optional<std::string> WQN_AdIcon_Loader::Get_package(const std::string& getstring, const std::string& endkey) {
    return promotion_package(getstring, endkey);
}

std::optional<std::string> WQN_AdIcon_Loader::Get_link(const std::string& link) { return promotion_download_link(link); }

void WQN_AdIcon_Loader::destroythis() {
    // Stopped first, so that no suspended chain resumes on an object being destroyed.
    stop_all_routines();
    destroy(game_object());
}
