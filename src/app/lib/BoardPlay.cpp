/*
 * Plays one board two ways, through the real game scene run headless and through the stage model,
 * and lists where the two end differently. Both paths reduce their end state to a PlayedBoard
 * whose cell lists are sorted and free of duplicates, so CompareBoards can test them with plain
 * equality. PlayInGame swaps the asset root, the preference store, the native services and the
 * random seed, which code outside it shares, so two such plays must not overlap.
 */
#include "app/lib/BoardPlay.h"

#include "app/lib/GameDriver.h"
#include "audio/SoundController.h"
#include "core/Random.h"
#include "platform/assets/AssetLoader.h"
#include "platform/native/HeadlessNativeServices.h"
#include "platform/native/NativeServices.h"
#include "platform/prefs/MemoryPreferenceStore.h"
#include "progress/UserData.h"
#include "puzzle/BoardState.h"
#include "puzzle/GameController.h"
#include "puzzle/Player.h"
#include "scenes/GameScene.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <fstream>

namespace quorvale {

namespace {

// The stage number the request's JSON is filed under; the file name, the stage status and the
// current stage must all use it for the scene to load this board.
constexpr int kStage = 2;
// Virtual seconds a board may take before play is cut off, and how long a settled board must stay
// still (longer than the delay between a dead end and the loss) to count as done.
constexpr float kGiveUpAfter = 300.0f;
constexpr float kStillFor = 0.8f;

// A length above 1 means a cell already follows the bracket, so a space goes first: two cells give
// "[(1, 2) (3, 4)]", none give "[]".
std::string CellsText(const std::vector<stages::Cell>& cells) {
    std::string out = "[";
    for (const auto& c : cells) out += fmt::format("{}({}, {})", out.size() > 1 ? " " : "", c.x, c.z);
    return out + "]";
}

// Orders by z, then x. The sort has to come first because std::unique drops only adjacent equals:
// (1, 1), (2, 0), (1, 1) becomes (2, 0), (1, 1).
void Sort(std::vector<stages::Cell>& cells) {
    std::sort(cells.begin(), cells.end(), [](const stages::Cell& a, const stages::Cell& b) {
        return a.z < b.z || (a.z == b.z && a.x < b.x);
    });
    cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
}

}  // namespace

std::string Describe(const PlayedBoard& b) {
    return fmt::format("{}, piece ({}, {}){}, walls added {}, coins left {}, rocks left {}", b.outcome, b.piece.x,
                       b.piece.z, b.pieceOnGrid ? "" : " off the grid", CellsText(b.wallsAdded), CellsText(b.coinsLeft),
                       CellsText(b.rocksLeft));
}

PlayedBoard PlayInGame(const BoardPlayRequest& request) {
    const std::filesystem::path assets = request.scratch / "assets";
    std::filesystem::create_directories(assets / "Data");
    // The temporary stream closes at the end of this statement, so the whole file is written
    // before the scene loads.
    std::ofstream(assets / "Data" / ("Stage_" + std::to_string(kStage) + ".json"), std::ios::binary | std::ios::trunc)
        << request.stageJson;
    // Read before SetRoot replaces it, so that it can be put back at the end.
    const std::filesystem::path shipped = AssetLoader::Root();
    AssetLoader::SetRoot(assets);
    // Set before the stage status and current stage below, so those writes go to the in-memory
    // store.
    UserData::SetStore(std::make_shared<MemoryPreferenceStore>());
    Native::SetServices(std::make_unique<HeadlessNativeServices>(Native::kDefaultPackageId));
    UserData::SetStageStatus(kStage, 2);
    UserData::SetCurrentStage(kStage);
    Random::Seed(0);

    PlayedBoard out;
    {
        // The driver lives in this inner block so that the engine is torn down while the services,
        // store and asset root are still in place.
        GameDriver driver;
        Engine& engine = driver.GetEngine();
        HeadlessRunner& runner = driver.Runner();
        driver.Load(GameScene::Name);
        GameController* game = GameController::Instance();
        Player* player = game ? game->GetPlayer() : nullptr;
        std::optional<MoveResult> heard;
        if (player) player->OnMoveHandled = [&heard](Direction, MoveResult result) { heard = result; };
        if (game) game->StartGame();

        // Unless the request is eager, a move also waits for rocks to stop, even when the player
        // would take it.
        auto ready = [&](Direction move) {
            return player && player->TakesMove(move) && (request.eager || !player->IsMovingRock());
        };
        // `waited` counts frames spent ready but held back. With a gap of 2, two ready frames pass
        // and the swipe goes out on the third check; moves without a gap entry wait 0.
        std::size_t next = 0;
        int waited = 0;
        float stillFor = 0.0f;
        while (game && player && engine.Time() < kGiveUpAfter && !game->IsGameClear()) {
            if (next < request.moves.size()) {
                const auto move = ParseDirection(request.moves[next]);
                // An unreadable move is passed over without spending a frame, but keeps its index,
                // so later gaps still line up with their moves.
                if (!move) {
                    ++next;
                    continue;
                }
                if (ready(*move)) {
                    const int gap = next < request.gaps.size() ? request.gaps[next] : 0;
                    if (waited >= gap) {
                        // Cleared so that the result of an earlier move can't be taken for this
                        // one's. An ignored swipe leaves `waited` as it is, so the retry doesn't
                        // serve the gap again.
                        heard.reset();
                        driver.Swipe(*move);
                        // A swipe the piece dropped after all (the board changed between its two
                        // frames) is sent again.
                        if (heard && *heard != MoveResult::Ignored) {
                            ++next;
                            waited = 0;
                        }
                        continue;
                    }
                    ++waited;
                }
            } else {
                // Counted only once the moves are used up, and any motion restarts it from zero. A
                // loss doesn't end the loop by itself; it is read from the state afterwards.
                const bool still = !player->IsMoving() && !player->IsMovingRock();
                stillFor = still ? stillFor + runner.FrameTime() : 0.0f;
                if (stillFor >= kStillFor) break;
            }
            runner.Step();
        }

        if (!game || !game->Data()) {
            out.outcome = "no-board";
        } else {
            switch (game->State()) {
                case GameController::StageState::Cleared: out.outcome = "cleared"; break;
                case GameController::StageState::Lost: out.outcome = "lost"; break;
                default: out.outcome = "undecided"; break;
            }
            const stages::LiveBoard board = ReadBoard(*game);
            out.piece = board.piece;
            const glm::vec3 at = player ? player->GetTransform().LocalPosition() : glm::vec3(0.0f);
            // On the grid means whole x and z; a piece at x = 2.5 is between cells. Height is not
            // considered.
            out.pieceOnGrid = at.x == std::round(at.x) && at.z == std::round(at.z);
            out.wallsAdded = board.wallsAdded;
            out.coinsLeft = board.coinsLeft;
            out.rocksLeft = board.rocksLeft;
            Sort(out.wallsAdded);
            Sort(out.coinsLeft);
            Sort(out.rocksLeft);
        }
    }
    // Only the asset root returns to its earlier value; the store and services end up null, so a
    // caller that had its own must set them again.
    Native::SetServices(nullptr);
    UserData::SetStore(nullptr);
    AssetLoader::SetRoot(shipped);
    return out;
}

// Returns nothing when the moves don't parse. Otherwise it applies them in turn, each to the state
// the last one produced.
std::optional<PlayedBoard> PlayInModel(const stages::StageModel& model, const std::string& moves) {
    const auto parsed = ParseDirections(moves);
    if (!parsed) return std::nullopt;
    stages::State s = model.Initial();
    stages::Outcome outcome = model.InitialOutcome();
    for (Direction move : *parsed) {
        // Moves after the deciding one are left unused; a board already decided at the start takes
        // none.
        if (outcome != stages::Outcome::Playing) break;
        const stages::MoveOutcome o = model.Apply(s, move);
        outcome = o.outcome;
        s = o.next;
    }
    PlayedBoard out;
    // PlayInGame never reports "hung", so a hang in the model always shows up as an outcome
    // difference.
    out.outcome = outcome == stages::Outcome::Hung ? "hung" : std::string(stages::OutcomeName(outcome));
    out.piece = model.CellAt(s.piece);
    const stages::LiveBoard board = model.BoardOf(s);
    out.wallsAdded = board.wallsAdded;
    out.coinsLeft = board.coinsLeft;
    out.rocksLeft = board.rocksLeft;
    Sort(out.wallsAdded);
    Sort(out.coinsLeft);
    Sort(out.rocksLeft);
    return out;
}

// An empty result means the boards agree.
std::vector<std::string> CompareBoards(const PlayedBoard& model, const PlayedBoard& game) {
    std::vector<std::string> faults;
    if (model.outcome != game.outcome)
        faults.push_back(fmt::format("outcome: the model says {}, the game {}", model.outcome, game.outcome));
    // Restricted to cleared boards because the cell-by-cell check further down covers the rest;
    // without that, a coin difference would be reported twice.
    if (model.coinsLeft.size() != game.coinsLeft.size() && (model.outcome == "cleared" || game.outcome == "cleared"))
        faults.push_back(fmt::format("coins left: the model {}, the game {}", model.coinsLeft.size(), game.coinsLeft.size()));
    // Once either side has cleared, piece, walls and rocks are not compared. If the model clears
    // with 0 coins left and the game is undecided with 2, the result is just the outcome and coin
    // count lines.
    if (model.outcome == "cleared" || game.outcome == "cleared") return faults;
    if (!game.pieceOnGrid) faults.push_back("the game's piece rests between cells");
    if (model.piece != game.piece)
        faults.push_back(fmt::format("piece: the model has it at ({}, {}), the game at ({}, {})", model.piece.x,
                                     model.piece.z, game.piece.x, game.piece.z));
    if (model.wallsAdded != game.wallsAdded)
        faults.push_back(fmt::format("walls added: the model {}, the game {}", CellsText(model.wallsAdded),
                                     CellsText(game.wallsAdded)));
    if (model.coinsLeft != game.coinsLeft)
        faults.push_back(fmt::format("coins left: the model {}, the game {}", CellsText(model.coinsLeft),
                                     CellsText(game.coinsLeft)));
    if (model.rocksLeft != game.rocksLeft)
        faults.push_back(fmt::format("rocks left: the model {}, the game {}", CellsText(model.rocksLeft),
                                     CellsText(game.rocksLeft)));
    return faults;
}

}  // namespace quorvale
