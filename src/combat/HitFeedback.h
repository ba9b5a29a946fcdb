#pragma once
// What tells the player a shot landed, on the object tagged "controls": a mark where the hit
// is seen on the screen, with a bright tick, for a moment; and a notice "Car destroyed" when
// a car goes. Both show in the frame of the hit, whatever the hit counter's own refresh
// waits for. Nothing here changes what is counted.

#include <string>

#include "platform/scene/behaviour.h"
#include "platform/systems/audio.h"

class HitFeedback : public Behaviour {
public:
    Ref<GameObject> hitMark;          // a root UI element, moved to the hit
    Ref<GameObject> killNotice;       // shows kKillNotice
    Ref<AudioSource> audio;           // plays the tick, not placed in the world
    const AudioClip* hitSound = nullptr;
    float markSeconds = 0.35f;        // scaled seconds the mark stays
    float noticeSeconds = 2.0f;       // and the notice

    static constexpr const char* kKillNotice = "Car destroyed";

    // A shot hit a target at a world point.
    void confirm_hit(const Vector3& where);
    // A car was destroyed at a world point (also a hit).
    void confirm_kill(const Vector3& where);
    // The level's, on the object tagged "controls"; nullptr outside a level.
    static HitFeedback* of_level();

    void start() override;
    void update() override;  // the mark and the notice go when their time is up

    int hits() const { return hits_; }
    int kills() const { return kills_; }

private:
    float mark_left_ = 0.0f;
    float notice_left_ = 0.0f;
    int hits_ = 0, kills_ = 0;
};
