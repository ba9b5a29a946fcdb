// The promotion icon: which picture it shows, its rotation in real time (2.5 s, then every
// 3.5 s), an icon without children, a list of one link, the close button's 10 s, the tap's
// store link, and pictures that can't be had or don't decode.

#include "ads/WQN_AdIcon_Shower.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "ads/PromotionLinks.h"
#include "state/RunState.h"
#include "platform/io/device.h"
#include "platform/systems/ui.h"
#include "scenes/PromotionScenes.h"
#include "scenes/SceneUi.h"
#include "support/promotion_fixture.h"
#include "support/test_pictures.h"

namespace {

using Lines = std::vector<std::string>;

struct App {
    std::string package;
    unsigned char r, g, b;
};
const App kRed{"com.example.red", 230, 20, 20};
const App kGreen{"com.example.green", 20, 200, 40};
const App kBlue{"com.example.blue", 30, 60, 220};

class ShowerTest : public PromotionTest {
protected:
    ShowerTest() {
        // A complete configuration whose pictures are all cached.
        RunState::of(engine).adIDs.is_ParsingDone = true;
        RunState::of(engine).adIDs.checkAdIcon = true;
        RunState::of(engine).adIDs.icon_firstload = true;
        RunState::of(engine).adIDs.icon_iterate = true;
        RunState::of(engine).adIDs.icon_linkKey = "#icon";
        RunState::of(engine).adIDs.fullinters_linkKey = "%fulladd";
    }

    // Lists the apps' links, caching their pictures unless cached is false.
    void list_apps(const std::vector<App>& apps, bool cached = true) {
        for (const App& app : apps) {
            if (cached) write_cache(app.package, png_of(8, 8, app.r, app.g, app.b));
            RunState::of(engine).adIDs.Iconlist.push_back(link_of(app.package));
            colours_[std::make_tuple(app.r, app.g, app.b)] = app.package;
        }
    }
    // The main menu's icon, as the scene builds it, on a canvas of its own.
    GameObject* build_icon() {
        engine.build([&] {
            canvas_ = ui_full_screen("Canvas");
            icon_ = build_promotion_icon(canvas_);
        });
        built_at_ = engine.frame_count();
        return icon_;
    }
    // An icon with a picture element and no child.
    GameObject* build_bare_icon() {
        engine.build([&] {
            icon_ = GameObject::create("BareIcon");
            icon_->add_component<RectTransform>();
            icon_->add_component<RawImage>();
            icon_->add_component<WQN_AdIcon_Shower>();
        });
        built_at_ = engine.frame_count();
        return icon_;
    }
    WQN_AdIcon_Shower* shower() { return icon_->get_component<WQN_AdIcon_Shower>(); }
    RawImage* picture() { return icon_->get_component<RawImage>(); }
    // The package of the picture shown, "" while the icon is blank.
    std::string shown() {
        RawImage* element = picture();
        if (!element->enabled() || !element->texture || element->texture->rgba.empty()) return "";
        const auto& p = element->texture->rgba;
        const auto found = colours_.find(std::make_tuple(p[0], p[1], p[2]));
        return found == colours_.end() ? "?" : found->second;
    }
    // Runs frames; returns the frames (counted from the build) in which a picture was loaded.
    std::vector<uint64_t> run_watching(int frames, Lines* shown_after = nullptr) {
        std::vector<uint64_t> loads;
        // Held, so that no later picture can be given its address.
        std::shared_ptr<Texture2D> last = picture()->texture;
        for (int i = 0; i < frames; ++i) {
            engine.step();
            if (picture()->texture != last) {
                last = picture()->texture;
                loads.push_back(engine.frame_count() - built_at_);
                if (shown_after) shown_after->push_back(shown());
            }
        }
        return loads;
    }
    void tap() {
        engine.service<UiSystem>().queue_click(icon_->get_component<Button>());
        engine.step();
    }

