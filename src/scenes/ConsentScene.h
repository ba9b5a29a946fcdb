#pragma once
// The consent scene, build index 0: the first scene of every launch.
//
// First launch (stored "ConsentAd" 0): the consent dialog, a picture with a tick box; the
// player ticks it and confirms, the splash shows and the main menu follows 5 s later. Later
// launches: the splash only. The pictures and the privacy text are files in the game's
// folder of the shipped files (the folder id comes from the configuration, [assets] folder_id).
//
// Objects it makes (names are what scripts click and check):
//   ConsentController              GameId, AdsConsentFirstController, Privacy_PolicyUIText,
//                                  WQN_AnalyticsHandler
//   AdsManager                     AdService and the ad facade WQN_Ads; lives on through
//                                  scene loads. On a first launch it waits inactive until
//                                  the player confirms, so the ad service starts with the
//                                  consent the player gave.
//   UserSplash                     Image: the splash picture
//   consentad_untickpanel          Image: the dialog, box unticked
//     btn_tick                     over the tick box and its line
//     btn_consent_ok               over the confirm button; not interactable until ticked
//     btn_privacy                  over the privacy-policy link: opens PrivacyPanel
//   consenttad_tickpanel           Image: the dialog, box ticked
//     btn_untick, btn_consent_ok, btn_privacy
//   PrivacyPanel                   the privacy text over the dialog
//     PrivacyText                  Text: filled by Privacy_PolicyUIText
//     btn_privacy_close            back to the dialog
//     btn_privacy_online           opens the configured privacy-policy link (only when one is set)
// Keys: Space or the controller's A ticks and unticks, Return or Start confirms, T or Y
// opens and closes the privacy text.

#include "platform/core/math.h"

class Button;
class GameObject;

// Builds the consent scene into the scene being loaded.
void build_consent_scene();

// A "Change consent" button ("btn_withdraw") for a screen that shows the privacy text: it
// stores "ConsentAd" 0 and clears "ConsentAnswered" through a consent controller of its own (switched off, so it never
// runs the consent scene's start), and then says so on its face and can't be pressed again.
// The consent dialog asks again at the next launch.
Button* add_consent_withdrawal(GameObject* parent, const Vector2& anchor, const Vector2& position);
