#pragma once
// The promotion picture loader, copied into the scene by the configuration reader after a
// complete run. It downloads the pictures of the icon and full-screen links the run holds
// (RunState::adIDs) into the cache in the data folder, one chain per list, one picture at a
// time per chain, skipping those already cached; then it removes itself. A failed download ends its chain with
// "Icon not find." and leaves the loader idle. It outlives scene loads.

#include <optional>
#include <string>

#include "platform/scene/behaviour.h"

class WQN_AdIcon_Loader : public Behaviour {
public:
    std::string icon_linkKey;         // "#icon", set at start
    std::string fullinters_linkKey;   // "%fulladd", set at start
    std::string temp_iconlink;        // the icon link being processed
    std::string temp_fullinterslink;  // the full-screen link being processed
    int iterateicon = 0;              // index of the next icon link
    int iteratefullinters = 0;        // index of the next full-screen link

    // Outlives scene loads, sets the markers, then starts both chains.
    void start() override;
    // The icon chain's next step: the next link's routine, or, after the last, the end of
    // the loader (adIDs.icon_iterate set).
    void save_Adicon();
    // The full-screen chain's next step; after the last, adIDs.fullinters_iterate.
    void save_FullInterstAd();
    // Caches the picture of temp_iconlink unless it is there, then moves the chain on.
    Routine Load_Save_IconRoutine();
    // The same for temp_fullinterslink.
    Routine Load_Save_FullintersRoutine();
    // The package a link names (see promotion_package).
    static std::optional<std::string> Get_package(const std::string& getstring, const std::string& endkey);
    // Where a link's picture is downloaded from (see promotion_download_link).
    static std::optional<std::string> Get_link(const std::string& link);
    // Stops the routines and removes the loader's object.
    void destroythis();
};
