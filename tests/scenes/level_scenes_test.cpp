// The level scenes as the build list makes them: what a level holds, the names scripts use,
// and the level ends that a script can only see the outside of (exactly once).

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/ScriptRunner.h"
#include "combat/CharterScript.h"
#include "combat/DamageManager.h"
#include "combat/RocketColisionChecker.h"
#include "combat/Rocketbombing.h"
#include "combat/Spawner.h"
#include "combat/WeaponController.h"
#include "missions/AmbientScripts.h"
#include "missions/GameDialogs_KRQ.h"
#include "missions/MissionFail.h"
#include "missions/Missions.h"
#include "missions/ResultButtons.h"
#include "missions/Start_game.h"
#include "missions/TimeController.h"
#include "missions/startmission_KRQ.h"
#include "platform/io/analytics.h"
#include "platform/systems/audio.h"
#include "platform/io/device.h"
#include "platform/scene/engine.h"
#include "platform/core/log.h"
#include "platform/systems/physics.h"
#include "platform/systems/visuals.h"
#include "platform/systems/ui.h"
#include "content/sounds.h"
#include "player/RoboTransformControler.h"
#include "camera/SmoothFollow.h"
#include "player/Tranformationplayer.h"
#include "scenes/BuildList.h"
#include "missions/TrafficSystem.h"
#include "state/RunState.h"
#include "state/SceneList.h"
#include "platform/bullet/physics_bullet.h"

namespace {

// The city scenes open with a briefing that must be started; the horse levels in the longer list
// below open in play.
const char* const kCities[] = {SceneList::CityLevel, SceneList::CityLevel3};
const char* const kLevels[] = {SceneList::CityLevel,   SceneList::CityLevel3,  SceneList::HorseLevel1,
                               SceneList::HorseLevel2, SceneList::HorseLevel3, SceneList::HorseLevel4};

// Runs the levels with real Bullet physics, so driving and falling into zones happen as in play. A
// test may load several levels one after another into its one engine.
struct LevelScenesTest : ::testing::Test {
    void SetUp() override { register_build_list(engine); }

