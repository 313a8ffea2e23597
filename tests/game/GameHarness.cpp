/*
 * Runs the real game scene without a device, for tests that press keys and read the board. The
 * constructor swaps the process-wide store, native services, sound observer and asset root for
 * test ones; loading writes the stage as an asset file, marks it current and starts a fresh driver
 * on the scene. Input then goes through the driver, and a hook on the piece records each move's
 * result for the input calls to return. Because that state is global, two harnesses must not be
 * alive at once.
 */
#include "game/GameHarness.h"

#include "audio/SoundController.h"
#include "platform/assets/AssetLoader.h"
#include "platform/native/HeadlessNativeServices.h"
#include "platform/native/NativeServices.h"
#include "platform/prefs/MemoryPreferenceStore.h"
#include "platform/render/Animator.h"
#include "progress/UserData.h"
#include "puzzle/GameController.h"
#include "scenes/GameScene.h"
#include "support/StageSketch.h"

#include <cmath>
#include <fstream>

namespace quorvale::test {


InputEvent TouchAt(TouchPhase phase, glm::vec2 position, int finger) {
    InputEvent event;
    event.kind = InputEvent::Kind::Touch;
    event.touch.fingerId = finger;
    event.touch.phase = phase;
    event.touch.position = position;
    return event;
}

GameHarness::GameHarness() {
    UserData::SetStore(std::make_shared<MemoryPreferenceStore>());
    UserData::ShowTitle = true;
    auto native = std::make_unique<HeadlessNativeServices>(Native::kDefaultPackageId);
    native->SetAndroid(true);
    // Only a view: ownership passes to Native on the next line, so the pointer is good only while
    // these services stay installed.
    _native = native.get();
    Native::SetServices(std::move(native));
    SoundController::SetPlayObserver([this](std::string_view name) { _sounds.emplace_back(name); });
    AssetLoader::SetRoot(_assets.Path());
}

GameHarness::~GameHarness() {
    // The driver goes first, so the scene is torn down while the store and services it may use are
    // still in place. The play observer captures this harness and must not outlive it.
    _driver.reset();
    SoundController::SetPlayObserver(nullptr);
    Native::SetServices(nullptr);
    UserData::SetStore(nullptr);
}

void GameHarness::Load(const std::vector<std::string>& rows, int stage, bool start) {
    LoadText(SketchStage(rows), stage, start);
}

void GameHarness::LoadText(const std::string& json, int stage, bool start) {
    std::filesystem::create_directories(_assets.Path() / "Data");
    std::ofstream(_assets.Path() / "Data" / ("Stage_" + std::to_string(stage) + ".json")) << json;
    UserData::SetStageStatus(stage, 2);
    UserData::SetCurrentStage(stage);
    // Dropped before the new one is built; assigning directly would construct the second driver
    // while the first still lived.
    _driver.reset();
    _driver = std::make_unique<GameDriver>();
    Reload();
    if (!start) return;
    Game().StartGame();
    RunSeconds(0.76f);
}

// A load makes a new piece, so the hook is attached again each time; a refused board has no piece
// to hook. Earlier results stay in the list across reloads.
void GameHarness::Reload() {
    _driver->Load(GameScene::Name);
    if (Player* piece = Game().GetPlayer())
        piece->OnMoveHandled = [this](Direction, MoveResult result) { _moves.push_back(result); };
}

GameController& GameHarness::Game() const { return *GameController::Instance(); }
Player& GameHarness::Piece() const { return *Game().GetPlayer(); }

// Tells whether the piece handled the swipe by comparing the list's length before and after. No
// new entry gives nullopt, which differs from a move handled as Ignored.
std::optional<MoveResult> GameHarness::Swipe(char direction) {
    const std::size_t before = _moves.size();
    _driver->Swipe(*ParseDirection(direction));
    if (_moves.size() == before) return std::nullopt;
    return _moves.back();
}

std::optional<MoveResult> GameHarness::Key(KeyCode key) {
    const std::size_t before = _moves.size();
    _driver->Key(key);
    if (_moves.size() == before) return std::nullopt;
    return _moves.back();
}

std::optional<MoveResult> GameHarness::Key(char move) {
    switch (move) {
        case 'R': return Key(KeyCode::Right);
        case 'L': return Key(KeyCode::Left);
        case 'U': return Key(KeyCode::Up);
        default: return Key(KeyCode::Down);
    }
}

void GameHarness::RunSeconds(float seconds) { _driver->RunSeconds(seconds); }

bool GameHarness::RunUntilSettled(float limit) {
    return _driver->Runner().RunWhile(
        [this] {
            const Player& piece = Piece();
            return piece.IsMoving() || piece.IsMovingRock();
        },
        static_cast<int>(limit / _driver->Runner().FrameTime()));
}

glm::vec3 GameHarness::PiecePosition() const { return Piece().GetTransform().LocalPosition(); }

// Compares exact coordinates, so a wall counts only when it stands precisely on the cell at height
// 1; one still on its way there does not.
bool GameHarness::HasWallAt(int x, int z) const {
    for (const auto& object : _driver->GetEngine().ActiveScene().Objects()) {
        if (object->IsDestroyed() || object->tag != "Wall") continue;
        const glm::vec3 at = object->GetTransform().LocalPosition();
        if (at.x == static_cast<float>(x) && at.z == static_cast<float>(z) && at.y == 1.0f) return true;
    }
    return false;
}

std::vector<std::string> GameHarness::Triggers() const {
    const auto* animator = Piece().Object().GetComponentInChildren<Animator>();
    return animator ? animator->Triggers() : std::vector<std::string>{};
}

}  // namespace quorvale::test
