#include "puzzle/GameController.h"
#include "platform/i18n/Translation.h"

#include "audio/SoundController.h"
#include "core/Random.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/native/NativeServices.h"
#include "progress/StageRecords.h"
#include "progress/UserData.h"
#include "puzzle/Constants.h"
#include "puzzle/Player.h"
#include "puzzle/Portal.h"
#include "puzzle/Tile.h"
#include "puzzle/model/StageChecker.h"
#include "services/AdsController.h"
#include "services/SocialController.h"
#include "puzzle/Tags.h"

#include <algorithm>
#include <string>

namespace quorvale {

namespace {
constexpr float kRiseDepth = 2.0f;
constexpr float kRiseDuration = 1.0f;
constexpr float kRiseMaxDelay = 0.5f;
constexpr float kPlayOpensAfter = 0.75f;

std::shared_ptr<const StageDataObject>& GuestStage() {
    static std::shared_ptr<const StageDataObject> stage;
    return stage;
}

// The largest distance along x or z between any two things on the board.
float BoardSpan(const StageDataObject& data) {
    float minX = data.StartPoint.x, maxX = minX, minZ = data.StartPoint.z, maxZ = minZ;
    for (const auto* list : {&data.Path, &data.Wall, &data.Coin, &data.Rock, &data.PortalPosition})
        for (const Position& p : *list) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minZ = std::min(minZ, p.z);
            maxZ = std::max(maxZ, p.z);
        }
    return std::max(maxX - minX, maxZ - minZ);
}
}  // namespace

// ---- board building ----

void GameController::Start() {
    Engine* engine = Engine::Current();
    engine->SetTargetFrameRate(60);
    _isGameClear = false;
    _transform = &GetTransform();
    CurrentStage = UserData::GetCurrentStage();
    _data = GuestStage() ? GuestStage() : StageDataObject::Load(StagePath(CurrentStage));
    if (!_data) return;
    // A board the stage checker refuses is not played: the rules are only sound on the boards it
    // accepts (enclosed floor, portals inside the walls, cells near the origin, …).
    if (const auto faults = stages::CheckStage(*_data, StagePath(CurrentStage)); !faults.empty()) {
        constexpr std::size_t kShown = 5;
        for (std::size_t i = 0; i < faults.size() && i < kShown; ++i)
            Log::Error("Stage {} is not played: {}", CurrentStage, faults[i]);
        if (faults.size() > kShown) Log::Error("Stage {} has {} more faults", CurrentStage, faults.size() - kShown);
        _data.reset();
        return;
    }
    _targetCoin = static_cast<int>(_data->Coin.size());
    _castLength = std::max(static_cast<float>(Rules::CAST_LENGTH), 2.0f * BoardSpan(*_data) + 2.0f);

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
    made.GetTransform().SetLocalPosition(boardPosition);
    return made;
}

void GameController::RiseIn(SceneObject& object, float restingHeight) {
    Transform* transform = &object.GetTransform();
    // A floor tile's collider keeps its top where it will rest while the block rises, so that a
    // piece crossing the cell early still touches it and leaves a wall behind.
    BoxCollider* floor = object.tag == Tags::TileFloor ? object.GetComponent<BoxCollider>() : nullptr;
    const glm::vec3 restingSize = floor ? floor->size : glm::vec3(0.0f);
    auto place = [transform, floor, restingSize, restingHeight](float y) {
        transform->SetLocalPositionY(y);
        if (!floor) return;
        const float below = std::max(restingHeight - y, 0.0f);
        floor->size.y = restingSize.y + below;
        floor->center.y = below * 0.5f;
    };
    place(transform->LocalPosition().y);
    Engine::Current()
        ->Tweens()
        .TweenFloat(
            transform, [transform] { return transform->LocalPosition().y; }, place, restingHeight, kRiseDuration)
        .SetDelay(Random::Range(0.0f, kRiseMaxDelay));
}

