#pragma once
// One flight controller per form, on the form's object. While its class's forward flag is
// set the form moves along its own Z by a fixed step every frame; while the climb flag is
// set it rises along its own Y. The steps are per frame, not per second, so flight speed
// follows the frame rate. The flags are one pair per class, kept in the run's state
// (RunState::bikefly, carfly, planefly, robofly, helifly): RoboTransformControler sets both
// at take-off, clears the climb flag at the climb end and clears both on landing.

#include "platform/scene/behaviour.h"

// The bike: 0.7 forward, 0.3 up per frame.
class BikeflyContrloler : public Behaviour {
public:
    void start() override;
    void update() override;
};

// The car, truck and leopard: 0.8 forward, 0.2 up per frame.
class Carflycontroler : public Behaviour {
public:
    void start() override;
    void update() override;
};

// The plane: 1.0 forward, 0.2 up per frame.
class PlaneControler : public Behaviour {
public:
    void start() override;
    void update() override;
};

// The robot: 0.001 forward, 0.2 up per frame. Its flags share the car's names, not the
// car's values (RunState::robofly).
class Roboflycontroler : public Behaviour {
public:
    void start() override;
    void update() override;
};

// The helicopter: 0.7 forward, 0.2 up per frame.
class Helicoptercontroler : public Behaviour {
public:
    void start() override;
    void update() override;
};
