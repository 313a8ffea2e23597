/*
 * Turns swipes, pointer drags and keys into requests to MakeMove, which drops them while a move is
 * under way or the stage is out of play. An accepted move casts a line to the first obstacle,
 * works out the stopping place and hands the motion to the tweens, so the rest runs in callbacks:
 * slide end, portal check, end of move, dead-end test. _isMoving is the lock over that chain;
 * EndMove opens it or, after a slide up to a rock, ResetMovingRock. OnEnable must run first,
 * because it sets the transform that moves and casts dereference.
 */
#include "puzzle/Player.h"

#include "audio/SoundController.h"
#include "platform/input/Camera.h"
#include "platform/physics/Physics.h"
#include "platform/render/Animator.h"
#include "platform/runtime/Engine.h"
#include "progress/UserData.h"
#include "puzzle/GameController.h"
#include "puzzle/Portal.h"
#include "puzzle/Tile.h"
#include "puzzle/Tags.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace quorvale {

namespace {

// Long enough that adding the piece's position hardly bends an axis: from (3, 1, 4) the right
// reference is (1003, 1, 4), about a quarter of a degree off +x.
constexpr float kReferenceLength = 1000.0f;

// Unsigned angle in degrees between two vectors; 0 when either has no length.
float Angle(const glm::vec3& a, const glm::vec3& b) {
    const float lengths = glm::length(a) * glm::length(b);
    if (lengths == 0.0f) return 0.0f;
    // Rounding can push the cosine of parallel vectors just past 1, where acos gives NaN and each
    // comparison in ChooseMove would fail; the clamp prevents that.
    return glm::degrees(std::acos(std::clamp(glm::dot(a, b) / lengths, -1.0f, 1.0f)));
}

// The model's yaw for each move.
float YawOf(Direction d) {
    switch (d) {
        case Direction::Right: return 90.0f;
        case Direction::Left: return -90.0f;
        case Direction::Up: return 0.0f;
        case Direction::Down: return 180.0f;
    }
    return 0.0f;
}

// The move's axis in world space: the piece root is never rotated, so right and forward are +x, +z.
glm::vec3 AxisOf(Direction d, const Transform& t) {
    return t.Right() * static_cast<float>(StepX(d)) + t.Forward() * static_cast<float>(StepZ(d));
}

// Asked anew for each cast, as the reach can differ between boards; with no controller the table's
// least reach, 100 units, applies.
float CastLength() {
    const GameController* game = GameController::Instance();
    return game ? game->CastLength() : static_cast<float>(Rules::CAST_LENGTH);
}

}  // namespace

// The model is the object that carries the Animator, so yaw turns it and not the root, whose axes
// define the moves. Without an Animator both pointers are null and the model helpers do nothing.
void Player::OnEnable() {
    _animator = Object().GetComponentInChildren<Animator>();
    _player = _animator ? &_animator->Object() : nullptr;
    _transform = &GetTransform();
}

// ---- swipes ----

void Player::Update() {
    if (Input::touchCount() > 0) {
        const Touch touch = Input::GetTouch(0);
        if (touch.phase == TouchPhase::Began) touchStart = {touch.position.x, touch.position.y, 0.0f};
        if (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled) {
            touchEnd = {touch.position.x, touch.position.y, 0.0f};
            // Travel of less than one screen unit counts as a tap and makes no move.
            if (glm::distance(touchStart, touchEnd) >= 1.0f) DoInput();
        }
    }
    if (Input::GetButtonDown("Fire1")) {
        const glm::vec2 at = Input::pointerPosition();
        touchStart = {at.x, at.y, 0.0f};
    }
    if (Input::GetButtonUp("Fire1")) {
        const glm::vec2 at = Input::pointerPosition();
        touchEnd = {at.x, at.y, 0.0f};
        if (glm::distance(touchStart, touchEnd) >= 1.0f) DoInput();
    }

    // Keys make the same four moves through the same guard.
    const struct {
        KeyCode a, b;
        Direction move;
    } keys[] = {{KeyCode::Right, KeyCode::D, Direction::Right},
                {KeyCode::Left, KeyCode::A, Direction::Left},
                {KeyCode::Up, KeyCode::W, Direction::Up},
                {KeyCode::Down, KeyCode::S, Direction::Down}};
    // Two keys pressed in one frame are both handed on, in table order; if the first starts a
    // slide, the second comes back as Ignored.
    for (const auto& key : keys)
        if (Input::GetKeyDown(key.a) || Input::GetKeyDown(key.b)) MakeMove(key.move);
}

