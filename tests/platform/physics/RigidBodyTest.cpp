/*
 * Steps rigid bodies through the engine's frames and compares their motion with figures worked out
 * by hand. The tests cover gravity, drift, force and torque, kinematic and inactive bodies, and
 * last a spinning block that falls through a tiled board to a trigger. Forces and torques are
 * queued on a body before a step and spent by that step, so the order of adding, stepping and
 * checking matters in each test.
 */
#include "PhysicsBoard.h"

#include <gmock/gmock.h>

#include <cmath>

namespace quorvale::physics_test {
namespace {

using ::testing::ElementsAre;

using RigidBodyTest = PhysicsBoard;

// Has no collider, so several blocks can share one spot without touching, and a test that needs a
// shape adds it itself.
SceneObject& Block(Engine& engine, const std::string& name, const glm::vec3& position) {
    SceneObject& block = engine.CreateObject(name);
    block.layer = kDebris;
    block.GetTransform().SetLocalPosition(position);
    return block;
}

// The kinematic body gets both a velocity and a force, and neither may move it.
TEST_F(RigidBodyTest, DynamicBodiesMoveAndKinematicOnesStay) {
    SceneObject& falling = Block(engine, "falling", {0, 0, 0});
    auto& fallingBody = falling.AddComponent<RigidBody>();
    SceneObject& drifting = Block(engine, "drifting", {0, 0, 0});
    auto& driftingBody = drifting.AddComponent<RigidBody>();
    driftingBody.useGravity = false;
    driftingBody.velocity = {1, 0, -2};
    SceneObject& kinematic = Block(engine, "kinematic", {0, 0, 0});
    auto& kinematicBody = kinematic.AddComponent<RigidBody>();
    kinematicBody.isKinematic = true;
    kinematicBody.velocity = {5, 5, 5};
    kinematicBody.AddForce({0, 100, 0});

    // Velocity is updated before position, so the fall is 9.81 * 0.02 * 0.02 * (1 + 2 + ... + 50)
    // = 9.81 * 0.0004 * 1275, about 5.0031.
    Steps(50);  // one second
    EXPECT_NEAR(fallingBody.velocity.y, -9.81f, 1e-4f);
    // Semi-implicit steps land a little below the exact 4.905.
    EXPECT_NEAR(falling.GetTransform().Position().y, -5.0031f, 1e-3f);
    EXPECT_NEAR(drifting.GetTransform().Position().x, 1.0f, 1e-4f);
    EXPECT_NEAR(drifting.GetTransform().Position().z, -2.0f, 1e-4f);
    EXPECT_EQ(kinematic.GetTransform().Position(), glm::vec3(0.0f));
}

TEST_F(RigidBodyTest, ForceActsOverOneStep) {
    SceneObject& block = Block(engine, "block", {0, 0, 0});
    auto& body = block.AddComponent<RigidBody>();
    body.useGravity = false;
    body.mass = 2;
    body.AddForce({10, 0, 0});
    // The first step adds 10 / 2 * 0.02 = 0.1 to the velocity. The other four would raise it
    // further if the force were not cleared.
    Steps(5);
    EXPECT_NEAR(body.velocity.x, 10.0f / 2.0f * Engine::kFixedDeltaTime, 1e-6f);
}

struct SpinCase {
    const char* name;
    bool hasCollider;
    // Read only when hasCollider is true.
    glm::vec3 size;
    // Angular speed about y after a torque of 10 about y for one 0.02 s step.
    float spin;
};

void PrintTo(const SpinCase& c, std::ostream* out) { *out << c.name; }

class TorqueSpin : public PhysicsBoard, public ::testing::WithParamInterface<SpinCase> {};

TEST_P(TorqueSpin, TorqueIsSpentInOneStepAndTheBlockKeepsTurning) {
    const SpinCase& c = GetParam();
    SceneObject& block = Block(engine, "block", {0, 0, 0});
    if (c.hasCollider) block.AddComponent<BoxCollider>().size = c.size;
    auto& body = block.AddComponent<RigidBody>();
    body.useGravity = false;
    body.AddTorque({0, 10, 0});

    Steps(1);
    EXPECT_NEAR(body.angularVelocity.y, c.spin, 1e-4f);
    Steps(9);
    EXPECT_NEAR(body.angularVelocity.y, c.spin, 1e-4f) << "the torque acted once";
    EXPECT_NEAR(body.angularVelocity.x, 0.0f, 1e-6f);
    const glm::vec3 forward = block.GetTransform().Forward();
    // Forward starts along +z, so a turn by an angle a about y makes it (sin a, 0, cos a), and
    // atan2 of x and z gives a back.
    EXPECT_NEAR(std::atan2(forward.x, forward.z), c.spin * 10 * Engine::kFixedDeltaTime, 1e-4f);
}

// A solid box of mass 1 has the moment (b² + c²) / 12 about each axis.
const SpinCase kSpinCases[] = {
    {"UnitCube", true, {1, 1, 1}, 10.0f / (2.0f / 12.0f) * 0.02f},
    {"FlatWideBlock", true, {2, 0.5f, 2}, 10.0f / (8.0f / 12.0f) * 0.02f},
    {"NoColliderCountsAsUnitCube", false, {1, 1, 1}, 10.0f / (2.0f / 12.0f) * 0.02f},
};

INSTANTIATE_TEST_SUITE_P(Cases, TorqueSpin, ::testing::ValuesIn(kSpinCases),
                         [](const ::testing::TestParamInfo<SpinCase>& param) { return std::string(param.param.name); });

// The step taken while kinematic has to discard the torque. If it were kept, the block would start
// spinning once it turned dynamic.
TEST_F(RigidBodyTest, TorqueOnAKinematicBodyIsDropped) {
    SceneObject& block = Block(engine, "block", {0, 0, 0});
    auto& body = block.AddComponent<RigidBody>();
    body.isKinematic = true;
    body.useGravity = false;
    body.AddTorque({0, 10, 0});
    Steps(1);
    body.isKinematic = false;
    Steps(1);
    EXPECT_EQ(body.angularVelocity, glm::vec3(0.0f));
}

TEST_F(RigidBodyTest, InactiveBodyDoesNotMove) {
    SceneObject& block = Block(engine, "block", {0, 0, 0});
    block.AddComponent<RigidBody>();
    block.SetActive(false);
    Steps(10);
    EXPECT_EQ(block.GetTransform().Position(), glm::vec3(0.0f));
}

// Hides its object when it reaches the destroy trigger, as the game's falling blocks do.
class HideAtTrigger : public ContactLog {
public:
    // Stays negative if the trigger is never met, which then fails the lower bound in the test.
    float reachedAt = -1.0f;
    // The base call comes first so that the event is in the journal before the block is hidden.
    void OnContactBegin(const Contact& contact) override {
        ContactLog::OnContactBegin(contact);
        if (contact.otherTag != "DestroyTrigger") return;
        reachedAt = Time::time();
        Object().SetActive(false);
    }
};

TEST_F(RigidBodyTest, FallingBlockReachesTheDestroyTriggerThroughTheBoard) {
    // The debris layer touches only the trigger.
    for (int layer = 0; layer < LayerMask::kLayerCount; ++layer)
        world.SetLayerCollision(kDebris, layer, layer == kTrigger);
    // The block starts inside the middle tile, so any contact with the tiles would show in the
    // journal from the start.
    for (int x = -1; x <= 1; ++x)
        for (int z = -1; z <= 1; ++z) Tile("tile", static_cast<float>(x), static_cast<float>(z));
    Box("trigger", "DestroyTrigger", kTrigger, {0, -10, 0}, {100, 1, 100});

    SceneObject& block = Box("block", "Untagged", kDebris, {0, 0, 0});
    auto& body = block.AddComponent<RigidBody>();
    body.velocity = {0, -2.5f, 0};
    body.AddTorque({-20, 19, 7});
    auto& watcher = block.AddComponent<HideAtTrigger>();
    watcher.journal = &journal;
    watcher.label = "block";

    // Two seconds in all, well past the expected 1.124. Frames of 1/60 s are shorter than the 0.02
    // s step, so some frames run no step.
    for (int frame = 0; frame < 120; ++frame) engine.Frame(1.0f / 60.0f);

    // The single entry also shows that hiding the block inside its own callback writes no End
    // event.
    EXPECT_THAT(journal, ElementsAre("block.Begin:trigger")) << "it fell through the tiles untouched";
    // Its bottom, 0.5 below its centre, meets the trigger's top at -9.5: 9 units of fall, which
    // takes 1.124 s from 2.5 units per second under gravity. It spun on the way, so its corners reach
    // a little lower than a face would.
    EXPECT_GT(watcher.reachedAt, 1.0f);
    // A corner lies at most 0.866 from the centre, so contact cannot come before about 1.096 s.
    // The upper bound leaves a 0.02 s step of slack after 1.124.
    EXPECT_LT(watcher.reachedAt, 1.15f);
    EXPECT_FALSE(block.ActiveSelf());
    EXPECT_GT(glm::length(body.angularVelocity), 1.0f);
}

}  // namespace
}  // namespace quorvale::physics_test
