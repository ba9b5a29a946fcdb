#pragma once
// Run-wide state shared between the menus and the levels. It lives for the whole run,
// survives scene loads, and starts from zero at every launch; nothing resets it.

class GlobalScripts {
public:
    // The level index: which mission the level scene plays. One number across the three
    // mission sets: set 1 stores 0..5, set 2 stores 5..9 (its sixth button 5 again),
    // set 3 stores 10..15. The horse levels leave it as the last mission set it.
    static inline int CurrLevelIndex = 0;
};
