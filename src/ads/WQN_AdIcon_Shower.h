#pragma once
// A cross-promotion icon: on an icon object with a picture element (a RawImage), a button
// whose click is on_Icon_Click, and children: the first is shown while the icon rotates
// (AdiconSwitch; an icon without children shows one picture and does not rotate), another
// may be the close button bound to OnCrossbtn.
//
// When the icon becomes active it shows a cached picture of a promoted app (at random once
// every icon is cached, the first one while the loader is still at work), and with a child
// changes to another app's picture 2.5 s later and every 3.5 s after that, in real time so
// it runs on while the game is paused. A tap opens "market://details?id=" + the package of
// the picture shown. Without a complete configuration, with cross-promotion switched off or
// no links, the icon makes itself inactive.
//
// A picture that can't be downloaded makes the icon inactive ("icon not find"); a next
// picture that can't be downloaded hides the first child and ends the rotation after its
// turn. A cached picture that does not decode is not shown (the icon stays blank for that
// turn) and the rotation goes on.

#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/core/ref.h"
#include "platform/scene/behaviour.h"
#include "platform/systems/ui.h"

class WQN_AdIcon_Shower : public Behaviour {
public:
    std::string temp_addpackage;       // package of the picture shown: the store page a tap opens
    std::string temp_iconurl;          // link of the picture shown
    std::string tempChild_addpackage;  // package of the next picture
    std::string tempChild_iconurl;     // link of the next picture
    bool AdiconSwitch = true;          // rotating through further pictures; false for good without a child
    Ref<GameObject> adiconchild;       // the icon's first child
    bool is_childimage = false;        // the next picture is cached
    int loopturn = 0;                  // rotation turns that found no next picture
    std::shared_ptr<Texture2D> tex;    // the picture shown; 250 x 250 and blank at each enabling

    // Starts over: a blank icon, then icon_Controller and switch_IconController, or the icon
    // inactive when there is nothing to show. Any failure: "ex-..." and the icon inactive.
    void on_enable() override;
    // Chooses the first picture to show and loadicons.
    void icon_Controller();
    // Shows temp_addpackage's picture and, when rotating, starts the first turn.
    void loadicons();
    // After a turn: the next turn, or counts a turn without a next picture.
    void switch_IconController();
    // Picks the next picture (another link, if five draws find one) and starts a turn.
    void loadnextimage();
    // One rotation turn: 2.5 s, the next picture if it is cached, 1.0 s, switch_IconController.
    Routine CallManageRoutine();
    // Shows the picture of temp_addpackage / temp_iconurl, downloading it if it is not cached.
    Routine LoadSave_Icon_Routine();
    // Makes sure the next picture is cached; shows nothing.
    Routine ChildObj_LoadSave_Icon_Routine();
    // The package a link names (see promotion_package).
    static std::optional<std::string> Get_package(const std::string& getstring, const std::string& endkey);
    // Where a link's picture is downloaded from (see promotion_download_link).
    static std::optional<std::string> Get_link(const std::string& link);

    // The icon's button: opens the store page of the app shown (nothing while none is).
    void on_Icon_Click();
    // The close button: hides the icon for 10 s of game time.
    void OnCrossbtn();
    // Shows the icon again (called by OnCrossbtn after its delay).
    void On_nowObject();

private:
    RawImage* picture_element() const { return get_component<RawImage>(); }
    // Shows picture on the picture element, or switches the element off for none.
    void show(std::shared_ptr<Texture2D> picture);
    // The decoded picture of bytes; none, with one error line per package, if they aren't one.
    std::shared_ptr<Texture2D> decode(const std::vector<unsigned char>& bytes, const std::string& package);

    std::set<std::string> undecodable_;  // packages whose picture was reported as not a picture
};
