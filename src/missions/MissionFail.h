#pragma once
// A fail zone (water, the map's edge): a trigger volume that fails the mission when the
// player's collider, tagged "Player", enters it. Anything else passes unnoticed. The
// dialogs fail a level once, so entering again only writes the log lines.

#include <string>

#include "platform/scene/behaviour.h"
#include "platform/systems/physics.h"

class MissionFail : public Behaviour {
public:
    // What the failure panel says when this zone fails the level ("" : nothing).
    std::string reason;

    void on_trigger_enter(Collider& other) override;
};
