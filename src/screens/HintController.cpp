#include "screens/HintController.h"

#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/render/MeshRenderer.h"
#include "platform/runtime/Engine.h"
#include "progress/StageRecords.h"
#include "puzzle/BoardState.h"
#include "puzzle/GameController.h"
#include "puzzle/Player.h"

#include <glm/gtc/quaternion.hpp>

#include <chrono>
#include <cmath>
#include <string>

namespace quorvale {

namespace {

constexpr float kArrowHeight = 1.65f;
// From the piece's centre to the arrow's centre, along the move.
constexpr float kArrowReach = 1.0f;
const glm::vec4 kArrowColour{1.0f, 0.78f, 0.1f, 1.0f};

bool Ready(const std::future<stages::Hint>& pending) {
    return pending.valid() && pending.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

glm::vec3 StepOf(Direction direction) { return {StepX(direction), 0, StepZ(direction)}; }

void AddPart(SceneObject& arrow, const std::string& name, glm::vec3 offset, glm::vec3 size, float yaw) {
    SceneObject& part = Engine::Current()->CreateObject(name, &arrow.GetTransform());
    auto& mesh = part.AddComponent<MeshRenderer>();
    mesh.mesh = MeshKind::RoundedBox;
    mesh.offset = offset;
    mesh.size = size;
    mesh.bevel = 0.05f;
    mesh.rotation = glm::angleAxis(yaw, glm::vec3(0, 1, 0));
    mesh.material.color = kArrowColour;
    mesh.material.emission = glm::vec3(0.45f, 0.3f, 0.0f);
}

}  // namespace

void HintController::RequestHint() {
    _wantHint = true;
    _hintUsed = true;
}

void HintController::Update() {
    GameController* game = GameController::Instance();
    if (!game || !game->Data()) return;
    if (game->State() == GameController::StageState::Playing) _stage = game->CurrentStage;
    // A guest stage's clear marks no shipped stage.
    if (game->State() == GameController::StageState::Cleared && _hintUsed && !_marked && _stage > 0 &&
        !GameController::PlaysGuestStage()) {
        _marked = true;
        StageRecords::SetHinted(_stage);
    }
    if (Input::TakeKeyDown(KeyCode::H)) RequestHint();

    if (!_modelTried) {
        _modelTried = true;
        std::string error;
        if (auto model = stages::StageModel::Build(*game->Data(), error)) {
            _model = std::make_shared<const stages::StageModel>(std::move(*model));
        } else {
            Log::Info("No hints for this stage: {}", error);
        }
    }
    if (Ready(_pending)) _answer = _pending.get();

    const auto board = _model ? ReadLiveBoard(*game) : std::nullopt;
    const auto state = board ? _model->StateOf(*board) : std::nullopt;
    if (!state) {
        // Moving, decided, or a board the model cannot hold: nothing to say about it. A move
        // ends the hint asked for the board it leaves; one asked meanwhile waits for the next.
        if (_asked) _wantHint = false;
        if (_asked && _pending.valid() && _cancel) _cancel->store(true);
        _asked.reset();
        _answer.reset();
        Show(false, std::nullopt);
        return;
    }
    if (!_asked || *_asked != *state) {
        // A new board: the last answer no longer holds. One search runs at a time; a new one
        // starts once the old one is in.
        _answer.reset();
        Show(false, std::nullopt);
        if (_pending.valid()) {
            // The search under way is for a board that has gone: it is stopped, and the next one
            // starts once it has let go, a frame or two later.
            if (_cancel) _cancel->store(true);
            return;
        }
        _asked = state;
        // Most boards are settled within a millisecond on the frame; a larger search goes to a
        // thread of its own and the answer comes a few frames later.
        const stages::Hint quick = stages::NextMove(*_model, *state, FrameStates);
        if (quick.verdict != stages::Verdict::Unknown) {
            _answer = quick;
        } else {
            _cancel = std::make_shared<std::atomic<bool>>(false);
            _pending = std::async(std::launch::async, [model = _model, s = *state, cancel = _cancel] {
                return stages::NextMove(*model, s, 2'000'000, cancel.get());
            });
            return;
        }
    }
    if (!_answer) return;
    const bool dead = _answer->verdict == stages::Verdict::DeadEnd;
    std::optional<Direction> arrow;
    if (_wantHint && _answer->verdict == stages::Verdict::Clearable) arrow = _answer->next;
    Show(dead, arrow);
}

void HintController::Show(bool warning, std::optional<Direction> arrow) {
    if (warning != _warning && Warning) Warning->SetActive(warning);
    _warning = warning;
    if (arrow == _arrowShown) return;
    _arrowShown = arrow;
    if (arrow) {
        PlaceArrow(*arrow);
    } else if (_arrow) {
        _arrow->SetActive(false);
    }
}

void HintController::PlaceArrow(Direction direction) {
    GameController* game = GameController::Instance();
    if (!game || !game->GetPlayer()) return;
    if (!_arrow) {
        _arrow = &Engine::Current()->CreateObject("HintArrow", &game->GetTransform());
        // Pointing along +x: a shaft and a head of two slanted bars.
        AddPart(*_arrow, "Shaft", {-0.08f, 0, 0}, {0.62f, 0.12f, 0.16f}, 0.0f);
        AddPart(*_arrow, "HeadLeft", {0.17f, 0, 0.12f}, {0.36f, 0.12f, 0.15f}, glm::radians(40.0f));
        AddPart(*_arrow, "HeadRight", {0.17f, 0, -0.12f}, {0.36f, 0.12f, 0.15f}, glm::radians(-40.0f));
    }
    const glm::vec3 piece = game->GetPlayer()->GetTransform().LocalPosition();
    const glm::vec3 step = StepOf(direction);
    Transform& t = _arrow->GetTransform();
    t.SetLocalPosition({std::round(piece.x) + step.x * kArrowReach, kArrowHeight, std::round(piece.z) + step.z * kArrowReach});
    // Turning about y by a takes +x to (cos a, 0, -sin a).
    t.SetLocalRotation(glm::angleAxis(std::atan2(-step.z, step.x), glm::vec3(0, 1, 0)));
    _arrow->SetActive(true);
}

void HintController::OnDestroy() {
    // A reset, retry or the way home never waits for a search: it is told to stop, and stops
    // within a few hundred positions; no thread outlives the scene.
    if (_cancel) _cancel->store(true);
    if (_pending.valid()) _pending.wait();
}

void HintButton::OnClickButton() {
    if (Hints) Hints->RequestHint();
}

}  // namespace quorvale
