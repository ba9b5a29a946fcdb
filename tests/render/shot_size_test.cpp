// Every weapon's shot is plainly seen at the distance a player watches it from: 30 m away
// on a 1280 x 720 screen, through the widest view the follow camera takes, flying straight
// away from the camera (the least of it shows) or across the view, it covers at least 12
// pixels. SHIFTBOT_KEEP_SHOTS=DIR keeps the pictures.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "camera/FollowZoom.h"
#include "platform/standins/weapons.h"
#include "render_fixture.h"
#include "scenes/CombatTemplates.h"

namespace {

class ShotSizeTest : public OffscreenTest {
protected:
    // Pixels that differ from the empty frame.
    static int covered(const Picture& empty, const Picture& shot) {
        int n = 0;
        for (int y = 0; y < shot.height; ++y)
            for (int x = 0; x < shot.width; ++x) {
                const unsigned char *a = empty.at(x, y), *b = shot.at(x, y);
                n += std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 30;
            }
        return n;
    }
};

TEST_F(ShotSizeTest, EveryWeaponsShotCoversAtLeastTwelvePixelsAtThirtyMetres) {
    ASSERT_EQ(window.width(), 1280);
    ASSERT_EQ(window.height(), 720);
    Camera* camera = nullptr;
    engine.build([&] {
        GameObject* eye = camera_at({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
        camera = eye->get_component<Camera>();
        camera->field_of_view = FollowZoom().max_field_of_view;
    });
    engine.step();
    const Picture empty = picture();
    const struct {
        const char* name;
        const Prefab* prefab;
    } shots[] = {{"machine gun", &Weapons::projectile_template(WeaponKind::MachineGun)},
                 {"cannon", &Weapons::projectile_template(WeaponKind::Cannon)},
                 {"missile pod", &Weapons::projectile_template(WeaponKind::MissilePod)},
                 {"area blast", &Weapons::projectile_template(WeaponKind::AreaBlast)},
                 {"rocket", &CombatTemplates::Rocket()}};
    const struct {
        const char* way;
        float heading;  // of the shot: 0 away from the camera, 90 across the view
    } ways[] = {{"away", 0.0f}, {"across", 90.0f}};
    for (const auto& shot : shots)
        for (const auto& way : ways) {
            SCOPED_TRACE(std::string(shot.name) + " flying " + way.way);
            GameObject* copy = nullptr;
            engine.build([&] { copy = engine.instantiate(*shot.prefab, {0.0f, 0.0f, 30.0f}, math::euler({0.0f, way.heading, 0.0f})); });
            ASSERT_NE(copy, nullptr);
            engine.step();
            const Picture seen = picture();
            if (const char* keep = std::getenv("SHIFTBOT_KEEP_SHOTS")) {
                std::string error;
                write_png(std::string(keep) + "/shot_" + shot.name + "_" + way.way + ".png", seen.width, seen.height,
                          seen.rgba, error);
            }
            const int pixels = covered(empty, seen);
            EXPECT_GE(pixels, 12);
            std::printf("%s flying %s at 30 m: %d pixels\n", shot.name, way.way, pixels);
            engine.destroy(copy);
            engine.step();
        }
}

}  // namespace
