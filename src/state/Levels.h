#pragma once
// The levels: one row for each level index, what its level screen's buttons select, and the
// texts the horse levels' intro and typewriter pick by build index. Every behaviour that
// needs a fact of a level reads it here, through its engine's LevelTable (tests may hand an
// engine a table of their own); adding a level is a row here and, for a new place, a scene.

#include <array>
#include <span>

#include "platform/scene/engine.h"
#include "state/SceneList.h"
#include "state/StoredKeys.h"

// What winning a level opens. The stored key counts the open level buttons of its set; the
// mode count (StoredKeys::LevelOpen) the open lockable buttons of the mode screen.
struct LevelUnlock {
    enum class Rule {
        None,       // opens nothing
        NextIfAt,   // key == at: key = to (only the newest open level opens the next)
        AllIfAtLeast,  // key >= at: key = to (the set's last level opens all of it)
    };
    const char* key = nullptr;  // a StoredKeys name, or nullptr
    Rule rule = Rule::None;
    int at = 0;
    int to = 0;
    int modeOpens = 0;  // raises LevelOpen to this when it is at most this; 0: leaves it
};

struct LevelInfo {
    int index;                // RunState::level.CurrLevelIndex while it plays
    int missionSet;           // 1, 2 or 3: the level screen that lists it
    const char* scene;        // the scene its button loads
    int timeLimit;            // seconds on the clock; 0: none written (kTimeLimitWithoutEntry)
    int carTarget;            // cars to destroy; 0 for none
    const char* briefing;     // the briefing dialog's text; nullptr: the label keeps its own
    bool airFormsOpen;        // the plane and the helicopter may be chosen
    LevelUnlock opens;        // what winning it opens
};

// The clock of a level index without a time limit of its own: the limit of mission set 3's
// ordinary levels (the clock says so in the log).
inline constexpr int kTimeLimitWithoutEntry = 200;

// A level screen: its stored key and the level index of each of its six buttons, in order.
struct MissionSetInfo {
    int set;
    const char* screen;
    std::array<int, 6> buttons;
};

// Texts picked by the build index of the scene they play in: the intro's objective
// (Start_game) and the typewriter's first message (Missions). The horse levels stand where
// their texts are: the table test holds the build list to it.
struct SceneTexts {
    int buildIndex;
    const char* scene;        // the scene of the build list at that index
    const char* objective;    // nullptr: none
    const char* missionText;  // nullptr: none
};

