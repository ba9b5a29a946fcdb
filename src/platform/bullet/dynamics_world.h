#pragma once
// The dynamics world: Bullet's btDiscreteDynamicsWorld with its integrate, predict, box and
// solve passes overridden.
//
// Relies on Bullet 3.24's btDiscreteDynamicsWorld: the order of the passes in
// internalSingleStepSimulation (predictUnconstraintMotion, createPredictiveContacts, the
// collision pass, solveConstraints, integrateTransforms), its members m_nonStaticRigidBodies,
// m_predictiveManifolds, m_dispatcher1 and m_forceUpdateAllAabbs, and its passes
// createPredictiveContactsInternal and integrateTransformsInternal, which take a list of
// bodies; on a body's motion threshold for a sweep (getCcdSquareMotionThreshold against the
// linear motion of the step) and its BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY flag.

#include "platform/bullet/broadphase.h"

namespace bullet_parts {

// Bullet's dynamics world, with savings that leave every result as it was (or within rounding
// of it, where said):
// - The list of the last step's predictive contacts (fast bodies about to touch something)
//   keeps its memory from step to step: Bullet's own empties it by freeing it, so that every
//   step with such a contact allocated.
// - Fast bodies sweep their motion through the world twice a step (for predictive contacts,
//   then to clamp their motion). Bullet's sweep follows a ray through the trees and tests the
//   shapes it passes; a sweep whose box overlaps no tree box of anything it could stop at, or
//   only boxes whose shapes stay clear of it, would find no hit, and is left out. Most steps of
//   a rocket in flight are such steps.
// - A body whose pose and velocities the step left as they were moves to the pose predicted
//   for it at the start of the step: the same prediction again would give the same pose.
// - Damping that would change nothing (none, or nothing to slow down) is not worked out.
// - A kinematic body that did not turn since the last step has no angular velocity: Bullet
//   works out a zero (within rounding) through an inverse and an arc cosine of its turn.
// - Parked bodies (no group; see BulletPhysics::park) leave the list of moving bodies that
//   every pass of a step walks, and come back to it when they take part again.
// - A body that does not turn, or turns as easily about every axis (a ball, a body without a
//   shape), feels no gyroscopic torque: Bullet's implicit step works out a zero for it (to
//   the last bit, or within rounding of it), at some cost, so such bodies go without it.
// Bullet's solver, whose working lists can be given their room before play: they keep it
// from step to step, but grow by doubling the first time a step needs more.
class ConstraintSolver : public btSequentialImpulseConstraintSolver {
public:
    void reserve(int bodies, int contacts) {
        m_tmpSolverBodyPool.reserve(bodies + 1);  // and the fixed body
        m_tmpSolverContactConstraintPool.reserve(contacts);
        m_tmpSolverContactFrictionConstraintPool.reserve(2 * contacts);
        m_tmpSolverContactRollingFrictionConstraintPool.reserve(contacts);
        m_orderTmpConstraintPool.reserve(contacts);
        m_orderFrictionConstraintPool.reserve(2 * contacts);
    }
};

class DynamicsWorld : public btDiscreteDynamicsWorld {
public:
    DynamicsWorld(btDispatcher* dispatcher, TreeBroadphase* broadphase, btConstraintSolver* solver,
                  btCollisionConfiguration* configuration)
        : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, configuration), tree_(broadphase) {
        sweeping_.reserve(64);
        m_predictiveManifolds.reserve(64);  // Bullet's grows on the first fast body near something
        predicted_from_.reserve(256);
        still_.reserve(64);
    }

    void createPredictiveContacts(btScalar dt) override;

    void integrateTransforms(btScalar dt) override;

    void predictUnconstraintMotion(btScalar dt) override;

    void updateAabbs() override;

    void solveConstraints(btContactSolverInfo& info) override;

    void saveKinematicState(btScalar dt) override;

    // A parked body out of the moving bodies' list, and back into it. The list keeps its
    // room, so coming back never allocates.
    void rest(btRigidBody* body) { m_nonStaticRigidBodies.remove(body); }
    void wake(btRigidBody* body) {
        if (m_nonStaticRigidBodies.findLinearSearch(body) == m_nonStaticRigidBodies.size())
            m_nonStaticRigidBodies.push_back(body);
    }

private:
    // Room for rounding between the box tests here and the sweep's own.
    static constexpr btScalar kSlack = 0.05f;
    // How many steps of its motion a fast body's clear box reaches ahead.
    static constexpr btScalar kStepsAhead = 8.0f;

    // Finds the bodies that may sweep this step and whose sweep could meet something
    // (sweeping_). Bullet sweeps a body when the square of its motion in the step is over its
    // threshold; what is not plainly under it is left to Bullet's own test.
    void find_sweeps(btScalar dt);
    // Whether this body may sweep this step and its sweep could meet something.
    bool may_sweep(btRigidBody* body, btScalar dt);
    // The prediction pass found the step's sweeping bodies (for this dt) and reset every
    // hit fraction: the predictive contacts' pass that follows it need not again.
    bool swept_for_step_ = false;
    btScalar swept_dt_ = 0;

    // The pose and velocities a body's prediction for the step was made from, to the bit.
    struct PredictedFrom {
        const btRigidBody* body = nullptr;
        btTransform pose = btTransform::getIdentity();
        btVector3 linear{0.0f, 0.0f, 0.0f}, angular{0.0f, 0.0f, 0.0f};
        void keep(const btRigidBody& b) {
            body = &b;
            pose = b.getWorldTransform();
            linear = b.getLinearVelocity();
            angular = b.getAngularVelocity();
        }
        bool matches(const btRigidBody& b) const {
            const btTransform& now = b.getWorldTransform();
            return body == &b && same_bits(pose.getOrigin(), now.getOrigin()) &&
                   same_bits(pose.getBasis()[0], now.getBasis()[0]) && same_bits(pose.getBasis()[1], now.getBasis()[1]) &&
                   same_bits(pose.getBasis()[2], now.getBasis()[2]) && same_bits(linear, b.getLinearVelocity()) &&
                   same_bits(angular, b.getAngularVelocity());
        }
    };
    btAlignedObjectArray<PredictedFrom> predicted_from_;
    TreeBroadphase* tree_;
    btAlignedObjectArray<btRigidBody*> sweeping_;  // bodies whose sweep may meet something
    btAlignedObjectArray<btRigidBody*> still_;     // bodies let off the gyroscopic term
};

}  // namespace bullet_parts
