#pragma once
// The playing piece: reads swipes (and arrow keys), slides to the first obstacle, marks the floor
// it crosses, pushes rocks, takes portals and tests for a dead end after every move.
#include "core/Direction.h"
#include "platform/input/Input.h"
#include "platform/physics/RaycastHit.h"
#include "platform/runtime/Behaviour.h"
#include "platform/timing/Easing.h"
#include "puzzle/Layers.h"
#include "puzzle/Rules.h"

#include <glm/vec3.hpp>

#include <functional>

namespace quorvale {

class Animator;
class Tile;

class Player : public Behaviour {
public:
    int Mask = Layers::PlayerMask;
    float Speed = Rules::SLIDE_SECONDS_PER_UNIT;
    Ease MoveType = Ease::Linear;
    glm::vec3 touchStart{0.0f};
    glm::vec3 touchEnd{0.0f};

    // Called once for every swipe or key move the piece handled or refused.
    std::function<void(Direction, MoveResult)> OnMoveHandled;

    void OnEnable() override;
    void FixedUpdate() override;
    void Update() override;

    // The move a swipe makes, from its angles to the four reference directions: the smallest
    // wins, and ties go left over right, sideways over up and down, up over down.
    static Direction ChooseMove(float aR, float aL, float aU, float aD);

    // Whether a move in `direction` would be taken now rather than dropped: the piece is free, the
    // stage is in play, and the move's line does not first meet a rock that is still being pushed.
    bool TakesMove(Direction direction) const;
    // Makes one move, through the same guard as a swipe or a key.
    void MakeMove(Direction direction);

    // A rock the piece pushed has finished; a move that waits for that rock ends here.
    void ResetMovingRock(const Tile& rock);
    void CheckGameOver();
    void Win();
    void Fail();

    bool IsMoving() const { return _isMoving; }
    // True while a rock the piece pushed is still on its way (the piece may move meanwhile after
    // pushing an adjacent rock).
    bool IsMovingRock() const { return _rocksMoving > 0; }
    // True while the move under way slid up to a rock and waits for it to fall.
    bool WaitsForRock() const { return _rockOfMove != nullptr; }
    const glm::vec3& TargetPosition() const { return _targetPosition; }

private:
    void DoInput();
    // The guard every swipe and key move passes: a move while sliding or outside play is dropped.
    bool AcceptsInput() const;
    MoveResult Move(Direction direction);
    // The first collider on the move's line from the piece; false when the line meets nothing.
    bool CastAlong(Direction direction, RaycastHit& hit) const;
    static bool IsRockUnderPush(const RaycastHit& hit);
    void OnSlideComplete();
    void CheckPortalCollision();
    void EndMove();
    void Finish(bool won);
    void SetModelYaw(float yaw);
    void TurnModel(float yaw, float duration);
    void SetTrigger(const char* trigger);

    Transform* _transform = nullptr;
    RaycastHit _hit;
    glm::vec3 _targetPosition{0.0f};
    bool _isMoving = false;
    // Pushes under way, and the rock the move under way waits for (it slid up to that rock).
    int _rocksMoving = 0;
    const Tile* _rockOfMove = nullptr;
    // The last dead-end test met a pushed rock on its way; it runs again when a rock falls.
    bool _recheckAfterRock = false;
    Tile* _tile = nullptr;
    Animator* _animator = nullptr;
    SceneObject* _player = nullptr;
};

}  // namespace quorvale