// No controller counts as out of play. Pushing an adjacent rock leaves _isMoving false, so input
// stays open while that rock is on its way.
bool Player::AcceptsInput() const {
    const GameController* game = GameController::Instance();
    return !_isMoving && game && !game->IsGameClear() && game->IsPlaying();
}

// Only the swipe's direction decides, not its length. With no main camera the swipe ends here,
// without a call to OnMoveHandled.
void Player::DoInput() {
    const Camera* camera = Camera::main();
    if (!camera) return;
    const glm::vec3 swipe =
        kReferenceLength * (camera->ScreenToWorldPoint(touchEnd) - camera->ScreenToWorldPoint(touchStart));
    const glm::vec3 p = _transform->Position();
    const float aR = Angle(swipe, p + kReferenceLength * _transform->Right());
    const float aL = Angle(swipe, p - kReferenceLength * _transform->Right());
    const float aU = Angle(swipe, p + kReferenceLength * _transform->Forward());
    const float aD = Angle(swipe, p - kReferenceLength * _transform->Forward());

    MakeMove(ChooseMove(aR, aL, aU, aD));
}

// The strict comparisons make the tie rule. With 45, 135, 45 and 135 degrees for right, left, up
// and down, right leads with 45, neither up nor down beats it, and the move is Right.
Direction Player::ChooseMove(float aR, float aL, float aU, float aD) {
    Direction move = Direction::Left;
    float best = aL;
    if (aR < aL) {
        move = Direction::Right;
        best = aR;
    }
    if (aU < best) {
        move = Direction::Up;
        best = aU;
    }
    if (aD < best) move = Direction::Down;
    return move;
}

void Player::MakeMove(Direction direction) {
    const MoveResult result = AcceptsInput() ? Move(direction) : MoveResult::Ignored;
    if (OnMoveHandled) OnMoveHandled(direction, result);
}

// Uses a hit of its own, so asking leaves _hit alone. A line that meets nothing still gives true:
// Move answers it with None, not Ignored.
bool Player::TakesMove(Direction direction) const {
    if (!AcceptsInput()) return false;
    RaycastHit hit;
    return !CastAlong(direction, hit) || !IsRockUnderPush(hit);
}

bool Player::CastAlong(Direction direction, RaycastHit& hit) const {
    const glm::vec3 p = _transform->Position();
    return Physics::LineCast(p, p + AxisOf(direction, *_transform) * CastLength(), hit, Mask);
}

bool Player::IsRockUnderPush(const RaycastHit& hit) {
    if (hit.tag != Tags::Rock) return false;
    const Tile* rock = hit.GetComponent<Tile>();
    return rock && rock->IsPushed();
}

// ---- slides ----

