#pragma once
// The playing piece: reads swipes (and arrow keys), slides to the first obstacle, marks the floor
// it crosses, pushes rocks, takes portals and tests for a dead end after every move.
#include "platform/input/Input.h"
#include "platform/physics/RaycastHit.h"
#include "platform/runtime/Behaviour.h"
#include "platform/timing/Easing.h"
#include "puzzle/Layers.h"

#include <glm/vec3.hpp>

#include <functional>

namespace quorvale {

class Animator;
class Tile;

// What one move did, for tools and tests that watch the piece.
enum class MoveResult { Slide, Push, Blocked, None, Ignored };

enum class SwipeMove { Right, Left, Up, Down };

class Player : public Behaviour {
public:
    int Mask = Layers::PlayerMask;
    float Speed = 0.2f;
    Ease MoveType = Ease::Linear;
    glm::vec3 touchStart{0.0f};
    glm::vec3 touchEnd{0.0f};

    // Called once for every swipe or key move the piece handled or refused.
    std::function<void(MoveResult)> OnMoveHandled;

    void OnEnable() override;
    void FixedUpdate() override;
    void Update() override;

    // The move a swipe makes, from its angles to the four reference directions: the smallest
    // wins, and ties go left over right, sideways over up and down, up over down.
    static SwipeMove ChooseMove(float aR, float aL, float aU, float aD);

    void ResetMovingRock();
    void CheckGameOver();
    void Win();
    void Fail();

    bool IsMoving() const { return _isMoving; }
    bool IsMovingRock() const { return _isMovingRock; }
    const glm::vec3& TargetPosition() const { return _targetPosition; }

private:
    struct Heading;
    static const Heading kRight, kLeft, kUp, kDown;

    void DoInput();
    // The guard every swipe and key move passes: a move while sliding or outside play is dropped.
    bool AcceptsInput() const;
    void MoveRight();
    void MoveLeft();
    void MoveUp();
    void MoveDown();
    MoveResult Move(const Heading& heading);
    void Report(MoveResult result);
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
    bool _isMovingRock = false;
    Tile* _tile = nullptr;
    Animator* _animator = nullptr;
    SceneObject* _player = nullptr;
};

}  // namespace quorvale
