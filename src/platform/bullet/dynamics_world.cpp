#include "platform/bullet/dynamics_world.h"

namespace bullet_parts {

void DynamicsWorld::createPredictiveContacts(btScalar dt) {
    for (int i = 0; i < m_predictiveManifolds.size(); ++i) m_dispatcher1->releaseManifold(m_predictiveManifolds[i]);
    m_predictiveManifolds.resize(0);
    // Bullet's pass predicts the motion of every body to find the fast ones; for the rest
    // it only resets the hit fraction. Only the bodies that may sweep go through it. The
    // prediction pass just before did both, body by body (see predictUnconstraintMotion).
    if (!swept_for_step_ || swept_dt_ != dt) {
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) m_nonStaticRigidBodies[i]->setHitFraction(1.0f);
        find_sweeps(dt);
    }
    swept_for_step_ = false;
    // One body at a time (Bullet's pass takes each in turn anyway), so that the broadphase
    // knows whose sweep it walks for.
    for (int i = 0; i < sweeping_.size(); ++i) {
        tree_->set_sweeper(sweeping_[i]);
        createPredictiveContactsInternal(&sweeping_[i], 1, dt);
    }
    tree_->set_sweeper(nullptr);
}

void DynamicsWorld::integrateTransforms(btScalar dt) {
    if (getApplySpeculativeContactRestitution()) {  // never on here: Bullet's own way
        btDiscreteDynamicsWorld::integrateTransforms(dt);
        return;
    }
    // As Bullet's: each body in turn (a sweep sees the bodies before it moved) goes to the
    // pose predicted for the step, or as far as its sweep lets it. Only the bodies whose
    // sweep may meet something go through Bullet's pass; the others get the pose predicted
    // from their motion, which is the one worked out at the start of the step when neither
    // their pose nor their velocities have changed since.
    find_sweeps(dt);
    int next_sweeping = 0;
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (next_sweeping < sweeping_.size() && sweeping_[next_sweeping] == body) {
            tree_->set_sweeper(body);
            integrateTransformsInternal(&body, 1, dt);
            tree_->set_sweeper(nullptr);
            ++next_sweeping;
            continue;
        }
        body->setHitFraction(1.0f);
        if (!body->isActive() || body->isStaticOrKinematicObject()) continue;
        if (i < predicted_from_.size() && predicted_from_[i].matches(*body)) {
            body->proceedToTransform(btTransform(body->getInterpolationWorldTransform()));
        } else {
            btTransform predicted;
            body->predictIntegratedTransform(dt, predicted);
            body->proceedToTransform(predicted);
        }
    }
}

void DynamicsWorld::predictUnconstraintMotion(btScalar dt) {
    // As Bullet's, except that damping that would change nothing is not worked out: a
    // velocity is multiplied by (1 - damping)^dt, which leaves it as it is when the
    // damping is 0 or the velocity is. (The bridge never turns on Bullet's additional
    // damping.) What each prediction was made from is kept.
    //
    // The pass that comes next in Bullet's step (createPredictiveContacts) resets each body's
    // hit fraction and finds the bodies that may sweep; both are done here, body by body,
    // while the body is at hand: one walk through the bodies instead of two, which with
    // many of them is a walk's worth of bodies read from memory again. Neither reads the
    // predictions, and a body's sweep test reads only its own pose and velocity (damped, as
    // there) and the broadphase, which the prediction leaves as it is.
    predicted_from_.resize(m_nonStaticRigidBodies.size());
    sweeping_.resize(0);
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        predicted_from_[i].body = nullptr;
        if (!body->isStaticOrKinematicObject()) {
            const btVector3 still(0.0f, 0.0f, 0.0f);
            if ((body->getLinearDamping() != 0 && !(body->getLinearVelocity() == still)) ||
                (body->getAngularDamping() != 0 && !(body->getAngularVelocity() == still)))
                body->applyDamping(dt);
            if (body->getAngularVelocity() == still) {
                // Not turning (a rocket): the step only moves it; its turn is kept as it is
                // rather than taken through a quaternion and back.
                btTransform& predicted = body->getInterpolationWorldTransform();
                predicted.setBasis(body->getWorldTransform().getBasis());
                predicted.setOrigin(body->getWorldTransform().getOrigin() + body->getLinearVelocity() * dt);
            } else {
                body->predictIntegratedTransform(dt, body->getInterpolationWorldTransform());
            }
            predicted_from_[i].keep(*body);
        }
        body->setHitFraction(1.0f);
        if (may_sweep(body, dt)) sweeping_.push_back(body);
    }
    swept_for_step_ = true;
    swept_dt_ = dt;
}