// A rock already on its way cannot be pushed again: a move whose line meets one first is dropped,
// like a swipe during a slide, so fast play gives the boards that slow play gives.
MoveResult Player::Move(Direction direction) {
    // Both early returns come before the target, the lock and the pending recheck change, so a
    // move that ends here leaves them as they were.
    if (!CastAlong(direction, _hit)) return MoveResult::None;
    if (IsRockUnderPush(_hit)) return MoveResult::Ignored;
    _recheckAfterRock = false;

    const glm::vec3 axis = AxisOf(direction, *_transform);
    const float yaw = YawOf(direction);
    const glm::vec3 obstacle = _hit.object->GetTransform().LocalPosition();
    // A portal is entered, anything else stops the piece one cell short: moving right from x = 1,
    // a wall at x = 5 gives x = 4, while a portal there gives 5. The piece keeps its own height,
    // whatever the obstacle's.
    glm::vec3 target = _hit.tag == Tags::Portal ? obstacle : obstacle - axis;
    target.y = _transform->LocalPosition().y;
    _targetPosition = target;
    const float distance = glm::distance(_transform->LocalPosition(), _targetPosition);

    bool pushed = false;
    if (_hit.tag == Tags::Rock) {
        // The same product as the slide's duration, so the hit falls on the arrival: 3 units at
        // 0.2 s give 0.6 s, and Idle follows at 0.8 s. An adjacent rock gives 0.
        const float delay = Speed * distance;
        pushed = true;
        Sequence contact;
        contact.AppendInterval(delay)
            .AppendCallback([this, yaw] {
                if (SoundController* sound = SoundController::Instance()) sound->PlayHit();
                Vibrate(50);
                SetModelYaw(yaw);
                SetTrigger("Hit");
            })
            .AppendInterval(Rules::ROCK_SETTLE_DELAY)
            .AppendCallback([this] {
                const GameController* game = GameController::Instance();
                if (game && game->IsPlaying()) SetTrigger("Idle");
            });
        Engine::Current()->Tweens().StartSequence(std::move(contact), this);
        if (Tile* rock = _hit.GetComponent<Tile>()) {
            // Each push is tied to the move that made it: a slide up to the rock ends with the
            // rock's fall; after an adjacent push the piece is free at once.
            ++_rocksMoving;
            if (distance >= 1.0f) _rockOfMove = rock;
            rock->MoveRock(static_cast<int>(direction), delay);
        }
    }

    // An adjacent wall or rock leaves distance 0, an adjacent portal 1, since its target is the
    // pad itself; so one unit parts turning on the spot from sliding.
    if (distance >= 1.0f) {
        _isMoving = true;
        SetTrigger("Run");
        SetModelYaw(yaw);
        Transform* root = _transform;
        Engine::Current()
            ->Tweens()
            .TweenVec3(
                root, [root] { return root->LocalPosition(); },
                [root](const glm::vec3& at) { root->SetLocalPosition(at); }, _targetPosition, Speed * distance)
            .SetEase(MoveType)
            .OnComplete([this] { OnSlideComplete(); });
        return MoveResult::Slide;
    }
    TurnModel(yaw, Rules::TURN_DURATION);
    Vibrate(50);
    return pushed ? MoveResult::Push : MoveResult::Blocked;
}

// The slide is over but the move is not: _isMoving stays true until EndMove runs or the rock that
// this slide met has finished.
void Player::OnSlideComplete() {
    if (UserData::GetCurrentStage() == 1 && !GameController::PlaysGuestStage())
        if (const GameController* board = GameController::Instance(); board && board->Screens)
            board->Screens->NextTutorialStep();
    const GameController* game = GameController::Instance();
    if (game && game->IsPlaying()) SetTrigger("Idle");
    CheckPortalCollision();
}

// Only the rock that the slide met opens the lock. Push adjacent rock A, then slide up to rock B:
// the count is 2, A's end lowers it to 1 and the piece stays locked, B's end frees it.
void Player::ResetMovingRock(const Tile& rock) {
    if (_rocksMoving > 0) --_rocksMoving;
    if (&rock == _rockOfMove) {
        _rockOfMove = nullptr;
        _isMoving = false;
    }
    const GameController* game = GameController::Instance();
    // Comes after the lock is released above, because it tests only a piece at rest.
    if (_recheckAfterRock && !_isMoving && game && game->IsPlaying()) CheckGameOver();
}

// Marks the floor under the piece as visited, once per physics step while it slides.
void Player::FixedUpdate() {
    if (!_isMoving) return;
    const glm::vec3 p = _transform->Position();
    RaycastHit below;
    if (!Physics::LineCast(p, p - _transform->Up(), below)) return;
    // Overwrites the obstacle that Move stored, so the later steps of a move go by _targetPosition
    // and _rockOfMove instead.
    _hit = below;
    if (below.tag != Tags::TileFloor) return;
    if (Tile* tile = below.GetComponent<Tile>()) {
        _tile = tile;
        tile->SetVisited(true);
    }
}

// ---- portals and the end of a move ----

