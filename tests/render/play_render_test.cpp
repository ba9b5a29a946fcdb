// The city in play as a player sees it, off-screen at 800 x 450, 1280 x 720 and 2560 x 1440:
// as the robot, the car and the plane no two of the drawn controls overlap, a rocket is seen
// in flight, a tracer when the gun fires, and the explosion where the rocket meets a car.
// SHIFTBOT_KEEP_SHOTS=DIR keeps the pictures.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/ScriptRunner.h"
#include "content/effects.h"
#include "platform/bullet/physics_bullet.h"
#include "platform/draw/ui_draw.h"
#include "platform/io/device.h"
#include "platform/sdl/window.h"
#include "platform/standins/joystick.h"
#include "platform/standins/minimap.h"
#include "player/RoboTransformControler.h"
#include "render_fixture.h"
#include "scenes/BuildList.h"
#include "state/RunState.h"
#include "state/SceneList.h"

namespace {

unsigned char channel(float v) { return static_cast<unsigned char>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// One session in the city on a screen of a size.
class CityOnScreen {
public:
    CityOnScreen(int width, int height) : width_(width), height_(height) {
        register_build_list(engine_);
        engine_.set_physics(std::make_unique<BulletPhysics>(engine_));
        WindowOptions options;
        options.offscreen = true;
        options.width = width;
        options.height = height;
        std::string error;
        opened_ = window_.open(engine_, options, error);
        EXPECT_TRUE(opened_) << error;
        RunState::of(engine_).level.CurrLevelIndex = 5;  // every form open; a target of 25 cars
        engine_.load_scene_now(SceneList::CityLevel);
        engine_.step();
    }
    ~CityOnScreen() {
        window_.close();
    }
    bool opened() const { return opened_; }
    Engine& engine() { return engine_; }

    void run(const std::string& script) {
        const ScriptResult result = runner_.run(script);
        ASSERT_TRUE(result.ok) << result.message;
    }

    // Draws the frame; keeps it as NAME_WxH.png when asked to.
    Picture picture(const std::string& name) {
        Picture p;
        p.rgba = window_.capture(p.width, p.height);
        if (const char* keep = std::getenv("SHIFTBOT_KEEP_SHOTS")) {
            std::string error;
            const std::string path = std::string(keep) + "/" + name + "_" + std::to_string(width_) + "x" +
                                     std::to_string(height_) + ".png";
            EXPECT_TRUE(write_png(path, p.width, p.height, p.rgba, error)) << error;
        }
        return p;
    }

    // The drawn controls: the buttons as drawn, the joysticks and the minimap.
    std::vector<std::pair<std::string, Rect>> controls() {
        std::vector<std::pair<std::string, Rect>> shown;
        for (const DrawnButton& b : window_.renderer().ui_draw_list().buttons)
            shown.push_back({b.button->game_object()->name(), b.rect});
        for (const auto& object : engine_.objects()) {
            if (!object->active_in_hierarchy()) continue;
            const Joystick* stick = object->get_component<Joystick>();
            const Minimap* map = object->get_component<Minimap>();
            if ((stick && stick->is_active_and_enabled()) || (map && map->is_active_and_enabled()))
                shown.push_back({object->name(), object->get_component<RectTransform>()->screen_rect()});
        }
        return shown;
    }

    void expect_no_overlapping_controls() {
        const auto shown = controls();
        ASSERT_GE(shown.size(), 5u);
        for (size_t i = 0; i < shown.size(); ++i)
            for (size_t j = i + 1; j < shown.size(); ++j) {
                const Rect& a = shown[i].second;
                const Rect& b = shown[j].second;
                const bool apart = a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y || b.y + b.height <= a.y;
                EXPECT_TRUE(apart) << shown[i].first << " overlaps " << shown[j].first;
            }
    }

    // Pixels of a colour outside every drawn control: in the view of the city.
    int pixels_of(const Picture& p, const Color& c, int tolerance = 12) {
        const auto shown = controls();
        const int r = channel(c.r), g = channel(c.g), b = channel(c.b);
        int n = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                const unsigned char* px = p.at(x, y);
                if (std::abs(px[0] - r) > tolerance || std::abs(px[1] - g) > tolerance || std::abs(px[2] - b) > tolerance) continue;
                bool on_control = false;
                for (const auto& [name, rect] : shown) on_control = on_control || rect.contains({float(x), float(y)});
                n += !on_control;
            }
        return n;
    }

    int width() const { return width_; }

private:
    int width_, height_;
    Engine engine_{60};
    Window window_;
    bool opened_ = false;
    ScriptRunner runner_{engine_};
};

TEST(PlayOnScreen, RobotCarAndPlaneWithoutOverlapsAndARocketATracerAndAnExplosionSeen) {
    const Color tracer{1.0f, 0.92f, 0.45f, 1.0f};  // the machine gun's
    for (const auto& [width, height] : {std::pair{800, 450}, std::pair{1280, 720}, std::pair{2560, 1440}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        CityOnScreen city(width, height);
        ASSERT_TRUE(city.opened());
        // Pixels a thing a few metres off covers grow with the screen: at least a few at the
        // smallest screen.
        const int some = 6 * (width / 800) * (width / 800);
        city.run("seconds 3\nclick btn_StartMission\nseconds 1.5\nexpect active robot on");

        const Picture robot = city.picture("play_robot");
        city.expect_no_overlapping_controls();
        EXPECT_EQ(city.pixels_of(robot, effects::kRocketFlame), 0) << "no rocket before the shot";
        EXPECT_EQ(city.pixels_of(robot, effects::kFireball), 0) << "no explosion before the shot";

        // The rocket up the lane ahead: in flight a third of a second later ...
        city.run("click btn_rocket\nframes 20");
        const Picture flying = city.picture("play_rocket");
        EXPECT_GE(city.pixels_of(flying, effects::kRocketFlame), some);
        // ... and where it meets the car, the fireball a sixth of a second after.
        const int hits = RunState::of(city.engine()).player.carshitcount;
        for (int frame = 0; frame < 180 && RunState::of(city.engine()).player.carshitcount == hits; ++frame) city.engine().step();
        ASSERT_EQ(RunState::of(city.engine()).player.carshitcount, hits + 1) << "the rocket met no car";
        city.run("frames 10");
        const Picture blast = city.picture("play_explosion");
        EXPECT_GE(city.pixels_of(blast, effects::kFireball), 4 * some);
        // Two seconds on, it has burnt out.
        city.run("seconds 2.5");
        EXPECT_EQ(city.pixels_of(city.picture("play_after"), effects::kFireball), 0);

        // The machine gun's tracers while fire is held.
        city.run("hold btn_weaponfire\nframes 6");
        EXPECT_GE(city.pixels_of(city.picture("play_gun"), tracer), some);
        city.run("release btn_weaponfire");

        city.run("click btn_car\nseconds 8\nexpect active car on");
        city.picture("play_car");
        city.expect_no_overlapping_controls();

        city.run("click btn_plane\nseconds 5\nexpect active plane on\nclick btn_takeoff\nseconds 2.5\nexpect active btn_landing on");
        city.picture("play_plane");
        city.expect_no_overlapping_controls();
    }
}

}  // namespace
