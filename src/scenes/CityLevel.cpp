/*
 * Fills a CityPlan for each of the two cities and hands it to one shared builder that assembles
 * the level. The level frame comes first, because the briefing needs its camera and dialogs and
 * the minimap sits on its map player. The world and the minimap picture are both made from the
 * same plan, so the map follows the streets and blocks that were built.
 */
#include "scenes/CityLevel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "missions/GameDialogs_KRQ.h"
#include "missions/startmission_KRQ.h"
#include "content/sounds.h"
#include "missions/BriefingCue.h"
#include "platform/systems/control_binding.h"
#include "platform/standins/minimap.h"
#include "scenes/CityPlan.h"
#include "scenes/LevelFrame.h"

namespace {

// The briefing dialog and its behaviour; its routine starts with the level.
void build_briefing(const LevelFrame& frame) {
    GameObject* dialog = nullptr;
    GameObject* box = level_panel("BriefingDialog", "Mission", &dialog);
    Text* text = ui_label("BriefingText", box, {0.5f, 0.5f}, {0.0f, -20.0f}, {580.0f, 120.0f},
                             "Destroy the traffic cars before the time runs out", 30);
    Button* start = ui_button("btn_StartMission", box, {0.5f, 1.0f}, {0.0f, -60.0f}, kPanelButton, "Start");

    GameObject* holder = GameObject::create("MissionStart");
    holder->add_component<AudioSource>();
    auto* briefing = holder->add_component<startmission_KRQ>();
    briefing->maincam = frame.rig.robotCam;
    briefing->missionDialoge = dialog;
    briefing->statementtxt = text;
    briefing->btnsound = Engine::current().service<AudioSystem>().clip(clip_names::kClick);
    // The listeners capture a Ref and test it before use, so a press does nothing when it no
    // longer yields the behaviour.
    Ref<startmission_KRQ> b = briefing;
    // The mission routine after the start: the back key may pause from then on.
    start->add_listener([b] { if (b.get()) b->StartMission(); });
    start->add_listener([b] { if (b.get()) b->BeginMission(); });
    bind_control(start->game_object(), DeviceAction::Confirm);
    holder->add_component<BriefingCue>()->briefing = briefing;
    frame.dialogs->DialogMission = dialog;
}

void build_city_scene(const CityPlan& plan) {
    LevelFrameOptions options;
    options.start = kCityStart;
    options.lighting = plan.lighting;
    const LevelFrame frame = build_level_frame(options);
    build_city(plan);
    build_briefing(frame);
    // The picture goes with its two corners, the world x and z of its edges. A map player without
    // a Minimap is left as it is.
    if (Minimap* map = frame.rig.mapplayer->get_component<Minimap>()) {
        const MapPicture picture = city_map(plan);
        map->picture = picture.picture;
        map->picture_min = picture.min;
        map->picture_max = picture.max;
    }
}

}  // namespace

void build_city_level() {
    CityPlan plan;
    // Centre lines must ascend, since blocks lie between neighbours: five avenues and four streets
    // make four columns and three rows.
    plan.avenues = {-100.0f, -50.0f, 0.0f, 50.0f, 100.0f};
    plan.streets = {14.0f, 74.0f, 134.0f, 194.0f};
    plan.walls = {Color{0.72f, 0.66f, 0.58f, 1.0f}, Color{0.58f, 0.6f, 0.66f, 1.0f}, Color{0.8f, 0.76f, 0.7f, 1.0f},
                  Color{0.5f, 0.42f, 0.38f, 1.0f}};
    plan.carColours = {Color{0.8f, 0.1f, 0.1f, 1.0f}, Color{0.1f, 0.3f, 0.75f, 1.0f}, Color{0.95f, 0.8f, 0.1f, 1.0f},
                       Color{0.9f, 0.9f, 0.92f, 1.0f}, Color{0.15f, 0.15f, 0.17f, 1.0f}};
    // The park takes columns 1 and 2 of row 1, x -44 to 44, which closes the avenue at x = 0 from
    // z = 80 to z = 128.
    plan.parkRow = 1;
    plan.parkFrom = 1;
    plan.parkTo = 2;
    plan.yardColumn = 3;
    plan.yardRow = 2;
    // Must be the index of the avenue at x = 0: the kerb of that column is at x = 6, and the lane
    // 3 m out from it runs through the player's x = 3.
    plan.aheadColumn = 2;
    build_city_scene(plan);
}

void build_city_level3() {
    CityPlan plan;
    plan.avenues = {-50.0f, 0.0f, 50.0f, 100.0f};
    plan.streets = {14.0f, 74.0f, 134.0f};
    // Adds a strip of sea with its own fail zone along the east side and moves the east edge zone
    // 60 m out.
    plan.eastSea = true;
    plan.walls = {Color{0.45f, 0.5f, 0.6f, 1.0f}, Color{0.62f, 0.55f, 0.5f, 1.0f}, Color{0.38f, 0.4f, 0.45f, 1.0f},
                  Color{0.7f, 0.68f, 0.72f, 1.0f}};
    plan.carColours = {Color{0.1f, 0.6f, 0.4f, 1.0f}, Color{0.7f, 0.2f, 0.6f, 1.0f}, Color{0.95f, 0.5f, 0.1f, 1.0f},
                       Color{0.85f, 0.85f, 0.9f, 1.0f}, Color{0.1f, 0.1f, 0.12f, 1.0f}};
    plan.parkRow = 1;
    // This city has no avenue at x = -100, so the one at x = 0 has index 1 and the column indices
    // are one lower than in the other city.
    plan.parkFrom = 0;
    plan.parkTo = 1;
    plan.yardColumn = 2;
    plan.yardRow = 1;
    plan.aheadColumn = 1;
    // Dusk: a low warm sun and a darker sky.
    plan.lighting.sun_direction = {-0.8f, -0.35f, 0.3f};
    plan.lighting.sun_color = {1.0f, 0.7f, 0.45f, 1.0f};
    plan.lighting.sky_zenith = {0.15f, 0.2f, 0.42f, 1.0f};
    plan.lighting.sky_horizon = {0.85f, 0.55f, 0.4f, 1.0f};
    build_city_scene(plan);
}
