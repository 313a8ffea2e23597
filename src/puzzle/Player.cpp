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
#include "screens/TutorialController.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace quorvale {

namespace {

constexpr float kCastLength = 100.0f;
constexpr float kReferenceLength = 1000.0f;
constexpr float kTurnDuration = 0.25f;
constexpr float kSettleDelay = 0.2f;
constexpr float kMoveEndDelay = 0.1f;
constexpr float kShrinkTime = 0.1f;
constexpr float kGrowTime = 0.25f;
constexpr float kFinishDelay = 0.075f;
constexpr float kFinishYaw = -135.0f;

// Unsigned angle in degrees between two vectors; 0 when either has no length.
float Angle(const glm::vec3& a, const glm::vec3& b) {
    const float lengths = glm::length(a) * glm::length(b);
    if (lengths == 0.0f) return 0.0f;
    return glm::degrees(std::acos(std::clamp(glm::dot(a, b) / lengths, -1.0f, 1.0f)));
}

}  // namespace

// One of the four moves: its axis in the piece's frame, the model's yaw and the rock push code.
struct Player::Heading {
    float rightSign;
    float forwardSign;
    float yaw;
    int direction;
    glm::vec3 Axis(const Transform& t) const { return t.Right() * rightSign + t.Forward() * forwardSign; }
};

const Player::Heading Player::kRight{1, 0, 90, 1};
const Player::Heading Player::kLeft{-1, 0, -90, 0};
const Player::Heading Player::kUp{0, 1, 0, 2};
const Player::Heading Player::kDown{0, -1, 180, 3};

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
        void (Player::*move)();
    } keys[] = {{KeyCode::Right, KeyCode::D, &Player::MoveRight},
                {KeyCode::Left, KeyCode::A, &Player::MoveLeft},
                {KeyCode::Up, KeyCode::W, &Player::MoveUp},
                {KeyCode::Down, KeyCode::S, &Player::MoveDown}};
    for (const auto& key : keys) {
        if (!Input::GetKeyDown(key.a) && !Input::GetKeyDown(key.b)) continue;
        if (AcceptsInput())
            (this->*key.move)();
        else
            Report(MoveResult::Ignored);
    }
}

bool Player::AcceptsInput() const {
    const GameController* game = GameController::Instance();
    return !_isMoving && game && !game->IsGameClear() && game->IsPlaying();
}

void Player::DoInput() {
    if (!AcceptsInput()) {
        Report(MoveResult::Ignored);
        return;
    }
    const Camera* camera = Camera::main();
    if (!camera) return;
    const glm::vec3 swipe =
        kReferenceLength * (camera->ScreenToWorldPoint(touchEnd) - camera->ScreenToWorldPoint(touchStart));
    const glm::vec3 p = _transform->Position();
    const float aR = Angle(swipe, p + kReferenceLength * _transform->Right());
    const float aL = Angle(swipe, p - kReferenceLength * _transform->Right());
    const float aU = Angle(swipe, p + kReferenceLength * _transform->Forward());
    const float aD = Angle(swipe, p - kReferenceLength * _transform->Forward());

    switch (ChooseMove(aR, aL, aU, aD)) {
        case SwipeMove::Right: MoveRight(); break;
        case SwipeMove::Left: MoveLeft(); break;
        case SwipeMove::Up: MoveUp(); break;
        case SwipeMove::Down: MoveDown(); break;
    }
}

SwipeMove Player::ChooseMove(float aR, float aL, float aU, float aD) {
    SwipeMove move = SwipeMove::Left;
    float best = aL;
    if (aR < aL) {
        move = SwipeMove::Right;
        best = aR;
    }
    if (aU < best) {
        move = SwipeMove::Up;
        best = aU;
    }
    if (aD < best) move = SwipeMove::Down;
    return move;
}

// ---- slides ----

void Player::MoveRight() { Report(Move(kRight)); }
void Player::MoveLeft() { Report(Move(kLeft)); }
void Player::MoveUp() { Report(Move(kUp)); }
void Player::MoveDown() { Report(Move(kDown)); }

void Player::Report(MoveResult result) {
    if (OnMoveHandled) OnMoveHandled(result);
}

