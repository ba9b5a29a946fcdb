#pragma once
// One flight controller per form, on the form's object. While its class's forward flag is
// set the form moves along its own Z by a fixed step every frame; while the climb flag is
// set it rises along its own Y. The steps are per frame, not per second, so flight speed
// follows the frame rate. The flags are class-wide: RoboTransformControler sets both at
// take-off, clears the climb flag at the climb end and clears both on landing.

#include "platform/scene/behaviour.h"

// The bike: 0.7 forward, 0.3 up per frame.
class BikeflyContrloler : public Behaviour {
public:
    static inline bool bike_trans_check = false;     // forward
    static inline bool bike_trans_up_check = false;  // climb

    void start() override;
    void update() override;
};

// The car, truck and leopard: 0.8 forward, 0.2 up per frame.
class Carflycontroler : public Behaviour {
public:
    static inline bool car_trans_check = false;
    static inline bool car_trans_up_check = false;

    void start() override;
    void update() override;
};

// The plane: 1.0 forward, 0.2 up per frame.
class PlaneControler : public Behaviour {
public:
    static inline bool plane_trans_check = false;
    static inline bool plane_trans_up_check = false;

    void start() override;
    void update() override;
};

// The robot: 0.001 forward, 0.2 up per frame. Its flags share the car's names, not the
// car's values.
class Roboflycontroler : public Behaviour {
public:
    static inline bool car_trans_check = false;
    static inline bool car_trans_up_check = false;

    void start() override;
    void update() override;
};

// The helicopter: 0.7 forward, 0.2 up per frame.
class Helicoptercontroler : public Behaviour {
public:
    static inline bool heli_trans_check = false;
    static inline bool heli_trans_up_check = false;

    void start() override;
    void update() override;
};
