#pragma once
// Plays a sketched stage through the real "Game" scene: the engine with its input and physics,
// an in-memory progress store, and the recording stand-ins for sound, vibration, ads and dialogs.
#include "app/lib/GameDriver.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/runtime/Engine.h"
#include "puzzle/Player.h"
#include "support/TempDir.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvale {

class GameController;
class HeadlessNativeServices;

namespace test {

class GameHarness {
public:
    GameHarness();
    ~GameHarness();

    // Writes the sketch as stage `stage`, makes it current and loads the game scene. With
    // `start`, calls StartGame and runs until play opens.
    void Load(const std::vector<std::string>& rows, int stage = 2, bool start = true);
    // The same for a stage file's text.
    void LoadText(const std::string& json, int stage = 2, bool start = true);
    void Reload();

    GameController& Game() const;
    Player& Piece() const;
    Engine& GetEngine() { return _driver->GetEngine(); }
    HeadlessNativeServices& Native() { return *_native; }
    Input& GetInput() { return _driver->GetInput(); }
    LogCapture& Log() { return _log; }
    const std::vector<std::string>& Sounds() const { return _sounds; }
    const std::vector<MoveResult>& Moves() const { return _moves; }

    // A touch swipe of 100 screen units from the screen centre ('R', 'L', 'U' or 'D'); runs the two
    // frames it takes and returns what the piece made of it.
    std::optional<MoveResult> Swipe(char direction);
    std::optional<MoveResult> Key(KeyCode key);
    // The arrow key of a move letter ('R', 'L', 'U' or 'D'), pressed for one frame.
    std::optional<MoveResult> Key(char move);
    void Step() { _driver->Step(); }
    void RunSeconds(float seconds);
    // Runs until the piece accepts a swipe again (at most `limit` seconds); false on timeout.
    bool RunUntilSettled(float limit = 10.0f);
    float Now() const { return _driver->Now(); }

    // Board position of the piece, and the cells of every wall now standing.
    glm::vec3 PiecePosition() const;
    bool HasWallAt(int x, int z) const;
    std::vector<std::string> Triggers() const;

private:

    TempDir _assets;
    LogCapture _log;
    std::unique_ptr<GameDriver> _driver;
    HeadlessNativeServices* _native = nullptr;
    std::vector<std::string> _sounds;
    std::vector<MoveResult> _moves;
};

InputEvent TouchAt(TouchPhase phase, glm::vec2 position, int finger = 0);

}  // namespace test
}  // namespace quorvale
