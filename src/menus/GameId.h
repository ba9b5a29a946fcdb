#pragma once
// Publishes the game's asset folder id in the stored settings, where the consent and privacy
// behaviours build their file locations from it.

#include <string>

#include "platform/scene/behaviour.h"

class GameId : public Behaviour {
public:
    // The folder under the shipped-files folder that holds this game's pictures and privacy
    // text, with its own trailing "/" ("" puts them straight in the shipped-files folder).
    std::string gameid;

    // Logs the id and stores it under "GameId". A scene's behaviours are all created before
    // any of them starts, so the key is in place before the others look for their files.
    void awake() override;
};