void GameController::StartGame() {
    // Once per scene: a second call would raise a second set of portals and floor.
    if (_started) return;
    _started = true;
    // From now until the stage is decided the arrow keys are moves.
    Input::ClaimArrows(true);
    if (Screens) Screens->ShowGameUI();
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
        // A stage decided before play opens (a coin on the start cell) stays decided.
        if (_isGameClear) return;
        if (CurrentStage == 1 && !PlaysGuestStage() && Screens) Screens->ShowTutorial();
        _isPlaying = true;
        _state = StageState::Playing;
    });
}

bool GameController::CheckContainRock(const Position& pos) const {
    return std::any_of(_data->Rock.begin(), _data->Rock.end(), [&](const Position& r) { return SameCell(r, pos); });
}

bool GameController::CheckContainCoin(const Position& pos) const {
    return std::any_of(_data->Coin.begin(), _data->Coin.end(), [&](const Position& c) { return SameCell(c, pos); });
}

void GameController::SetGuestStage(std::shared_ptr<const StageDataObject> stage) { GuestStage() = std::move(stage); }

bool GameController::PlaysGuestStage() { return GuestStage() != nullptr; }

std::shared_ptr<const StageDataObject> GameController::CurrentGuestStage() { return GuestStage(); }

namespace {
std::string& GuestRecordName() {
    static std::string name;
    return name;
}
}  // namespace

void GameController::SetGuestRecord(std::string name) { GuestRecordName() = std::move(name); }

const std::string& GameController::GuestRecord() { return GuestRecordName(); }

namespace {
// The daily stage and its day. The stage is held weakly: the day belongs to that stage only, so a
// play-test in between (another guest) records nothing under it.
struct DailyGuest {
    std::weak_ptr<const StageDataObject> stage;
    std::string day;
};
DailyGuest& Daily() {
    static DailyGuest daily;
    return daily;
}
}  // namespace

void GameController::SetGuestDay(std::string day) {
    Daily() = {day.empty() ? std::weak_ptr<const StageDataObject>() : GuestStage(), std::move(day)};
}

std::string GameController::GuestDay() {
    const auto daily = Daily().stage.lock();
    return daily && daily == GuestStage() ? Daily().day : std::string();
}

void GameController::AddWall(float x, float z) {
    _wallsAdded.emplace_back(x, z);
    _tempObj = &Engine::Current()->Instantiate(WallPrefab, Position(x, 1.0f, z), glm::quat(1, 0, 0, 0), _transform);
}

bool GameController::HasWallAt(float x, float z) const {
    const Position cell(x, 0.0f, z);
    if (_data && std::any_of(_data->Wall.begin(), _data->Wall.end(), [&](const Position& w) { return SameCell(w, cell); }))
        return true;
    return std::any_of(_wallsAdded.begin(), _wallsAdded.end(),
                       [&](const auto& w) { return w.first == x && w.second == z; });
}

bool GameController::IsFloorLeft(const Position& cell) const {
    return std::any_of(_tiles.begin(), _tiles.end(), [&](const Tile* tile) {
        return tile && tile->Visited() && !tile->IsRetired() && SameCell(tile->GetTransform().LocalPosition(), cell);
    });
}

void GameController::ResetMovingRock(const Tile& rock) {
    if (_player) _player->ResetMovingRock(rock);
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
            const Position exit = portal->GetTransform().LocalPosition();
            // An exit whose cell has been walled (its floor fell) leads nowhere: the piece would
            // land inside the wall. So does one whose floor the piece has crossed and that falls
            // once the piece is clear of it, whether or not it has fallen by now: the board decides,
            // not the frame the slide ends on.
            if (HasWallAt(exit.x, exit.z) || (!SameCell(exit, pos) && IsFloorLeft(exit))) break;
            return {exit.x, 1.0f, exit.z};
        }
    }
    // A link that names no open portal keeps the piece on its entry cell, at its resting height.
    return {pos.x, 1.0f, pos.z};
}