    std::map<std::tuple<unsigned char, unsigned char, unsigned char>, std::string> colours_;
    GameObject* canvas_ = nullptr;
    GameObject* icon_ = nullptr;
    uint64_t built_at_ = 0;
};

TEST_F(ShowerTest, ThePictureChangesAfterTwoAndAHalfSecondsThenEveryThreeAndAHalfInRealTime) {
    list_apps({kRed, kGreen, kBlue});
    for (const float time_scale : {1.0f, 0.0f}) {  // paused, it rotates all the same
        SCOPED_TRACE(time_scale);
        engine.set_time_scale(time_scale);
        if (canvas_) destroy(canvas_);
        build_icon();
        const std::string first = shown();
        EXPECT_NE(first, "");  // a cached picture from the start
        EXPECT_NE(first, "?");
        Lines shown_after;
        EXPECT_EQ(run_watching(800, &shown_after), (std::vector<uint64_t>{150, 360, 570, 780}));  // 60 frames a second
        for (const std::string& package : shown_after) EXPECT_TRUE(package != "" && package != "?") << package;
        EXPECT_NE(shown_after.front(), first);
        EXPECT_TRUE(icon_->find_child("AdBadge")->active_self());
    }
    engine.set_time_scale(1.0f);
}

TEST_F(ShowerTest, ATapOpensTheStorePageOfTheAppShownAtThatMoment) {
    list_apps({kRed, kGreen, kBlue});
    build_icon();
    for (int turn = 0; turn < 3; ++turn) {
        tap();
        ASSERT_FALSE(device().links().empty());
        EXPECT_EQ(device().links().back(), "market://details?id=" + shown());
        EXPECT_EQ(shower()->temp_addpackage, shown());
        engine.run_frames(210);
    }
    EXPECT_EQ(device().links().size(), 3u);
}

TEST_F(ShowerTest, AListOfOneLinkKeepsItsPicture) {
    list_apps({kGreen});
    build_icon();
    Lines shown_after;
    run_watching(800, &shown_after);
    EXPECT_FALSE(shown_after.empty());  // it is loaded again at each turn ...
    for (const std::string& package : shown_after) EXPECT_EQ(package, kGreen.package);  // ... and stays the same
    EXPECT_EQ(shown(), kGreen.package);
}

TEST_F(ShowerTest, AnIconWithoutChildrenShowsOnePictureUntilItsThirdEnabling) {
    list_apps({kRed, kGreen, kBlue});
    build_bare_icon();
    EXPECT_FALSE(shower()->AdiconSwitch);
    EXPECT_NE(shown(), "");
    EXPECT_TRUE(run_watching(600).empty());
    EXPECT_EQ(shower()->loopturn, 1);

    icon_->set_active(false);
    icon_->set_active(true);
    EXPECT_EQ(shower()->loopturn, 2);
    EXPECT_NE(shown(), "");
    EXPECT_TRUE(run_watching(600).empty());

    // The third enabling finds two turns counted and starts a turn after all.
    icon_->set_active(false);
    icon_->set_active(true);
    built_at_ = engine.frame_count();
    EXPECT_EQ(shower()->loopturn, 0);
    EXPECT_FALSE(shower()->AdiconSwitch);  // once false, for good
    EXPECT_EQ(run_watching(400), (std::vector<uint64_t>{150, 360}));
}

TEST_F(ShowerTest, TheCloseButtonHidesTheIconForTenSecondsOfGameTime) {
    list_apps({kRed, kGreen, kBlue});
    build_icon();
    engine.run_frames(30);
    engine.service<UiSystem>().queue_click(icon_->find_child("CrossBtn")->get_component<Button>());
    engine.step();
    EXPECT_FALSE(icon_->active_self());
    const uint64_t closed_at = engine.frame_count();
    EXPECT_EQ(engine.waiting_routines(), 0u);  // its rotation stopped with it

    engine.set_time_scale(0.0f);  // paused game time holds it closed
    engine.run_frames(900);
    EXPECT_FALSE(icon_->active_self());
    engine.set_time_scale(1.0f);

    while (!icon_->active_self() && engine.frame_count() < closed_at + 2000) engine.step();
    EXPECT_EQ(engine.frame_count() - closed_at, 900u + 600u);  // ten seconds at 60 frames a second
    // Enabled afresh: a picture at once and the rotation from the start.
    EXPECT_NE(shown(), "");
    built_at_ = engine.frame_count();
    EXPECT_EQ(run_watching(400), (std::vector<uint64_t>{150, 360}));

    // Closing while closed does nothing more.
    shower()->OnCrossbtn();
    shower()->OnCrossbtn();
    engine.run_frames(601);
    EXPECT_TRUE(icon_->active_self());
}

TEST_F(ShowerTest, WithoutACompleteConfigurationTheIconMakesItselfInactive) {
    struct Case {
        const char* name;
        bool parsing_done, switched_on, links;
    };
    for (const Case& c : {Case{"configuration incomplete", false, true, true}, Case{"switched off", true, false, true},
                          Case{"no links", true, true, false}}) {
        SCOPED_TRACE(c.name);
        RunState::of(engine).adIDs.Iconlist.clear();
        if (c.links) list_apps({kRed});
        RunState::of(engine).adIDs.is_ParsingDone = c.parsing_done;
        RunState::of(engine).adIDs.checkAdIcon = c.switched_on;
        build_icon();
        EXPECT_FALSE(icon_->active_self());
        engine.run_frames(200);
        EXPECT_FALSE(icon_->active_self());
    }
    EXPECT_TRUE(error_lines().empty());
}

TEST_F(ShowerTest, WhileTheLoaderIsAtWorkTheFirstLinkIsShown) {
    RunState::of(engine).adIDs.icon_iterate = false;
    list_apps({kBlue, kRed, kGreen});
    build_icon();
    EXPECT_EQ(shown(), kBlue.package);
}

TEST_F(ShowerTest, BeforeTheFirstPictureIsCachedTheIconStaysBlank) {
    RunState::of(engine).adIDs.icon_firstload = false;
    RunState::of(engine).adIDs.icon_iterate = false;
    list_apps({kRed}, false);
    build_icon();
    engine.run_frames(300);
    EXPECT_TRUE(icon_->active_self());
    EXPECT_EQ(shown(), "");
    EXPECT_EQ(http.hits(picture_path(kRed.package)), 0);
    tap();
    EXPECT_TRUE(device().links().empty());  // no app shown: no store page
}

TEST_F(ShowerTest, APictureThatIsNotCachedIsDownloadedShownAndKept) {
    RunState::of(engine).adIDs.icon_iterate = false;
    serve_picture(kGreen.package, kGreen.r, kGreen.g, kGreen.b);
    list_apps({kGreen}, false);
    build_icon();
    EXPECT_EQ(shown(), "");
    engine.step();  // the download arrives at the end of this frame ...
    EXPECT_EQ(shown(), "");
    engine.step();  // ... and is shown in the next
    EXPECT_EQ(shown(), kGreen.package);
    EXPECT_TRUE(promotion_cache_has(cache_file(kGreen.package)));
    EXPECT_EQ(http.hits(picture_path(kGreen.package)), 2);  // asked for as the one shown and the next
}

TEST_F(ShowerTest, AShownPictureThatCantBeDownloadedMakesTheIconInactive) {
    RunState::of(engine).adIDs.icon_iterate = false;
    list_apps({kRed}, false);  // not cached, not served
    build_icon();
    engine.run_frames(2);
    EXPECT_EQ(engine.log().count("icon not find"), 1u);
    EXPECT_FALSE(icon_->active_self());
    EXPECT_EQ(engine.waiting_routines(), 0u);
}

TEST_F(ShowerTest, ANextPictureThatCantBeDownloadedEndsTheRotationAfterItsTurn) {
    RunState::of(engine).adIDs.icon_iterate = false;
    list_apps({kRed});
    list_apps({kBlue}, false);  // listed, neither cached nor served
    build_icon();
    EXPECT_EQ(shown(), kRed.package);
    engine.run_frames(2);
    EXPECT_EQ(engine.log().count("icon not find"), 1u);
    EXPECT_FALSE(icon_->find_child("AdBadge")->active_self());
    EXPECT_TRUE(icon_->active_self());
    EXPECT_TRUE(run_watching(1200).empty());  // the turns under way end, and no other starts
    EXPECT_EQ(shown(), kRed.package);
    EXPECT_EQ(engine.waiting_routines(), 0u);
    EXPECT_EQ(http.hits(picture_path(kBlue.package)), 1);
}

TEST_F(ShowerTest, ACachedPictureThatDoesNotDecodeIsNotShownAndTheRotationGoesOn) {
    list_apps({kRed, kGreen, kBlue});
    const App broken{"com.example.broken", 1, 2, 3};
    write_cache(broken.package, "<html>not a picture</html>");
    RunState::of(engine).adIDs.Iconlist.push_back(link_of(broken.package));
    build_icon();
    Lines shown_after;
    run_watching(1500, &shown_after);
    // Blank for the broken one, a good one again after it.
    ASSERT_GE(shown_after.size(), 4u);
    bool blank_then_good = false;
    for (size_t i = 0; i + 1 < shown_after.size(); ++i)
        if (shown_after[i] == "" && shown_after[i + 1] != "" && shown_after[i + 1] != "?") blank_then_good = true;
    EXPECT_TRUE(blank_then_good) << testing::PrintToString(shown_after);
    ASSERT_EQ(error_lines().size(), 1u);  // said once, not at every turn
    EXPECT_NE(error_lines()[0].find("com.example.broken"), std::string::npos) << error_lines()[0];
    EXPECT_TRUE(icon_->active_self());
}

}  // namespace
