/*
 * Runs what happens to a floor tile after the piece leaves it and to a rock once it is pushed. A
 * tile retires in OnContactEnd; a rock goes from MoveRock through a delay to Push, then a slide,
 * then Fall. _pushed and _destroyed keep either course from starting twice. Both ways a push can
 * end, Fall and ReleaseStuckPush, call ResetMovingRock on the controller, which is what lets the
 * piece go.
 */
#include "puzzle/Tile.h"

#include "core/Random.h"
#include "platform/log/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Contact.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"
#include "platform/runtime/Engine.h"
#include "puzzle/Constants.h"
#include "puzzle/GameController.h"
#include "puzzle/Rules.h"
#include "puzzle/Tags.h"

#include <glm/geometric.hpp>

namespace quorvale {

namespace {
float TileCastLength() {
    const GameController* game = GameController::Instance();
    return game ? game->CastLength() : static_cast<float>(Rules::CAST_LENGTH);
}
}  // namespace

void Tile::OnEnable() {
    _transform = &GetTransform();
    _platform = _transform->GetChild(0);
    _collider = Object().GetComponent<BoxCollider>();
}

void Tile::OnContactEnd(const Contact& contact) {
    if (!_visited || contact.otherTag != Tags::Player || _destroyed) return;
    // Set before anything else, so a further contact end cannot add a second wall or drop the
    // block again.
    _destroyed = true;
    if (_collider) _collider->SetEnabled(false);
    const glm::vec3 cell = _transform->LocalPosition();
    if (GameController* game = GameController::Instance()) game->AddWall(cell.x, cell.z);
    // A portal tile retires and gets its wall like the others, but its block stays in place.
    if (!_platform || Type == BlockType::Tile_Portal) return;
    Tumble(_platform->Object());
}

void Tile::Tumble(SceneObject& block) {
    auto& body = block.AddComponent<RigidBody>();
    body.AddTorque(glm::vec3(static_cast<float>(Random::Range(-20, 20)), static_cast<float>(Random::Range(-20, 20)),
                             static_cast<float>(Random::Range(-20, 20))));
    block.AddComponent<BoxCollider>();
}

void Tile::MoveRock(int direction, float delay) {
    if (_pushed) {
        Log::Error("Rock at ({}, {}) is already on its way; a second push is refused", _transform->LocalPosition().x,
                   _transform->LocalPosition().z);
        return;
    }
    // Set when the push is asked for, not when the slide begins, so a second call during the delay
    // is refused too.
    _pushed = true;
    Sequence push;
    push.AppendInterval(delay).AppendCallback([this, direction] { Push(direction); });
    Engine::Current()->Tweens().StartSequence(std::move(push), this);
}

void Tile::Push(int direction) {
    if (!_platform) {
        ReleaseStuckPush("it has no block to push");
        return;
    }
    const glm::vec3 from = _transform->Position();
    glm::vec3 axis;
    switch (direction) {
        case 0: axis = -_transform->Right(); break;
        case 1: axis = _transform->Right(); break;
        case 2: axis = _transform->Forward(); break;
        default: axis = -_transform->Forward(); break;
    }
    if (!Physics::LineCast(from, from + axis * TileCastLength(), _hit, Mask)) {
        ReleaseStuckPush("nothing stops it on its line");
        return;
    }
    // The rock's target is the local position of the object it met, used as the rock's own, so
    // both must share one parent space.
    const glm::vec3 end = _hit.object->GetTransform().LocalPosition();
    // Time grows with distance: a slide of 3 units takes three times BOX_SLIDE_DURATION.
    const float duration = Constants::BOX_SLIDE_DURATION * glm::distance(_transform->LocalPosition(), end);
    Transform* root = _transform;
    Engine::Current()
        ->Tweens()
        .TweenVec3(
            root, [root] { return root->LocalPosition(); }, [root](const glm::vec3& p) { root->SetLocalPosition(p); }, end,
            duration)
        .SetEase(Constants::BOX_SLIDE_ANIMATION)
        .OnComplete([this] { Fall(); });
}

void Tile::Fall() {
    // Push has already checked _platform, and Fall is reached only through its slide. The block
    // gets its own collider and body while the root's collider is switched off, so the fallen rock
    // no longer blocks its cell. _pushed stays true.
    SceneObject& block = _platform->Object();
    block.AddComponent<BoxCollider>();
    auto& body = block.AddComponent<RigidBody>();
    body.velocity = glm::vec3(0.0f, -Rules::ROCK_DROP_SPEED, 0.0f);
    body.AddTorque(glm::vec3(static_cast<float>(Random::Range(-20, 20)), static_cast<float>(Random::Range(-20, 20)),
                             static_cast<float>(Random::Range(-20, 20))));
    if (_collider) _collider->SetEnabled(false);
    if (GameController* game = GameController::Instance()) game->ResetMovingRock(*this);
}

void Tile::ReleaseStuckPush(const char* why) {
    // The rock stays where it is, an obstacle like before.
    _pushed = false;
    const glm::vec3 cell = _transform->LocalPosition();
    Log::Error("Rock at ({}, {}) cannot be pushed: {}; the piece is released", cell.x, cell.z, why);
    if (GameController* game = GameController::Instance()) game->ResetMovingRock(*this);
}

}  // namespace quorvale