void DynamicsWorld::updateAabbs() {
    // As Bullet's, except that objects without a group are passed by: they pair with
    // nothing, no query takes them, and they get their box again as they get a group.
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
        btCollisionObject* object = m_collisionObjects[i];
        if (!m_forceUpdateAllAabbs && !object->isActive()) continue;
        const btBroadphaseProxy* proxy = object->getBroadphaseHandle();
        if (proxy && proxy->m_collisionFilterGroup == 0) continue;
        updateSingleAabb(object);
    }
}

void DynamicsWorld::solveConstraints(btContactSolverInfo& info) {
    const btVector3 zero(0.0f, 0.0f, 0.0f);
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        const btVector3& inertia = body->getInvInertiaDiagLocal();
        const bool round = inertia.x() == inertia.y() && inertia.y() == inertia.z();
        if ((body->getFlags() & BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY) && body->isActive() &&
            (round || body->getAngularVelocity() == zero)) {
            body->setFlags(body->getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
            still_.push_back(body);
        }
    }
    btDiscreteDynamicsWorld::solveConstraints(info);
    for (int i = 0; i < still_.size(); ++i)
        still_[i]->setFlags(still_[i]->getFlags() | BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
    still_.resize(0);
}

void DynamicsWorld::saveKinematicState(btScalar dt) {
    // As Bullet's, passing by parked objects (their velocities are nothing while parked).
    if (dt == 0) return;
    const btVector3 zero(0.0f, 0.0f, 0.0f);
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
        btRigidBody* body = btRigidBody::upcast(m_collisionObjects[i]);
        if (!body || body->getActivationState() == ISLAND_SLEEPING || !body->isKinematicObject()) continue;
        const btBroadphaseProxy* proxy = body->getBroadphaseHandle();
        if (proxy && proxy->m_collisionFilterGroup == 0) continue;
        const btTransform& was = body->getInterpolationWorldTransform();
        const btTransform& now = body->getWorldTransform();
        const btMatrix3x3& a = was.getBasis();
        const btMatrix3x3& b = now.getBasis();
        if (body->getMotionState() || !same_bits(a[0], b[0]) || !same_bits(a[1], b[1]) || !same_bits(a[2], b[2])) {
            body->saveKinematicState(dt);
            continue;
        }
        const btVector3 linear = (now.getOrigin() - was.getOrigin()) / dt;
        body->setLinearVelocity(linear);
        body->setAngularVelocity(zero);
        body->setInterpolationLinearVelocity(linear);
        body->setInterpolationAngularVelocity(zero);
        body->setInterpolationWorldTransform(now);
    }
}

void DynamicsWorld::find_sweeps(btScalar dt) {
    sweeping_.resize(0);
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
        if (may_sweep(m_nonStaticRigidBodies[i], dt)) sweeping_.push_back(m_nonStaticRigidBodies[i]);
}

bool DynamicsWorld::may_sweep(btRigidBody* body, btScalar dt) {
    const btScalar threshold = body->getCcdSquareMotionThreshold();
    if (threshold == 0 || !body->isActive() || body->isStaticOrKinematicObject()) return false;
    // The motion Bullet sweeps: from the pose now to the one predicted for the step, whose
    // origin moves by the linear velocity alone; the sphere it sweeps around it.
    const btVector3& from = body->getWorldTransform().getOrigin();
    const btVector3 to = from + body->getLinearVelocity() * dt;
    if ((to - from).length2() < threshold * 0.999f) return false;
    if (!body->getBroadphaseHandle()) return true;
    const btScalar reach = body->getCcdSweptSphereRadius() + kSlack;
    const btVector3 grow(reach, reach, reach);
    btVector3 low = from, high = from;
    low.setMin(to);
    high.setMax(to);
    const btDbvtVolume sweep = btDbvtVolume::FromMM(low - grow, high + grow);
    const btVector3 far = from + body->getLinearVelocity() * (dt * kStepsAhead);
    low.setMin(far);
    high.setMax(far);
    return !tree_->sweep_is_clear(body, sweep, btDbvtVolume::FromMM(low - grow, high + grow));
}

}  // namespace bullet_parts
