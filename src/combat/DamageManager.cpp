/*
 * Takes hit points off a target until none are left, then passes it once to the destruction
 * routine and hides it. A hit the target survives is confirmed here, while the last one is
 * confirmed in RocketColisionChecker::destroycar. checkonetime lets Dead run once per life, and
 * on_enable opens the next life by restoring it together with HP.
 */
#include "combat/DamageManager.h"

#include "combat/HitFeedback.h"
#include "combat/RocketColisionChecker.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/scene/facades.h"
#include "state/Tags.h"

void DamageManager::on_enable() {
    checkonetime = true;
    HP = 100;
}

void DamageManager::start() { checkonetime = true; }

void DamageManager::ApplyDamage(int damage) {
    if (HP < 0) return;
    if (!HitSound.empty())
        AudioSource::play_clip_at_point(HitSound[static_cast<size_t>(Random::range(0, static_cast<int>(HitSound.size())))],
                                        transform()->position());
    HP -= damage;
    if (HP <= 0 && checkonetime) {
        Dead();  // the destruction confirms the hit
        return;
    }
    if (HitFeedback* feedback = HitFeedback::of_level()) feedback->confirm_hit(transform()->position() + Vector3(0.0f, 0.7f, 0.0f));
}

void DamageManager::Dead() {
    checkonetime = false;
    GameObject* controls = GameObject::find_with_tag(Tags::controls);
    RocketColisionChecker* checker = controls ? controls->get_component<RocketColisionChecker>() : nullptr;
    if (checker)
        checker->show_damgaecar(game_object());
    else
        Debug::log_error("DamageManager: no RocketColisionChecker on the object tagged \"controls\"");
    // Hides the target even when no checker was found; otherwise destroycar has already done so.
    game_object()->set_active(false);
}
