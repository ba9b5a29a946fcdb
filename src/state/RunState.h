#pragma once
// The run's state: every field the game keeps from scene to scene (the level index, the
// clock's and the mission's flags, the flight flags, the ad facade, what the remote
// configuration left, the privacy text). One per engine, made on first use and gone with its
// engine, so a second engine (the next test, a second program in one process) starts as a
// launch does and two engines never share a flag.
//
// Behaviours reach it through their own engine: RunState::of(engine()).clock.isGamePaused.
// The fields keep the names the game gives them; the groups say whose they are.

#include <string>
#include <vector>

#include "platform/core/ref.h"
#include "platform/scene/engine.h"

class WQN_Ads;
class WQN_ReaderXMLController;

class RunState : public EngineService {
public:
    static RunState& of(Engine& engine) { return engine.service<RunState>(); }

    // Which level runs and which mode the player chose last.
    struct Level {
        // The level index: which mission the level scene plays. One number across the three
        // mission sets: set 1 stores 0..5, set 2 stores 5..9 (its sixth button 5 again),
        // set 3 stores 10..15. The horse levels leave it as the last mission set it.
        int CurrLevelIndex = 0;
        // The scene last chosen on the mode screen; empty at launch.
        std::string levelLoaded;
    } level;

    // The mission clock's flags (TimeController).
    struct Clock {
        bool isTimeOver = false;    // the time-up dialog has opened for this level
        bool isGamePaused = false;  // paused or finished: the clock does not count
        bool isAttackMode = false;  // 10 s of the level's limit have gone by
    } clock;

    // The briefing's flags (startmission_KRQ).
    struct Mission {
        // While true the device back key does not pause the level; unlike the other flags
        // it starts true.
        bool again = true;
        bool isMissionStarted = false;  // the start button has been pressed in this level
    } mission;

    // The player's hub (RoboTransformControler).
    struct Player {
        bool flymode = false;  // the player flies; written only by onflymode
        int carshitcount = 0;  // cars destroyed in this level, raised by rocket impacts
    } player;

    // The flight controllers' forward and climb flags, one pair per controller class; the
    // robot's pair has the car's names.
    struct Bikefly { bool bike_trans_check = false, bike_trans_up_check = false; } bikefly;
    struct Carfly { bool car_trans_check = false, car_trans_up_check = false; } carfly;
    struct Planefly { bool plane_trans_check = false, plane_trans_up_check = false; } planefly;
    struct Robofly { bool car_trans_check = false, car_trans_up_check = false; } robofly;
    struct Helifly { bool heli_trans_check = false, heli_trans_up_check = false; } helifly;

    // The ad facade (WQN_Ads) and the main menu's interstitial (BackToMainMenuAd).
    struct Ads {
        Ref<WQN_Ads> _instance;  // the registered facade; empty at launch and once destroyed
        bool isBack = false;     // a main-menu interstitial was enabled once
    } ads;

    // What the remote configuration leaves for cross-promotion (WQN_AdIDs): the reader writes
    // the switch and the lists, the loader the progress flags, the icons read all of it.
    struct AdIDs {
        std::string icon_linkKey;          // "#icon": marks an icon's cache file
        std::string fullinters_linkKey;    // "%fulladd": marks a full-screen picture's
        bool checkAdIcon = false;          // cross-promotion is switched on
        bool icon_firstload = false;       // the first icon picture is cached
        bool fullinters_firstload = false;  // the first full-screen picture is cached
        bool icon_iterate = false;         // every icon link has been processed
        bool fullinters_iterate = false;   // every full-screen link has been processed
        bool is_ParsingDone = false;       // all three documents were read, connected
        std::vector<std::string> Iconlist;       // icon links, in order
        std::vector<std::string> FullInst_list;  // full-screen links, in order
    } adIDs;

    // The remote configuration reader (WQN_ReaderXMLController).
    struct Reader {
        Ref<WQN_ReaderXMLController> instance;  // the latest reader created
    } reader;

    // The privacy text, deciphered once a run (PrivacyTextGetter, Privacy_PolicyUIText).
    struct Privacy {
        std::string privacy_Content;  // PrivacyTextGetter's copy; empty at launch
        std::string result;           // the labels' cache
        bool check = false;           // a load for the labels has been started
    } privacy;
};
