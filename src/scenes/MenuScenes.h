#pragma once
// The menu scenes: the main menu, the mode screen, the three mission-set level screens, the
// horse picker and the horse level screen. Each has a picture behind it (a UiBackdrop, so the
// 3D models of the main menu and the horse picker stand in front of it), its behaviour on a
// logic object with the click's audio source, its banner, and the ad service of SceneAds.h.
// Pictures are assets/menu/*.png (scripts/make-menu-art).
//
// Names, as scripts click and check them:
//   every screen       "bg" the backdrop, "Title", "btn_back" (not on the main menu),
//                      "<Screen>Banner" (SelectionSceneAds), "AdsManager"
//   "MainKRQ"          "MenuLogic" (MainMenu_KRQ, loadingscript, uGUITools), "MAINPANEL" (the
//                      title and "btn_privacy"), "btn_play", "btn_rate", "btn_exit",
//                      "btn_moreapps", "playerobj1" (the robot), "playerobj2" (the car),
//                      "MenuAds" (BackToMainMenuAd), "dialogexit" with "btn_yes", "btn_no",
//                      "btn_rateus" (RateUS), "btn_moregames" (MoreGames);
//                      "PrivacyPanel" (first visit) with "btn_accept", "btn_panel_close"
//                      (after 6 s), "btn_policy_link"; "PrivacyView" (privacypolicy, Privacy_PolicyUIText)
//                      with "PrivacyText", "btn_privacy_close", "btn_privacy_link" and
//                      "btn_withdraw"
//   mode screen        "ModeLogic" (LevelSelection_KRQ), "scroll" with the mode buttons
//                      "MissionOne", "MissionTwo" (both lockable, "Lock" their first child),
//                      "MissionThree", "Horses"; "btns" with "btn_back"
//   level screens      "LevelLogic" (the screen's behaviour), "Level1" .. "Level6" (four on
//                      the horse level screen), each with "Lock" first and "Label";
//                      "LoadingPanel" (sets 1 and 2: sliderloading, "LoadingSlider",
//                      "LoadingText"), WQN_LoadingAd and OnEnableDisableBanner on it
//   horse picker       "HorseLogic" (HorseSelection), "Horse_Bay", "Horse_Black", "Horse_Grey"
//                      (each with its "Name" label), "btn_previous", "btn_next", "btn_select"

#include "platform/scene/behaviour.h"

// Turns its object about the world's vertical axis, in game time: the menus' models on show.
class MenuTurntable : public Behaviour {
public:
    float degrees_per_second = 20.0f;

    void update() override;
};

void build_main_menu();           // "MainKRQ", build index 1
void build_mode_screen();         // build index 2
void build_mission_screen(int set);  // mission set 1 (index 3), 2 (10) or 3 (11)
void build_horse_picker();        // build index 12
void build_horse_level_screen();  // build index 13, right after the picker
