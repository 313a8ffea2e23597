#include "puzzle/GameController.h"

#include "audio/SoundController.h"
#include "core/Random.h"
#include "platform/log/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/native/NativeServices.h"
#include "progress/UserData.h"
#include "puzzle/Constants.h"
#include "puzzle/Player.h"
#include "puzzle/Portal.h"
#include "puzzle/Tile.h"
#include "screens/TutorialController.h"
#include "screens/UiController.h"
#include "services/AdsController.h"

#include <algorithm>
#include <string>

namespace quorvale {

namespace {
constexpr float kRiseDepth = 2.0f;
constexpr float kRiseDuration = 1.0f;
constexpr float kRiseMaxDelay = 0.5f;
constexpr float kPlayOpensAfter = 0.75f;
}  // namespace

// ---- board building ----

void GameController::Start() {
    Engine* engine = Engine::Current();
    engine->SetTargetFrameRate(60);
    _isGameClear = false;
    _transform = &GetTransform();
    CurrentStage = UserData::GetCurrentStage();
    _data = StageDataObject::Load(StagePath(CurrentStage));
    if (!_data) return;
    _targetCoin = static_cast<int>(_data->Coin.size());

    _tempObj = &engine->Instantiate(PlayerPrefab, _data->StartPoint, glm::quat(1, 0, 0, 0), _transform);
    _player = _tempObj->GetComponent<Player>();
    for (const Position& wall : _data->Wall)
        _tempObj = &engine->Instantiate(WallPrefab, wall, glm::quat(1, 0, 0, 0), _transform);
    for (const Position& coin : _data->Coin) _tempObj = &Place(CoinPrefab, coin);
    for (const Position& rock : _data->Rock)
        _tempObj = &Place(RockPrefab[static_cast<std::size_t>(Random::Range(0, static_cast<int>(RockPrefab.size())))],
                          rock);
    _portalId = &_data->PortalId;
    _portalLinkId = &_data->PortalLinkId;
    for (const Position& cell : _data->Path) {
        if (!IsBuiltAtStart(cell)) continue;
        _tempObj = &Place(FloorPrefab[static_cast<std::size_t>(Random::Range(0, static_cast<int>(FloorPrefab.size())))],
                          cell);
        _tiles.push_back(_tempObj->GetComponent<Tile>());
    }
}

bool GameController::IsBuiltAtStart(const Position& cell) const {
    return SameCell(cell, _data->StartPoint) || CheckContainRock(cell) || CheckContainCoin(cell);
}

SceneObject& GameController::Place(const Template& recipe, const Position& boardPosition) {
    SceneObject& made = Engine::Current()->Instantiate(recipe, _transform);
    made.GetTransform().localPosition = boardPosition;
    return made;
}

void GameController::RiseIn(SceneObject& object, float restingHeight) {
    Transform* transform = &object.GetTransform();
    // A floor tile's collider keeps its top where it will rest while the block rises, so that a
    // piece crossing the cell early still touches it and leaves a wall behind.
    BoxCollider* floor = object.tag == "TileFloor" ? object.GetComponent<BoxCollider>() : nullptr;
    const glm::vec3 restingSize = floor ? floor->size : glm::vec3(0.0f);
    auto place = [transform, floor, restingSize, restingHeight](float y) {
        transform->localPosition.y = y;
        if (!floor) return;
        const float below = std::max(restingHeight - y, 0.0f);
        floor->size.y = restingSize.y + below;
        floor->center.y = below * 0.5f;
    };
    place(transform->localPosition.y);
    Engine::Current()
        ->Tweens()
        .TweenFloat(
            transform, [transform] { return transform->localPosition.y; }, place, restingHeight, kRiseDuration)
        .SetDelay(Random::Range(0.0f, kRiseMaxDelay));
}

void GameController::StartGame() {
    // Once per scene: a second call would raise a second set of portals and floor.
    if (_started) return;
    _started = true;
    if (UiController* ui = UiController::Instance()) ui->ShowGameUI();
    if (!_data) return;

    for (std::size_t i = 0; i < _data->PortalPosition.size(); ++i) {
        const Position& entry = _data->PortalPosition[i];
        _tempObj = &Place(PortalPrefab, entry - Position(0, kRiseDepth, 0));
        RiseIn(*_tempObj, entry.y);
        auto* portal = _tempObj->GetComponent<Portal>();
        _portal.emplace_back(entry, portal);
        portal->SetId((*_portalId)[i]);
        portal->SetTargetId((*_portalLinkId)[i]);
    }
    for (const Position& cell : _data->Path) {
        if (IsBuiltAtStart(cell)) continue;
        _tempObj = &Place(FloorPrefab[static_cast<std::size_t>(Random::Range(0, static_cast<int>(FloorPrefab.size())))],
                          cell - Position(0, kRiseDepth, 0));
        RiseIn(*_tempObj, cell.y);
        _tiles.push_back(_tempObj->GetComponent<Tile>());
    }

    After(kPlayOpensAfter, [this] {
        if (CurrentStage == 1)
            if (UiController* ui = UiController::Instance()) ui->ShowTutorial();
        _isPlaying = true;
    });
}

bool GameController::CheckContainRock(const Position& pos) const {
    return std::any_of(_data->Rock.begin(), _data->Rock.end(), [&](const Position& r) { return SameCell(r, pos); });
}

bool GameController::CheckContainCoin(const Position& pos) const {
    return std::any_of(_data->Coin.begin(), _data->Coin.end(), [&](const Position& c) { return SameCell(c, pos); });
}

void GameController::AddWall(float x, float z) {
    _wallsAdded.emplace_back(x, z);
    _tempObj = &Engine::Current()->Instantiate(WallPrefab, Position(x, 1.0f, z), glm::quat(1, 0, 0, 0), _transform);
}

void GameController::ResetMovingRock() {
    if (_player) _player->ResetMovingRock();
}

// ---- portals ----

bool GameController::ContactPortal(const Position& pos) const {
    return std::any_of(_portal.begin(), _portal.end(), [&](const auto& entry) { return entry.first == pos; });
}

Portal* GameController::GetPortalByPosition(const Position& pos) const {
    for (const auto& [key, portal] : _portal)
        if (key == pos) return portal;
    return nullptr;
}

Position GameController::GetPortalPosition(const Position& pos) const {
    const Portal* entry = GetPortalByPosition(pos);
    if (entry) {
        for (const auto& [key, portal] : _portal) {
            if (portal->Id() != entry->TargetId()) continue;
            const Position exit = portal->GetTransform().localPosition;
            return {exit.x, 1.0f, exit.z};
        }
    }
    // A link that names no portal keeps the piece on its entry cell, at its resting height.
    return {pos.x, 1.0f, pos.z};
}

// ---- outcome ----

void GameController::Update() {
    if (_isPlaying) _timer += Time::deltaTime();
}

int GameController::RatingFor(int stage, float seconds) {
    const float extra = stage > 50 ? 5.0f : 0.0f;
    if (seconds <= static_cast<float>(Constants::STAR_3_THRESHOLD) + extra) return 3;
    if (seconds <= static_cast<float>(Constants::STAR_2_THRESHOLD) + extra) return 2;
    return 1;
}

void GameController::UpdateCoinLeft() {
    ++_currentCoin;
    if (_currentCoin != _targetCoin) return;
    if (CurrentStage == 1)
        if (TutorialController* tutorial = TutorialController::Instance()) tutorial->Hide();
    _isGameClear = true;
    // The progress of one clear is saved as one unit: a crash never leaves it half written.
    auto progress = std::make_unique<PreferenceBatch>(UserData::Store());
    UserData::SetStageIsClear(CurrentStage);
    UserData::PlayTime = _timer;
    UserData::Rating = RatingFor(CurrentStage, _timer);
    UserData::SetStageRate(CurrentStage, UserData::Rating);
    if (AdsController* ads = AdsController::Instance()) ads->LogEvent("CLEAR_STAGE_" + std::to_string(CurrentStage));
    if (CurrentStage % 10 == 0 && !UserData::WontShowRateDialog()) {
        Native::Services().ShowAlert("Quorvale",
                                     "If you enjoy playing Quorvale, please take a moment to rate it. Thanks for "
                                     "your support !",
                                     "Rate", "No Thanks !", "Later", [](int w) { ShowAlertAction(w); });
    }
    CurrentStage = std::min(CurrentStage + 1, Constants::MAX_STAGE);
    UserData::SetCurrentStage(CurrentStage);
    UserData::SetStageStatus(CurrentStage, 2);
    progress.reset();
    if (_player) _player->Win();
    _isPlaying = false;
    Vibrate(200);
    if (SoundController* sound = SoundController::Instance()) sound->PlayClear();

    After(1.5f, [] {
        if (AdsController* ads = AdsController::Instance()) ads->ShowInterstitial();
    });
    After(1.0f, [] {
        if (UiController* ui = UiController::Instance()) ui->ShowClearUI();
    });
}

void GameController::GameOver() {
    if (!_isPlaying) return;
    _isPlaying = false;
    _isGameClear = true;
    UserData::PlayTime = _timer;
    if (_player) _player->Fail();
    Vibrate(200);
    if (SoundController* sound = SoundController::Instance()) sound->PlayLose();

    After(1.0f, [] {
        if (UiController* ui = UiController::Instance()) ui->ShowGameOverUI();
    });
    After(1.5f, [] {
        if (AdsController* ads = AdsController::Instance()) ads->ShowInterstitial();
    });
}

void GameController::After(float seconds, std::function<void()> callback) {
    Sequence sequence;
    sequence.AppendInterval(seconds).AppendCallback(std::move(callback));
    Engine::Current()->Tweens().StartSequence(std::move(sequence), this);
}

void GameController::ShowAlertAction(int w) {
    switch (w) {
        case static_cast<int>(AlertButton::Positive):
            Native::Services().OpenStorePage(Native::Services().AppPackageId());
            break;
        case static_cast<int>(AlertButton::Negative):
            UserData::SetWontShowRateDialog(true);
            break;
        default:
            break;
    }
}

}  // namespace quorvale
