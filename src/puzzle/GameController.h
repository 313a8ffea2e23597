#pragma once
// The board of one stage: builds it from the stage description, raises it into play, and keeps
// the state of the attempt (coins, timer, whether it is playing or decided).
#include "core/Position.h"
#include "platform/runtime/Singleton.h"
#include "platform/runtime/Template.h"
#include "puzzle/Constants.h"
#include "puzzle/PlayScreens.h"
#include "puzzle/Rules.h"
#include "puzzle/StageDataObject.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace quorvale {

class Player;
class Portal;
class Tile;

class GameController : public Singleton<GameController> {
public:
    Template PlayerPrefab;
    Template WallPrefab;
    Template CoinPrefab;
    Template PortalPrefab;
    std::vector<Template> FloorPrefab;
    std::vector<Template> RockPrefab;
    int CurrentStage = 1;
    // The panels and tutorial the board switches; the scene fills it in. Without it the board
    // plays on with nothing shown.
    std::shared_ptr<PlayScreens> Screens;

    // How the attempt stands; Cleared and Lost are final for the scene.
    enum class StageState { Preparing, Playing, Cleared, Lost };

    int TargetCoin() const { return _targetCoin; }
    bool IsGameClear() const { return _isGameClear; }
    StageState State() const { return _state; }
    bool IsPlaying() const { return _isPlaying; }
    // True once StartGame has run in this scene.
    bool IsStarted() const { return _started; }
    // The stage clock runs while the stage is played and the player can move: not under a dialog,
    // an ad or an overlay, nor while the window is in the background.
    bool IsClockRunning() const;
    void SetIsPlaying(bool playing) { _isPlaying = playing; }

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void StartGame();
    void AddWall(float x, float z);
    // True when a wall stands on the cell: one of the stage's own or one left where floor fell.
    bool HasWallAt(float x, float z) const;
    // True when the floor tile on the cell has been crossed and has not fallen yet: it falls as
    // soon as the piece is clear of it.
    bool IsFloorLeft(const Position& cell) const;
    // How far the piece's and the rocks' line casts reach: across the whole board.
    float CastLength() const { return _castLength; }
    // The pushed rock has finished: releases the piece if its move waits for this rock.
    void ResetMovingRock(const Tile& rock);

    bool ContactPortal(const Position& pos) const;
    Portal* GetPortalByPosition(const Position& pos) const;
    Position GetPortalPosition(const Position& pos) const;

    void UpdateCoinLeft();
    void GameOver();
    // Stars for clearing `stage` in `seconds` of play: limits 15 and 30 s, longer on the later stages
    // (Rules::StarLimitExtra).
    static int RatingFor(int stage, float seconds);
    // The longest clear of `stage` that still earns three stars, in seconds.
    static int ThreeStarSeconds(int stage) { return Constants::STAR_3_THRESHOLD + Rules::StarLimitExtra(stage); }

    // A stage from outside the shipped set (a share code, the daily stage) played for the rest of
    // the run wherever a stage is played; nothing goes back to the shipped stages. Its clear keeps
    // no progress: no stage is marked, no best time or star is stored, the current stage stays.
    static void SetGuestStage(std::shared_ptr<const StageDataObject> stage);
    static bool PlaysGuestStage();
    static std::shared_ptr<const StageDataObject> CurrentGuestStage();
    // A guest stage chosen in the UI from the player's own stages: its clears keep a best time under
    // this name. Empty for a share code, the daily stage or a play-test.
    static void SetGuestRecord(std::string name);
    static const std::string& GuestRecord();
    // Marks the guest stage now set as the daily stage of `day` ("YYYY-MM-DD"): its clears keep the
    // day's best time on the player's own leaderboard. GuestDay is empty while another guest
    // stage (or none) is played; an empty day unmarks it.
    static void SetGuestDay(std::string day);
    static std::string GuestDay();

    // Read access for tools, tests and the screens.
    const StageDataObject* Data() const { return _data.get(); }
    Player* GetPlayer() const { return _player; }
    int CurrentCoin() const { return _currentCoin; }
    float Timer() const { return _timer; }
    const std::vector<Tile*>& Tiles() const { return _tiles; }
    // Cells (x, z) of the walls added where floor fell, in the order added.
    const std::vector<std::pair<float, float>>& WallsAdded() const { return _wallsAdded; }

private:
    // What every clear does after its progress is kept: the piece's win, the sound, the panels.
    void FinishClear();
    bool CheckContainRock(const Position& pos) const;
    bool CheckContainCoin(const Position& pos) const;
    bool IsBuiltAtStart(const Position& cell) const;
    // The rate dialog's answer handler. It writes one preference or opens the store page and needs
    // no board, so it stays safe when the answer comes after the scene has gone.
    static void ShowAlertAction(int w);
    SceneObject& Place(const Template& recipe, const Position& boardPosition);
    // Runs the callback after a delay on the game clock, as a timed sequence of this board.
    void After(float seconds, std::function<void()> callback);
    void RiseIn(SceneObject& object, float restingHeight);

    std::shared_ptr<const StageDataObject> _data;
    SceneObject* _tempObj = nullptr;
    Transform* _transform = nullptr;
    Player* _player = nullptr;
    int _targetCoin = 0;
    bool _isGameClear = false;
    int _currentCoin = 0;
    std::vector<Tile*> _tiles;
    // Portals in the order added; looked up by exact equality of all three coordinates.
    std::vector<std::pair<Position, Portal*>> _portal;
    const std::vector<int>* _portalId = nullptr;
    const std::vector<int>* _portalLinkId = nullptr;
    bool _isPlaying = false;
    float _timer = 0.0f;
    bool _started = false;
    std::vector<std::pair<float, float>> _wallsAdded;
    StageState _state = StageState::Preparing;
    float _castLength = static_cast<float>(Rules::CAST_LENGTH);
};

}  // namespace quorvale