    // Loads a level at a level index and runs its first frame.
    void load(const char* scene, int levelIndex = 0) {
        // The index must be set before the load, because the scene reads it while starting up. The
        // step afterwards lets the scene's components start, so that checks made right after
        // load() see a running level.
        RunState::of(engine).level.CurrLevelIndex = levelIndex;
        engine.load_scene_now(scene);
        engine.step();
    }
    void run(const std::string& script) {
        // Ends only this helper when a script fails; the calling test carries on with its next
        // line.
        const ScriptResult result = runner.run(script);
        ASSERT_TRUE(result.ok) << result.message;
    }
    // Reports a missing name without stopping the test and returns null, so callers that go on to
    // use the result need the object to exist. Inactive objects are found as well, which the
    // checks on closed panels rely on.
    GameObject* object(const std::string& name) {
        GameObject* found = find_scene_object(engine, name, false);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Finds the object by name and then the component on it. A missing object is reported twice,
    // once by object() and once here, and the null is handed to the caller.
    template <class T>
    T* on(const std::string& name) {
        GameObject* o = object(name);
        T* t = o ? o->get_component<T>() : nullptr;
        EXPECT_NE(t, nullptr) << name;
        return t;
    }
    // Counts how often a clip was played as a one-shot; the tests use it to tell a level end that
    // fires once from one that fires again.
    size_t oneShots(const char* clip) { return engine.service<AudioSystem>().count(AudioEventKind::OneShot, clip); }

    Engine engine{60};
    // The comma expression runs set_physics and then yields true; the flag exists only to get that
    // call in during construction. It must follow the engine and come before SetUp and the first
    // load, so that scenes are built with the physics in place.
    bool withPhysics = (engine.set_physics(std::make_unique<BulletPhysics>(engine)), true);
    ScriptRunner runner{engine};
};

TEST_F(LevelScenesTest, ACityHoldsWhatALevelHolds) {
    for (const char* city : kCities) {
        SCOPED_TRACE(city);
        // The second city replaces the first in the same engine, so pointers taken in one round
        // are not used in the next.
        load(city);

        GameObject* camera = GameObject::find_with_tag("MainCamera");
        ASSERT_NE(camera, nullptr);
        EXPECT_EQ(camera->name(), "Main Camera");
        for (bool present : {camera->get_component<GameDialogs_KRQ>() != nullptr, camera->get_component<SmoothFollow>() != nullptr,
                             camera->get_component<Camera>() != nullptr})
            EXPECT_TRUE(present);
        TimeController* clock = camera->get_component<TimeController>();
        ASSERT_NE(clock, nullptr);
        // The component is on the camera from the start but disabled, so no playing time is lost
        // while the briefing is open.
        EXPECT_FALSE(clock->enabled());  // until the briefing's start button
        AudioSource* music = camera->get_component<AudioSource>();
        ASSERT_NE(music, nullptr);
        EXPECT_TRUE(music->loop);
        EXPECT_TRUE(music->is_playing());

        GameObject* controls = GameObject::find_with_tag("controls");
        ASSERT_NE(controls, nullptr);
        EXPECT_NE(controls->get_component<RoboTransformControler>(), nullptr);
        EXPECT_NE(controls->get_component<WeaponController>(), nullptr);
        EXPECT_NE(controls->get_component<RocketColisionChecker>(), nullptr);
        for (const char* form : {"robot", "car", "bike", "helicopter", "plane"}) {
            GameObject* f = object(form);
            ASSERT_NE(f, nullptr);
            // All five forms carry the same tag, whichever is worn, so the tag alone does not tell
            // which form is active.
            EXPECT_EQ(f->tag(), "Player") << form;
            EXPECT_NE(f->get_component<Collider>(), nullptr) << form;
            // Each form has a nozzle of its own under the same child name, so it is looked up
            // through the form and not across the scene.
            GameObject* nozzle = f->find_child("rocketnozzle");
            ASSERT_NE(nozzle, nullptr) << form;
            EXPECT_NE(nozzle->get_component<Rocketbombing>(), nullptr) << form;
        }
        EXPECT_NE(on<Tranformationplayer>("Animrobot"), nullptr);

        TrafficSystem* traffic = on<TrafficSystem>("Traffic");
        const std::vector<GameObject*> cars = GameObject::find_objects_with_tag("TrafficCar");
        EXPECT_GE(cars.size(), 10u);
        // The tagged cars and the cars that the traffic system counts must be equally many: a car
        // without the tag, or a tagged one that the system does not count, shows up as a
        // difference.
        EXPECT_EQ(cars.size(), traffic->carCount());
        for (GameObject* car : cars) EXPECT_NE(car->get_component<DamageManager>(), nullptr);
        for (const char* tank : {"Tank1", "Tank2"}) EXPECT_NE(on<DamageManager>(tank), nullptr);

        for (const char* zone : {"WaterZone", "MapEdge_North", "MapEdge_South", "MapEdge_East", "MapEdge_West"}) {
            EXPECT_NE(on<MissionFail>(zone), nullptr);
            Collider* c = on<Collider>(zone);
            // A trigger reports contact without blocking, so the player can pass into the zone.
            // The null check is needed because on() only reports a missing collider.
            EXPECT_TRUE(c && c->is_trigger) << zone;
        }

        EXPECT_FALSE(object("BriefingDialog")->active_self());
        EXPECT_NE(on<startmission_KRQ>("MissionStart"), nullptr);
        for (const char* panel : {"SuccessPanel", "FailPanel", "TimesUpPanel", "GameOverPanel", "PausePanel", "HealthPanel", "NitroPanel"})
            EXPECT_FALSE(object(panel)->active_self()) << panel;
        for (const char* layer : {"GameControls", "btn_Paused", "timebg"}) EXPECT_FALSE(object(layer)->active_self()) << layer;

        const struct {
            const char* button;
            // The component type is a template argument and cannot be stored as data, so each row
            // wraps its own lookup in a function.
            std::function<bool(GameObject*)> reports;
        } reports[] = {
            {"btn_success_home", [](GameObject* o) { return o->get_component<Success_Home>() != nullptr; }},
            {"btn_success_restart", [](GameObject* o) { return o->get_component<Success_Restart>() != nullptr; }},
            {"btn_success_next", [](GameObject* o) { return o->get_component<Success_Next>() != nullptr; }},
            {"btn_fail_home", [](GameObject* o) { return o->get_component<Fail_Home>() != nullptr; }},
            {"btn_fail_restart", [](GameObject* o) { return o->get_component<Fail_Restart>() != nullptr; }},
            {"btn_pause_home", [](GameObject* o) { return o->get_component<pause_Home>() != nullptr; }},
            {"btn_pause_restart", [](GameObject* o) { return o->get_component<pause_restart>() != nullptr; }},
            {"btn_pause_resume", [](GameObject* o) { return o->get_component<pause_resume>() != nullptr; }},
        };
        for (const auto& r : reports) EXPECT_TRUE(r.reports(object(r.button))) << r.button;

        EXPECT_NE(on<Spawner>("EnemySpawner"), nullptr);
        for (const char* walker : {"Pedestrian1", "Pedestrian2"}) EXPECT_NE(on<CharterScript>(walker), nullptr);
        EXPECT_NE(on<env>("Plaza"), nullptr);
        EXPECT_NE(on<Movement>("Boat"), nullptr);
        EXPECT_NE(on<skyboxrotation>("Sky"), nullptr);
        // The result is dropped on purpose: object() itself reports a name that is missing.
        for (const char* control : {"playerjoystick", "btn_rocket", "btn_weaponfire", "btn_changeweapon", "btn_robot", "btn_car",
                                    "btn_takeoff", "btn_landing", "TotalCarstext", "leveltext", "Mapplayer", "timeTM"})
            object(control);
    }
}

// Scripts address buttons and panels by name alone, so a second object of the same name would
// leave it open which one is meant.
TEST_F(LevelScenesTest, EveryButtonAndPanelOfALevelHasANameOfItsOwn) {
    for (const char* level : kLevels) {
        SCOPED_TRACE(level);
        load(level);
        std::map<std::string, int> buttons;
        // The list holds inactive objects too, so buttons on closed panels are counted with the
        // visible ones.
        for (const auto& o : engine.objects())
            if (o->get_component<Button>()) ++buttons[o->name()];
        // Keeps the loop below from passing on a level that has hardly any buttons to compare.
        EXPECT_GE(buttons.size(), 30u);
        for (const auto& [name, count] : buttons) EXPECT_EQ(count, 1) << name;
        for (const char* panel : {"SuccessPanel", "FailPanel", "TimesUpPanel", "GameOverPanel", "PausePanel"}) {
            int n = 0;
            // Counts objects of this name of any kind, so it also catches a missing panel, with a
            // count of 0.
            for (const auto& o : engine.objects()) n += o->name() == panel;
            EXPECT_EQ(n, 1) << panel;
        }
    }
}

TEST_F(LevelScenesTest, TheBriefingComesAfterTwoAndAHalfSecondsAndStartsTheMission) {
    load(SceneList::CityLevel, 7);
    // The checks at 2.4 and at 2.6 seconds enclose the delay of 2.5; the margin of a tenth on both
    // sides absorbs the frame that load() has already run.
    run("seconds 2.4");
    EXPECT_FALSE(object("BriefingDialog")->active_self());
    run("seconds 0.2\nexpect active BriefingDialog on\nexpect text BriefingText \"Follow Arrow, Drive Truck to Destination\"");
    // The flag is set while the briefing is open and cleared by the start button, and in between
    // it keeps the back key from pausing.
    EXPECT_TRUE(RunState::of(engine).mission.again);
    run("click btn_StartMission\nframes 1");
    EXPECT_TRUE(GameObject::find_with_tag("MainCamera")->get_component<TimeController>()->enabled());
    EXPECT_FALSE(RunState::of(engine).mission.again);  // the back key may pause from here on
    SmoothFollow* follow = on<SmoothFollow>("Main Camera");
    // The camera follows the object robotcam and not the robot itself. The distance and height
    // below are those of the city levels; the horse levels use others.
    EXPECT_EQ(follow->target.get(), object("robotcam"));
    EXPECT_FLOAT_EQ(follow->distance, 35.0f);
    EXPECT_FLOAT_EQ(follow->height, 14.0f);
    run("expect active GameControls on\nexpect active btn_Paused on\nexpect active timebg on\nexpect text timeTM \"05:00\"");
}

TEST_F(LevelScenesTest, ALevelLeftAloneOpensTheTimeUpDialogExactlyOnce) {
    load(SceneList::CityLevel3, 12);
    // The level at index 12 runs out of time between 19 and 21 seconds after the start: the first
    // check finds the panel still closed, the second finds it open.
    run("seconds 3\nclick btn_StartMission\nseconds 19");
    EXPECT_FALSE(object("TimesUpPanel")->active_self());
    EXPECT_EQ(oneShots(clip_names::kFailure), 0u);
    // The extra minute gives a repeated ending the time to show itself, as a second failure sound
    // or a clock that leaves 00:00. Script seconds go on passing although the time scale is 0.
    run("seconds 2\nexpect active TimesUpPanel on\nseconds 60\nexpect text timeTM \"00:00\"");
    EXPECT_EQ(oneShots(clip_names::kFailure), 1u);
    EXPECT_TRUE(RunState::of(engine).clock.isTimeOver);
    EXPECT_EQ(engine.time_scale(), 0.0f);
    EXPECT_FALSE(object("FailPanel")->active_self());
}

TEST_F(LevelScenesTest, DrivingIntoTheSeaFailsTheLevelOnce) {
    load(SceneList::CityLevel, 0);
    // Eight seconds let the change into the car finish before it is driven. The brake is the only
    // control held, and it is what carries the car into the water.
    run("seconds 3\nclick btn_StartMission\nframes 2\nclick btn_car\nseconds 8\nhold btn_brake\nseconds 8");
    EXPECT_TRUE(object("FailPanel")->active_self());
    EXPECT_EQ(AnalyticsService::instance().count("Fail_Level_0"), 1u);
    EXPECT_EQ(oneShots(clip_names::kFailure), 1u);
    // Contacts may be logged more than once, so only a minimum is asked here, while the event and
    // the sound above must each come exactly once.
    EXPECT_GE(engine.log().count("col"), 1u);
    EXPECT_FALSE(object("SuccessPanel")->active_self());
    EXPECT_EQ(on<Text>("FailReason")->text, "You fell into the water.");
}

// Pausing takes the vehicle panel away; resuming, by the button or by the pause key, gives
// the player back the controls of the form they are in.
TEST_F(LevelScenesTest, ResumingGivesBackTheControlsOfTheCurrentForm) {
    const struct {
        const char* name;
        const char* scene;
        const char* play;   // from the mission's start
        const char* resume;
        // The controls follow the way the form moves, not its name: the driven car has the
        // VehiclePanel, while the same car in flight has the joystick and the landing button.
        std::vector<const char*> shown, hidden;
    } cases[] = {
        {"car", SceneList::CityLevel, "key 2\nseconds 4", "click btn_pause_resume",
         {"VehiclePanel", "btn_accelerate"}, {"playerjoystick"}},
        {"car, by the pause key", SceneList::CityLevel, "key 2\nseconds 4", "key p",
         {"VehiclePanel", "btn_brake"}, {"playerjoystick"}},
        {"bike", SceneList::CityLevel, "key 3\nseconds 4", "key p", {"BikePanel", "btn_bike_accelerate"}, {"VehiclePanel"}},
        {"leopard", SceneList::HorseLevel1, "key 2\nseconds 4", "key pad_start", {"VehiclePanel", "player2joystick"},
         {"playerjoystick"}},
        {"robot", SceneList::CityLevel, "frames 1", "key p", {"playerjoystick"}, {"VehiclePanel"}},
        {"flying car", SceneList::CityLevel, "key 2\nseconds 4\nkey t\nseconds 2.5", "key p", {"playerjoystick", "btn_landing"},
         {"VehiclePanel"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        load(c.scene, 5);
        // Compared as a string, since comparing two char pointers would compare addresses. Only
        // the city has a briefing to confirm; the leopard's level is in play at once.
        if (c.scene == std::string(SceneList::CityLevel)) run("seconds 3\nkey return\nframes 1");
        // The VehiclePanel must be gone during the pause in all cases, so its return after
        // resuming is the work of the resume and not a leftover.
        run(std::string(c.play) + "\nkey p\nframes 1\nexpect active PausePanel on\nexpect active VehiclePanel off");
        run(std::string(c.resume) + "\nframes 1\nexpect active PausePanel off");
        // Asks for activity through all parents: a button that is itself on but lies under a
        // closed panel does not count as shown.
        for (const char* name : c.shown) EXPECT_TRUE(object(name)->active_in_hierarchy()) << name;
        for (const char* name : c.hidden) EXPECT_FALSE(object(name)->active_in_hierarchy()) << name;
    }
}

TEST_F(LevelScenesTest, TheHoverButtonShowsWhetherTheFormHovers) {
    load(SceneList::CityLevel, 5);
    run("seconds 3\nkey return\nframes 1\nclick btn_helicopter\nseconds 6\nexpect active helicopter on");
    // The pointer stays in use for the whole test, which holds because no other scene is loaded
    // after this.
    const Image* face = on<Image>("btn_hover");
    // The flight buttons come back at the climb's end: cruising, not hovering.
    run("click btn_takeoff\nseconds 2.5\nexpect active btn_hover on\nexpect text btn_hover/Label \"Hover off\"");
    // A copy of the colour, taken while hover is off; a reference would change along with the
    // face.
    const Color unlit = face->color;
    run("click btn_hover\nframes 2\nexpect text btn_hover/Label \"Hover on\"");
    // The three channels together must rise by more than 0.5, so a slight tint is not enough: from
    // a sum of 0.6 the lit face has to exceed 1.1.
    EXPECT_GT(face->color.r + face->color.g + face->color.b, unlit.r + unlit.g + unlit.b + 0.5f) << "the face lights up";
    // Landing and taking off again: cruising again.
    run("click btn_landing\nframes 2\nclick btn_takeoff\nseconds 2.5\nexpect text btn_hover/Label \"Hover off\"");
    EXPECT_FLOAT_EQ(face->color.r, unlit.r);
}

TEST_F(LevelScenesTest, AHorseLevelOpensInPlayWithTheObjectiveOfItsBuildIndex) {
    const struct {
        const char* scene;
        const char* objective;
    } cases[] = {
        {SceneList::HorseLevel1, "Go Fight with Gangster"},
        {SceneList::HorseLevel2, "Plant the bomb on the Army Jeep"},
        {SceneList::HorseLevel3, "Plant the bomb on the Bridge"},
        {SceneList::HorseLevel4, "Ride out and clear the country"},  // build index 7: the scene's own
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scene);
        // All four levels load with level index 0, so the differing objectives can only come from
        // the scene and its build index.
        load(c.scene);
        EXPECT_EQ(on<Text>("ObjectiveText")->text, c.objective);
        EXPECT_FALSE(object("Intro")->active_self());
        EXPECT_FALSE(object("MissionDialog")->active_self());
        EXPECT_FALSE(object("btn_SkipIntro")->active_self());
        // Unlike in a city, the clock is enabled after the first frame, as there is no start
        // button to wait for.
        EXPECT_TRUE(on<TimeController>("Main Camera")->enabled());
        SmoothFollow* follow = on<SmoothFollow>("Main Camera");
        EXPECT_EQ(follow->target.get(), object("robotcam"));
        EXPECT_FLOAT_EQ(follow->distance, 41.12f);
        EXPECT_FLOAT_EQ(follow->height, 7.0f);
        EXPECT_TRUE(object("leopard") != nullptr);
        // The clock is read after a second and a half without any click, which shows that it
        // counts from the opening of the level.
        run("expect active GameControls on\nseconds 1.5\nexpect text timeTM \"03:18\"");
    }
}

TEST_F(LevelScenesTest, TheEnemyBaseLevelTypesItsBriefing) {
    load(SceneList::HorseLevel4);
    // The expected text is fetched by the scene's build index, and the next line fixes its
    // wording, so a change to the mission table is noticed here.
    const std::string message = Missions::missionFor(engine, engine.scene_index(SceneList::HorseLevel4));
    EXPECT_EQ(message, "Destroy and eliminate 3 enemy towers, 2 enemy trucks, 2 enemy tanks in the enemy base.");
    // One character appears about every tenth of a second. With the frame from load() some 1.07
    // seconds have passed, which gives ten characters, "Destroy an"; the odd 0.05 keeps the check
    // away from the moment the next one is typed.
    run("seconds 1.05");
    EXPECT_EQ(on<Text>("MissionText")->text, message.substr(0, 10));
    // The message has 86 characters and needs about 8.6 seconds, so by now it is complete and must
    // have stopped growing.
    run("seconds 10");
    EXPECT_EQ(on<Text>("MissionText")->text, message);
    // The seven targets match the briefing's numbers: three towers, two trucks and two tanks. Each
    // needs a DamageManager, or the mission would name something that takes no damage.
    for (const char* target : {"EnemyTower1", "EnemyTower2", "EnemyTower3", "EnemyTruck1", "EnemyTruck2", "EnemyTank1", "EnemyTank2"})
        EXPECT_NE(on<DamageManager>(target), nullptr);
}

}  // namespace
