#pragma once
// What the remote configuration leaves for cross-promotion: the switch, the picture links to
// download and show, and how far the downloads have come. The reader writes the switch and
// the lists; the loader writes the progress flags; the icons read all of it. It lives for
// the whole run, and nothing but those writes changes it.

#include <string>
#include <vector>

class WQN_AdIDs {
public:
    static inline std::string icon_linkKey;         // "#icon": marks an icon's cache file
    static inline std::string fullinters_linkKey;   // "%fulladd": marks a full-screen picture's
    static inline bool checkAdIcon = false;         // cross-promotion is switched on
    static inline bool icon_firstload = false;      // the first icon picture is cached
    static inline bool fullinters_firstload = false;  // the first full-screen picture is cached
    static inline bool icon_iterate = false;        // every icon link has been processed
    static inline bool fullinters_iterate = false;  // every full-screen link has been processed
    static inline bool is_ParsingDone = false;      // all three documents were read, connected
    static inline std::vector<std::string> Iconlist;       // icon links, in order
    static inline std::vector<std::string> FullInst_list;  // full-screen links, in order

    // Back to how a launch finds it (for tests, which run many launches in one process).
    static void reset();
};
