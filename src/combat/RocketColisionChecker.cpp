#include "combat/RocketColisionChecker.h"

#include <vector>

#include "platform/core/random.h"
#include "player/RoboTransformControler.h"
#include "platform/scene/facades.h"
#include "state/Tags.h"

void RocketColisionChecker::on_collision_enter(const Collision& collision) {
    if (!collision.game_object->compare_tag(Tags::TrafficCar)) return;
    destroycar(collision.game_object);
}

void RocketColisionChecker::show_damgaecar(GameObject* colinfo) {
    if (colinfo) destroycar(colinfo);
}

void RocketColisionChecker::destroycar(GameObject* car) {
    RoboTransformControler::carshitcount += 1;
    car->set_active(false);
    const Vector3 position = car->transform()->position();
    const Quaternion rotation = car->transform()->rotation();
    if (bulletCarExplosion) instantiate(*bulletCarExplosion, position, math::identity());
    if (!dummyCar) return;
    GameObject* wreck = instantiate(*dummyCar, position, rotation);
    if (!wreck) return;

    // The copy first, then its descendants in hierarchy order; listed before anything is
    // detached, since detaching changes the hierarchy being walked.
    std::vector<GameObject*> pieces{wreck};
    for (size_t i = 0; i < pieces.size(); ++i) {
        const std::vector<GameObject*>& children = pieces[i]->children();
        pieces.insert(pieces.begin() + static_cast<std::ptrdiff_t>(i) + 1, children.begin(), children.end());
    }
    for (GameObject* piece : pieces) {
        piece->transform()->detach();
        Rigidbody* body = piece->get_component<Rigidbody>();
        if (!body) body = piece->add_component<Rigidbody>();
        const float x = Random::range(-kImpulseSide, kImpulseSide);
        const float y = Random::range(0.0f, kImpulseUp);
        const float z = Random::range(-kImpulseSide, kImpulseSide);
        body->add_force(Vector3(x, y, z), ForceMode::Impulse);
        destroy(piece, kPieceLifetime);
    }
}