namespace Levels {
using R = LevelUnlock::Rule;
using namespace StoredKeys;
using namespace SceneList;

inline constexpr const char* kCarryOn = "Follow Arrow, Drive Truck to Destination";

inline constexpr LevelInfo kLevels[] = {
    // index set scene   time cars briefing                                  air    opens
    {0, 1, CityLevel, 200, 5, "Plant the bomb on tank", false, {Tank1, R::NextIfAt, 1, 2}},
    {1, 1, CityLevel, 250, 10, "Park Two Cars on Truck", false, {Tank1, R::NextIfAt, 2, 3}},
    {2, 1, CityLevel, 300, 15, kCarryOn, false, {Tank1, R::NextIfAt, 3, 4}},
    {3, 1, CityLevel, 300, 20, "Park Two Cars on Parking Destination", false, {Tank1, R::NextIfAt, 4, 5}},
    {4, 1, CityLevel, 300, 25, "Park Two Cars on Parking Destination", false, {Tank1, R::AllIfAtLeast, 4, 6, 2}},
    {5, 2, CityLevel, 300, 25, "Park Two Jeep on Truck", true, {Tank2, R::NextIfAt, 1, 2}},
    {6, 2, CityLevel, 300, 20, "Park Two Jeep on Truck", true, {Tank2, R::NextIfAt, 2, 3}},
    {7, 2, CityLevel, 300, 15, kCarryOn, true, {Tank2, R::NextIfAt, 3, 4}},
    {8, 2, CityLevel, 300, 10, "Park Two Jeep on Parking Destination", true, {Tank2, R::NextIfAt, 4, 5}},
    {9, 2, CityLevel, 300, 5, "Park Two Jeep on Parking Destination", true, {Tank2, R::AllIfAtLeast, 4, 6, 3}},
    {10, 3, CityLevel3, 200, 0, "Park Two Limo on Truck", true, {}},
    {11, 3, CityLevel3, 200, 0, "Park Two Limo on Truck", true, {}},
    {12, 3, CityLevel3, 20, 0, kCarryOn, true, {}},
    {13, 3, CityLevel3, 0, 0, "Park Two Limo on Parking Destination", true, {}},
    {14, 3, CityLevel3, 0, 0, "Park Two Limo on Parking Destination", true, {}},
    {15, 3, CityLevel3, 0, 0, nullptr, true, {}},
};

// Set 1's sixth button plays set 2's first level; set 2's sixth plays it again.
inline constexpr MissionSetInfo kMissionSets[] = {
    {1, MissionOneScreen, {0, 1, 2, 3, 4, 5}},
    {2, MissionTwoScreen, {5, 6, 7, 8, 9, 5}},
    {3, MissionThreeScreen, {10, 11, 12, 13, 14, 15}},
};

inline constexpr SceneTexts kSceneTexts[] = {
    {2, ModeScreen, "Go Fight with Gangster", nullptr},
    {3, MissionOneScreen, "Go Fight with Gangster", "Destroy and eliminate 2 enemy tanks and 2 enemy helicopters."},
    {4, HorseLevel1, "Go Fight with Gangster", "Destroy and eliminate 2 enemy towers and 3 enemy tanks."},
    {5, HorseLevel2, "Plant the bomb on the Army Jeep",
     "Destroy and eliminate 3 enemy towers and 2 enemy trucks parked in the enemy base."},
    {6, HorseLevel3, "Plant the bomb on the Bridge", "Destroy and eliminate 4 warships in the sea."},
    {7, HorseLevel4, nullptr, "Destroy and eliminate 3 enemy towers, 2 enemy trucks, 2 enemy tanks in the enemy base."},
    {8, CityLevel, nullptr, "Destroy and eliminate 3 enemy towers, 3 enemy tanks and 3 riflemen."},
    {9, CityLevel3, nullptr, "Destroy and eliminate 3 enemy towers and 4 enemy jets."},
    {10, MissionTwoScreen, nullptr, "Destroy and eliminate 6 warships and 5 riflemen."},
    {11, MissionThreeScreen, nullptr, "Destroy and eliminate 3 warships, 3 helicopters, 4 tanks and 5 riflemen."},
    {12, HorsePicker, nullptr,
     "Destroy and eliminate 2 warships, 3 helicopters, 2 jets, 5 tanks, 3 trucks and 6 riflemen."},
};
}  // namespace Levels

// The tables an engine plays: the game's own unless a test gives it others.
class LevelTable : public EngineService {
public:
    static LevelTable& of(Engine& engine) { return engine.service<LevelTable>(); }

    std::span<const LevelInfo> levels{Levels::kLevels};
    std::span<const MissionSetInfo> sets{Levels::kMissionSets};
    std::span<const SceneTexts> sceneTexts{Levels::kSceneTexts};

    // The row of a level index, or nullptr.
    const LevelInfo* find(int index) const {
        for (const LevelInfo& level : levels)
            if (level.index == index) return &level;
        return nullptr;
    }
    // The level screen of a mission set, or nullptr.
    const MissionSetInfo* set(int number) const {
        for (const MissionSetInfo& s : sets)
            if (s.set == number) return &s;
        return nullptr;
    }
    // The texts of a build index, or nullptr.
    const SceneTexts* texts(int buildIndex) const {
        for (const SceneTexts& t : sceneTexts)
            if (t.buildIndex == buildIndex) return &t;
        return nullptr;
    }
};