void Player::CheckPortalCollision() {
    // ResetMovingRock ends such a move; an EndMove scheduled here could free the piece while the
    // rock is still on its way.
    if (_rockOfMove) return;
    GameController* game = GameController::Instance();
    // Portals are looked up at height 0, so a target of (4, 1, 2) becomes (4, 0, 2).
    const glm::vec3 key(_targetPosition.x, 0.0f, _targetPosition.z);
    auto& tweens = Engine::Current()->Tweens();
    if (!game || !game->ContactPortal(key)) {
        Sequence end;
        // The lock holds through this delay, so FixedUpdate can still mark the cell where the
        // slide stopped.
        end.AppendInterval(Rules::MOVE_END_DELAY).AppendCallback([this] { EndMove(); });
        tweens.StartSequence(std::move(end), this);
        return;
    }
    if (SoundController* sound = SoundController::Instance()) sound->PlayPortal();
    if (Portal* entry = game->GetPortalByPosition(key)) entry->ShowFx();
    const glm::vec3 exit = game->GetPortalPosition(key);
    if (SameCell(exit, key)) {
        // The portal leads nowhere (its exit is walled, or is this portal): the piece stays, at
        // full size, so it keeps touching the floor under the entry and that floor stays.
        Sequence stay;
        stay.AppendInterval(Rules::PORTAL_TRANSFER_TIME).AppendCallback([this] { EndMove(); });
        tweens.StartSequence(std::move(stay), this);
        return;
    }

    Transform* root = _transform;
    auto scaleTo = [root](float to, float duration) {
        Engine::Current()
            ->Tweens()
            .TweenFloat(
                root, [root] { return root->LocalScale().x; }, [root](float s) { root->SetLocalScale(glm::vec3(s)); }, to,
                duration)
            .SetEase(Ease::OutBounce);
    };
    Sequence transfer;
    // The callbacks only start the scaling; the intervals give it time to finish. The jump comes
    // at 0.1 s, when the piece has shrunk away, and the move ends at 0.35 s.
    transfer.AppendCallback([scaleTo] { scaleTo(0.0f, Rules::PORTAL_SHRINK_TIME); })
        .AppendInterval(Rules::PORTAL_SHRINK_TIME)
        .AppendCallback([root, exit, scaleTo] {
            // Only the transform moves: _targetPosition goes on naming the entry until the next
            // move.
            root->SetLocalPosition(exit);
            scaleTo(1.0f, Rules::PORTAL_GROW_TIME);
        })
        .AppendInterval(Rules::PORTAL_GROW_TIME)
        .AppendCallback([this] { EndMove(); });
    tweens.StartSequence(std::move(transfer), this);
}

void Player::EndMove() {
    _isMoving = false;
    CheckGameOver();
}

// ---- outcome ----

void Player::CheckGameOver() {
    // A dead end needs a wall one unit away on all four sides; the first side that is open, or
    // holds anything but a wall, ends the test.
    const glm::vec3 p = _transform->Position();
    const glm::vec3 sides[] = {_transform->Forward(), _transform->Right(), -_transform->Right(),
                               -_transform->Forward()};
    _recheckAfterRock = false;
    for (const glm::vec3& side : sides) {
        RaycastHit hit;
        if (!Physics::LineCast(p, p + side, hit, Mask)) return;
        if (hit.tag == Tags::Wall) continue;
        // A pushed rock on its way may hide the wall behind it: the test runs again once it fell.
        if (IsRockUnderPush(hit)) _recheckAfterRock = true;
        return;
    }
    Sequence lose;
    lose.AppendInterval(Rules::LOSE_DELAY).AppendCallback([] {
        if (GameController* game = GameController::Instance()) game->GameOver();
    });
    Engine::Current()->Tweens().StartSequence(std::move(lose), this);
}

void Player::Win() { Finish(true); }
void Player::Fail() { Finish(false); }

void Player::Finish(bool won) {
    Sequence finish;
    finish.AppendInterval(Rules::FINISH_DELAY).AppendCallback([this, won] {
        // Stops the slide and the portal scaling, which are started under the transform. This
        // sequence is started under the piece itself, and model turns under the model's transform.
        Engine::Current()->Tweens().Kill(_transform);
        if (won) SetTrigger("Win");
        TurnModel(Rules::FINISH_YAW, Rules::TURN_DURATION);
    });
    Engine::Current()->Tweens().StartSequence(std::move(finish), this);
}

// ---- model ----

void Player::SetModelYaw(float yaw) {
    if (_player) _player->GetTransform().SetLocalEulerAngles({0.0f, yaw, 0.0f});
}

void Player::TurnModel(float yaw, float duration) {
    if (!_player) return;
    Transform* model = &_player->GetTransform();
    Engine::Current()->Tweens().TweenYaw(
        model, [model] { return model->LocalEulerAngles().y; },
        [model](float degrees) { model->SetLocalEulerAngles({0.0f, degrees, 0.0f}); }, yaw, duration);
}

void Player::SetTrigger(const char* trigger) {
    if (_animator) _animator->SetTrigger(trigger);
}

}  // namespace quorvale
