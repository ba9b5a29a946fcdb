#pragma once
// Fits a scene object to the screen's shape once, before its first frame: a design made for
// DefaultScreenWidth x DefaultScreenHeight is stretched sideways by the ratio of the screen's
// aspect to the design's (its local scale or position x), or a background picture is scaled
// to cover the camera's view exactly.

#include "platform/scene/behaviour.h"
#include "platform/systems/visuals.h"

class MultiResSceneObject : public Behaviour {
public:
    bool MultiresPosition = false;  // scale the local position's x by the aspect factor
    bool MultiresScale = false;     // scale the local scale's x by the aspect factor
    Ref<Camera> camera;             // for a background; the scene's main camera when empty
    int DefaultScreenWidth = 1280;  // the design resolution, pixels
    int DefaultScreenHeight = 720;
    bool isBackground = false;      // fit this object's picture to the camera's view instead

    void start() override;

private:
    void fit_background();
};
