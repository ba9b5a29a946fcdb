/*
 * Turns a car into a count, a kill confirmation, an explosion and a burst of loose wreck pieces.
 * Contacts and DamageManager both end in destroycar, and the contact path alone checks the tag.
 * The wreck's hierarchy is first written to a flat list; then each piece is detached, given a body
 * if it has none, pushed at random and scheduled for removal.
 */
#include "combat/RocketColisionChecker.h"

#include <vector>

#include "combat/HitFeedback.h"
#include "platform/core/random.h"
#include "player/RoboTransformControler.h"
#include "platform/scene/facades.h"
#include "state/Tags.h"
#include "state/RunState.h"

void RocketColisionChecker::on_collision_enter(const Collision& collision) {
    if (!collision.game_object->compare_tag(Tags::TrafficCar)) return;
    destroycar(collision.game_object);
}

void RocketColisionChecker::show_damgaecar(GameObject* colinfo) {
    if (colinfo) destroycar(colinfo);
}

namespace {

size_t subtree_size(const GameObject* root) {
    // Counts root itself, so the result is at least 1 and equals the number of entries
    // list_subtree writes.
    size_t n = 1;
    for (const GameObject* child : root->children()) n += subtree_size(child);
    return n;
}

// root, then each child's subtree in child order.
void list_subtree(GameObject* root, GameObject** out, size_t& listed) {
    // out must have room for subtree_size(root) entries; listed is the next free slot and ends as
    // the count.
    out[listed++] = root;
    for (GameObject* child : root->children()) list_subtree(child, out, listed);
}

}  // namespace

void RocketColisionChecker::destroycar(GameObject* car) {
    RunState::of(engine()).player.carshitcount += 1;
    car->set_active(false);
    const Vector3 position = car->transform()->position();
    const Quaternion rotation = car->transform()->rotation();
    if (HitFeedback* feedback = HitFeedback::of_level()) feedback->confirm_kill(position + Vector3(0.0f, 0.7f, 0.0f));
    if (bulletCarExplosion) instantiate(*bulletCarExplosion, position, math::identity());
    if (!dummyCar) return;
    GameObject* wreck = instantiate(*dummyCar, position, rotation);
    if (!wreck) return;

    // The copy first, then its descendants in hierarchy order; listed before anything is
    // detached, since detaching changes the hierarchy being walked. A wreck has a handful of
    // pieces: the list lives on the stack unless there are many.
    constexpr size_t kOnStack = 32;
    GameObject* on_stack[kOnStack];
    std::vector<GameObject*> on_heap;
    const size_t count = subtree_size(wreck);
    if (count > kOnStack) on_heap.resize(count);
    // 32 objects still fit the array, 33 go to the vector. pieces points into on_heap, so the
    // vector must not be resized from here on.
    GameObject** pieces = count > kOnStack ? on_heap.data() : on_stack;
    size_t listed = 0;
    list_subtree(wreck, pieces, listed);
    for (size_t i = 0; i < listed; ++i) {
        GameObject* piece = pieces[i];
        piece->transform()->detach();
        Rigidbody* body = piece->get_component<Rigidbody>();
        if (!body) body = piece->add_component<Rigidbody>();
        const float x = Random::range(-kImpulseSide, kImpulseSide);
        const float y = Random::range(0.0f, kImpulseUp);
        const float z = Random::range(-kImpulseSide, kImpulseSide);
        body->add_force(Vector3(x, y, z), ForceMode::Impulse);
        // Each piece needs its own timed removal, because once detached it no longer goes with the
        // wreck's root.
        destroy(piece, kPieceLifetime);
    }
}
