/*
 * Returns the shared switch, lists, markers and progress flags to their declared initial values
 * together.
 */
#include "ads/WQN_AdIDs.h"

void WQN_AdIDs::reset() {
    icon_linkKey.clear();
    fullinters_linkKey.clear();
    checkAdIcon = false;
    icon_firstload = false;
    fullinters_firstload = false;
    icon_iterate = false;
    fullinters_iterate = false;
    is_ParsingDone = false;
    Iconlist.clear();
    FullInst_list.clear();
}