// ---- outcome ----

bool GameController::IsClockRunning() const { return _isPlaying && Input::CanPlay(); }

void GameController::Update() {
    if (IsClockRunning()) _timer += Time::deltaTime();
}

void GameController::OnDestroy() { Input::ClaimArrows(false); }

int GameController::RatingFor(int stage, float seconds) {
    const auto extra = static_cast<float>(Rules::StarLimitExtra(stage));
    if (seconds <= static_cast<float>(Constants::STAR_3_THRESHOLD) + extra) return 3;
    if (seconds <= static_cast<float>(Constants::STAR_2_THRESHOLD) + extra) return 2;
    return 1;
}

void GameController::UpdateCoinLeft() {
    ++_currentCoin;
    if (_currentCoin != _targetCoin) return;
    if (CurrentStage == 1 && Screens) Screens->HideTutorial();
    _isGameClear = true;
    _state = StageState::Cleared;
    Input::ClaimArrows(false);
    if (PlaysGuestStage()) {
        // A guest stage's clear is shown, not kept.
        UserData::PlayTime = _timer;
        // A guest stage has no number: its stars need the base limits, the ones the editor shows.
        UserData::Rating = RatingFor(1, _timer);
        if (!GuestRecord().empty()) StageRecords::RecordCustomClearTime(GuestRecord(), _timer);
        // The daily stage's best time of the day goes to the player's own leaderboard.
        if (const std::string day = GuestDay(); !day.empty())
            if (SocialController* social = SocialController::Instance()) social->ReportDailyTime(day, _timer);
        FinishClear();
        return;
    }
    // The progress of one clear is saved as one unit: a crash never leaves it half written.
    auto progress = std::make_unique<PreferenceBatch>(UserData::Store());
    UserData::SetStageIsClear(CurrentStage);
    UserData::PlayTime = _timer;
    UserData::Rating = RatingFor(CurrentStage, _timer);
    UserData::SetStageRate(CurrentStage, UserData::Rating);
    StageRecords::RecordClearTime(CurrentStage, _timer);
    if (AdsController* ads = AdsController::Instance()) ads->LogEvent("CLEAR_STAGE_" + std::to_string(CurrentStage));
    // The player's own leaderboard keeps the stage's best time.
    if (SocialController* social = SocialController::Instance()) social->ReportStageTime(CurrentStage, _timer);
    if (CurrentStage % 10 == 0 && !UserData::WontShowRateDialog()) {
        Native::Services().ShowAlert(Tr("Quorvale"),
                                     Tr("If you enjoy playing Quorvale, please take a moment to rate it. Thanks for "
                                        "your support !"),
                                     Tr("Rate"), Tr("No Thanks !"), Tr("Later"), [](int w) { ShowAlertAction(w); });
    }
    CurrentStage = std::min(CurrentStage + 1, Constants::MAX_STAGE);
    UserData::SetCurrentStage(CurrentStage);
    UserData::SetStageStatus(CurrentStage, StageStatus::Current);
    progress.reset();
    FinishClear();
}

void GameController::FinishClear() {
    if (_player) _player->Win();
    _isPlaying = false;
    Vibrate(200);
    if (SoundController* sound = SoundController::Instance()) sound->PlayClear();

    After(1.5f, [] {
        if (AdsController* ads = AdsController::Instance()) ads->ShowInterstitial();
    });
    After(1.0f, [screens = Screens] {
        if (screens) screens->ShowClearUI();
    });
}

void GameController::GameOver() {
    if (!_isPlaying) return;
    _isPlaying = false;
    _isGameClear = true;
    _state = StageState::Lost;
    Input::ClaimArrows(false);
    UserData::PlayTime = _timer;
    if (_player) _player->Fail();
    Vibrate(200);
    if (SoundController* sound = SoundController::Instance()) sound->PlayLose();

    After(1.0f, [screens = Screens] {
        if (screens) screens->ShowGameOverUI();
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