MoveResult Player::Move(const Heading& heading) {
    const glm::vec3 axis = heading.Axis(*_transform);
    const glm::vec3 p = _transform->Position();
    if (!Physics::LineCast(p, p + axis * kCastLength, _hit, Mask)) return MoveResult::None;

    const glm::vec3 obstacle = _hit.object->GetTransform().localPosition;
    glm::vec3 target = _hit.tag == "Portal" ? obstacle : obstacle - axis;
    target.y = _transform->localPosition.y;
    _targetPosition = target;

    bool pushed = false;
    if (_hit.tag == "Rock") {
        const float delay = Speed * glm::distance(_transform->localPosition, _targetPosition);
        _isMovingRock = true;
        pushed = true;
        const float yaw = heading.yaw;
        Sequence contact;
        contact.AppendInterval(delay)
            .AppendCallback([this, yaw] {
                if (SoundController* sound = SoundController::Instance()) sound->PlayHit();
                Vibrate(50);
                SetModelYaw(yaw);
                SetTrigger("Hit");
            })
            .AppendInterval(kSettleDelay)
            .AppendCallback([this] {
                const GameController* game = GameController::Instance();
                if (game && game->IsPlaying()) SetTrigger("Idle");
            });
        Engine::Current()->Tweens().StartSequence(std::move(contact), this);
        if (Tile* rock = _hit.GetComponent<Tile>()) rock->MoveRock(heading.direction, delay);
    }

    const float distance = glm::distance(_transform->localPosition, _targetPosition);
    if (distance >= 1.0f) {
        _isMoving = true;
        SetTrigger("Run");
        SetModelYaw(heading.yaw);
        Transform* root = _transform;
        Engine::Current()
            ->Tweens()
            .TweenVec3(
                root, [root] { return root->localPosition; },
                [root](const glm::vec3& at) { root->localPosition = at; }, _targetPosition, Speed * distance)
            .SetEase(MoveType)
            .OnComplete([this] { OnSlideComplete(); });
        return MoveResult::Slide;
    }
    TurnModel(heading.yaw, kTurnDuration);
    Vibrate(50);
    return pushed ? MoveResult::Push : MoveResult::Blocked;
}

void Player::OnSlideComplete() {
    if (UserData::GetCurrentStage() == 1)
        if (TutorialController* tutorial = TutorialController::Instance()) tutorial->Next();
    const GameController* game = GameController::Instance();
    if (game && game->IsPlaying()) SetTrigger("Idle");
    CheckPortalCollision();
}

void Player::ResetMovingRock() {
    _isMoving = false;
    _isMovingRock = false;
}

// Marks the floor under the piece as visited, once per physics step while it slides.
void Player::FixedUpdate() {
    if (!_isMoving) return;
    const glm::vec3 p = _transform->Position();
    RaycastHit below;
    if (!Physics::LineCast(p, p - _transform->Up(), below)) return;
    _hit = below;
    if (below.tag != "TileFloor") return;
    if (Tile* tile = below.GetComponent<Tile>()) {
        _tile = tile;
        tile->SetVisited(true);
    }
}

// ---- portals and the end of a move ----

void Player::CheckPortalCollision() {
    if (_isMovingRock) return;
    GameController* game = GameController::Instance();
    const glm::vec3 key(_targetPosition.x, 0.0f, _targetPosition.z);
    auto& tweens = Engine::Current()->Tweens();
    if (!game || !game->ContactPortal(key)) {
        Sequence end;
        end.AppendInterval(kMoveEndDelay).AppendCallback([this] { EndMove(); });
        tweens.StartSequence(std::move(end), this);
        return;
    }
    if (SoundController* sound = SoundController::Instance()) sound->PlayPortal();
    if (Portal* entry = game->GetPortalByPosition(key)) entry->ShowFx();
    const glm::vec3 exit = game->GetPortalPosition(key);

    Transform* root = _transform;
    auto scaleTo = [root](float to, float duration) {
        Engine::Current()
            ->Tweens()
            .TweenFloat(
                root, [root] { return root->localScale.x; }, [root](float s) { root->localScale = glm::vec3(s); }, to,
                duration)
            .SetEase(Ease::OutBounce);
    };
    Sequence transfer;
    transfer.AppendCallback([scaleTo] { scaleTo(0.0f, kShrinkTime); })
        .AppendInterval(kShrinkTime)
        .AppendCallback([root, exit, scaleTo] {
            root->localPosition = exit;
            scaleTo(1.0f, kGrowTime);
        })
        .AppendInterval(kGrowTime)
        .AppendCallback([this] { EndMove(); });
    tweens.StartSequence(std::move(transfer), this);
}

void Player::EndMove() {
    _isMoving = false;
    CheckGameOver();
}

// ---- outcome ----

void Player::CheckGameOver() {
    const glm::vec3 p = _transform->Position();
    const glm::vec3 sides[] = {_transform->Forward(), _transform->Right(), -_transform->Right(),
                               -_transform->Forward()};
    for (const glm::vec3& side : sides) {
        RaycastHit hit;
        if (!Physics::LineCast(p, p + side, hit, Mask)) return;
        if (hit.tag != "Wall") return;
    }
    Sequence lose;
    lose.AppendInterval(0.5f).AppendCallback([] {
        if (GameController* game = GameController::Instance()) game->GameOver();
    });
    Engine::Current()->Tweens().StartSequence(std::move(lose), this);
}

void Player::Win() { Finish(true); }
void Player::Fail() { Finish(false); }

void Player::Finish(bool won) {
    Sequence finish;
    finish.AppendInterval(kFinishDelay).AppendCallback([this, won] {
        Engine::Current()->Tweens().Kill(_transform);
        if (won) SetTrigger("Win");
        TurnModel(kFinishYaw, kTurnDuration);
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
