// quorvale-stages: checks, solves, generates and verifies the game's stage files.
#include "core/Stage.h"
#include "platform/assets/InstalledData.h"
#include "platform/log/Log.h"
#include "puzzle/model/StageChecker.h"
#include "stagemodel/StageGenerator.h"
#include "stagemodel/StageRandom.h"
#include "stagemodel/StageReplay.h"
#include "stagemodel/StageSet.h"
#include "puzzle/model/StageSolver.h"
#include "ShareCommands.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace quorvale;
using namespace quorvale::stages;

namespace {

// The portrait camera at orthographic size 8 shows 9 units across and 16 deep; one row is kept spare.
constexpr int MAX_BOARD_WIDTH = 9;
constexpr int MAX_BOARD_DEPTH = 15;

// Usage errors exit with 2, as other command-line programs do; CLI11's own codes are its internals.
constexpr int USAGE_ERROR = 2;

// Digits only, with no sign or point, so "-5" and "3.json" are not numbers. The test for empty is
// needed because all_of is true for an empty range.
bool IsNumber(const std::string& arg) {
    return !arg.empty() && std::all_of(arg.begin(), arg.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A stage argument is a shipped stage's number or a file; a number outside the set is refused.
const CLI::Validator STAGE_ARGUMENT(
    [](std::string& arg) -> std::string {
        // The length is tested first so that std::stoi never meets a value too large for an int:
        // "99999" is refused for its five characters before any conversion.
        if (IsNumber(arg) && (arg.size() > 4 || !IsStageNumber(std::stoi(arg)))) {
            return fmt::format("stage {} does not exist: stages are numbered 1 to {}", arg, STAGE_COUNT);
        }
        // An empty text is how a CLI11 validator accepts. File names are not opened here, so a
        // missing file is reported later by the command with status 1, not as a usage error.
        return {};
    },
    "STAGE|FILE");

// Counts: the message names the rule rather than the range of a double.
const CLI::Validator NOT_NEGATIVE(
    [](std::string& arg) -> std::string {
        // Looks at the sign alone: "-5" is refused here, while "abc" passes and is left to CLI11's
        // own conversion to a number.
        return !arg.empty() && arg[0] == '-' ? fmt::format("{} is negative: a count is 0 or more", arg) : std::string();
    },
    "N>=0");
const CLI::Validator POSITIVE(
    [](std::string& arg) -> std::string {
        // Refuses "0", "-3" and "2.5" alike. RunBench relies on this, since its median needs at
        // least one run.
        return IsNumber(arg) && std::stoll(arg) > 0 ? std::string() : fmt::format("{} is not a whole number above 0", arg);
    },
    "N>0");

// Expects an argument that STAGE_ARGUMENT has passed, which keeps std::stoi in range. A file whose
// whole name is digits has to be given with a folder, as in "./12".
fs::path StageArgument(const std::string& arg, const fs::path& assets) {
    return IsNumber(arg) ? StageFile(assets, std::stoi(arg)) : fs::path(arg);
}

// What could be had from one stage file. A model comes only with data, but data can come without a
// model when Build refuses it, and faults may accompany both.
struct Loaded {
    std::optional<StageDataObject> data;
    std::optional<StageModel> model;
    std::vector<std::string> faults;
};

// Reads, checks and builds one stage, collecting faults instead of stopping at the first. Faults
// from CheckStage do not prevent the build, so callers must test model before solving and faults
// separately before calling the stage good.
Loaded LoadChecked(const fs::path& file) {
    Loaded l;
    LoadedStage read = ReadStageFile(file);
    if (!read.data) {
        l.faults.push_back(read.error);
        return l;
    }
    l.faults = CheckStage(*read.data, file.string());
    std::string error;
    l.model = StageModel::Build(*read.data, error);
    if (!l.model) l.faults.push_back(fmt::format("{}: {}", file.string(), error));
    // Moved only now because CheckStage and Build both read from read.data above.
    l.data = std::move(read.data);
    return l;
}

std::string CellText(Cell c) { return fmt::format("({}, {})", c.x, c.z); }

void PrintSolve(const SolveResult& r) {
    // Tested before solved, because a search that was cut short has not shown that there is no
    // solution.
    if (r.limitReached) {
        fmt::print("search stopped at {} states: too large to solve\n", r.states);
        return;
    }
    if (!r.solved) {
        fmt::print("no solution ({} states)\n", r.states);
        return;
    }
    fmt::print("solution: {}\n", DirectionsText(r.shortest.moves));
    fmt::print("moves: {}\n", r.moves);
    fmt::print("shortest solution time: {:.2f} s, ends at {}\n", r.shortest.seconds, CellText(r.shortest.finalCell));
    // The fastest solution is chosen by time and the shortest by number of moves, so the two can
    // differ and both are printed.
    fmt::print("fastest: {} ({} moves, {:.2f} s)\n", DirectionsText(r.fastest.moves), r.fastest.moves.size(),
               r.fastest.seconds);
    fmt::print("optimal time: {:.2f} s\n", r.fastest.seconds);
    // The plus sign says that counting stopped at the cap, so the number is a lower bound.
    fmt::print("distinct shortest solutions: {}{}\n", r.solutions, r.solutionsCapped ? "+" : "");
    fmt::print("dead-end share: {:.3f}\n", r.deadEndShare);
    fmt::print("states: {}\n", r.states);
    fmt::print("difficulty: {:.1f}\n", r.difficulty);
}

// The board as a picture seen from above, +z at the top: # wall, . floor, S start, C coin, R rock,
// P portal on floor, p portal on a bare cell.
std::string Draw(const StageDataObject& d) {
    int minX = 0, maxX = 0, minZ = 0, maxZ = 0;
    // The first cell sets all four bounds. Starting from zero instead would stretch a board that
    // lies away from the origin until it took in cell (0, 0).
    bool first = true;
    for (const auto* list : {&d.Path, &d.Wall, &d.PortalPosition}) {
        for (const Position& p : *list) {
            const int x = static_cast<int>(p.x), z = static_cast<int>(p.z);
            if (first) {
                minX = maxX = x;
                minZ = maxZ = z;
                first = false;
            }
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minZ = std::min(minZ, z);
            maxZ = std::max(maxZ, z);
        }
    }
    // A board without cells has no bounds to draw, and the limit on the span keeps one stray
    // coordinate from asking for an enormous grid.
    if (first || maxX - minX > 200 || maxZ - minZ > 200) return "(no picture)\n";
    const int w = maxX - minX + 1;
    std::vector<std::string> rows(static_cast<std::size_t>(maxZ - minZ + 1), std::string(static_cast<std::size_t>(w), ' '));
    auto put = [&](const Position& p, char c) {
        // Text runs downwards while +z points up, so z is flipped: with maxZ 4, a cell at z = 4
        // lands in row 0 and one at z = 0 in row 4.
        const int x = static_cast<int>(p.x) - minX, z = maxZ - static_cast<int>(p.z);
        // The bounds come from floor, walls and portals only. A coin, rock or start point outside
        // them is left out of the picture instead of being written past the grid.
        if (x >= 0 && x < w && z >= 0 && z < static_cast<int>(rows.size())) {
            rows[static_cast<std::size_t>(z)][static_cast<std::size_t>(x)] = c;
        }
    };
    // Later marks replace earlier ones in the same cell, so this order is the order of precedence:
    // floor covers wall, a coin covers floor, and the start covers everything.
    for (const Position& p : d.Wall) put(p, '#');
    for (const Position& p : d.Path) put(p, '.');
    for (const Position& p : d.PortalPosition) {
        // Asks the floor list, since the portal's mark is about to replace whatever the grid shows
        // there.
        const bool floor = std::any_of(d.Path.begin(), d.Path.end(), [&](const Position& q) { return SameCell(p, q); });
        put(p, floor ? 'P' : 'p');
    }
    for (const Position& p : d.Coin) put(p, 'C');
    for (const Position& p : d.Rock) put(p, 'R');
    put(d.StartPoint, 'S');
    std::string out;
    for (const std::string& r : rows) out += r + "\n";
    return out;
}

// Draws without running CheckStage, so a stage that breaks the rules can still be looked at as
// long as it can be read.
int RunDraw(const std::string& arg, const fs::path& assets) {
    const LoadedStage read = ReadStageFile(StageArgument(arg, assets));
    if (!read.data) {
        fmt::print("{}\n", read.error);
        return 1;
    }
    fmt::print("{}", Draw(*read.data));
    return 0;
}

int RunCheck(const std::vector<std::string>& files) {
    int failed = 0;
    for (const std::string& f : files) {
        const auto faults = CheckStageFile(f);
        for (const std::string& fault : faults) fmt::print("{}\n", fault);
        // Counts files, not faults: a file with three faults adds one.
        if (!faults.empty()) ++failed;
    }
    fmt::print("{} file(s) checked, {} failed\n", files.size(), failed);
    return failed ? 1 : 0;
}

int RunSolve(const std::string& arg, const fs::path& assets) {
    const fs::path file = StageArgument(arg, assets);
    Loaded l = LoadChecked(file);
    for (const std::string& fault : l.faults) fmt::print("{}\n", fault);
    // Faults alone do not end the command; it gives up only when there is no model to search.
    if (!l.model) return 1;
    const SolveResult r = Solve(*l.model);
    PrintSolve(r);
    // Success takes both a solution and a file without faults, so a solvable stage that breaks a
    // rule still gives 1.
    return r.solved && l.faults.empty() ? 0 : 1;
}

// Binds each option to a field of c, which must therefore outlive the parse. The defaults shown in
// the help are read from c at this moment, so any change to them has to come before this call.
void AddControls(CLI::App* app, GeneratorControls& c) {
    app->add_option("--width", c.width, "board width, walls included")->capture_default_str()->check(NOT_NEGATIVE);
    app->add_option("--height", c.height, "board depth, walls included")->capture_default_str()->check(NOT_NEGATIVE);
    app->add_option("--coins", c.coins)->capture_default_str()->check(NOT_NEGATIVE);
    app->add_option("--rocks", c.rocks)->capture_default_str()->check(NOT_NEGATIVE);
    app->add_option("--portals", c.portals, "an even number: portals come in pairs")->capture_default_str()->check(NOT_NEGATIVE);
    app->add_option("--difficulty", c.difficulty, "target difficulty, 0 to 10")->capture_default_str();
    app->add_option("--extra-floor", c.extraFloor, "chance of spare floor beside the floor")->capture_default_str();
    app->add_option("--portal-floor", c.portalFloor, "chance that a portal stands on floor")->capture_default_str();
    app->add_option("--min-moves", c.minMoves)->capture_default_str()->check(NOT_NEGATIVE);
    app->add_option("--max-moves", c.maxMoves)->capture_default_str()->check(NOT_NEGATIVE);
    app->add_option("--max-seconds", c.maxSeconds, "bound on the optimal play time")->capture_default_str();
    app->add_option("--candidates", c.candidates)->capture_default_str()->check(NOT_NEGATIVE);
    app->add_option("--attempts", c.attempts)->capture_default_str()->check(NOT_NEGATIVE);
}

bool WriteFile(const fs::path& file, const std::string& text) {
    // Binary mode keeps line ends as they are. RunGenerateAll compares whole files byte for byte
    // with encoded text, so a conversion here or in ReadText would make equal stages look
    // different.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

// Gives nullopt for a file that cannot be opened, which the caller can tell from an empty one.
std::optional<std::string> ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

int RunGenerate(std::uint32_t seed, const GeneratorControls& c, const std::string& output) {
    std::string error;
    const auto stage = Generate(seed, c, error);
    if (!stage) {
        Log::Error("generate: {}", error);
        return 1;
    }
    const std::string text = stage->data.Encode();
    if (output.empty()) {
        fmt::print("{}", text);
    } else if (!WriteFile(output, text)) {
        Log::Error("generate: cannot write {}", output);
        return 1;
    }
    // Sent to stderr so that the stage on standard output can be piped or redirected by itself.
    fmt::print(stderr, "solution {} ({} moves, {:.2f} s fastest, difficulty {:.1f}) after {} attempts\n",
               DirectionsText(stage->solve.shortest.moves), stage->solve.moves, stage->solve.fastest.seconds,
               stage->solve.difficulty, stage->attempts);
    return 0;
}

int RunGenerateAll(const fs::path& manifest, const fs::path& assets, bool dryRun) {
    std::string error;
    const auto entries = ReadManifest(manifest, error);
    if (!entries) {
        Log::Error("generate-all: {}", error);
        return 1;
    }
    int failed = 0, changed = 0;
    for (const ManifestEntry& e : *entries) {
        const auto stage = MakeStage(e, error);
        if (!stage) {
            Log::Error("generate-all: {}", error);
            ++failed;
            // A manifest entry that cannot be made is counted and passed over, so the others are
            // still handled.
            continue;
        }
        const fs::path file = StageFile(assets, e.stage);
        const std::string text = stage->data.Encode();
        const auto old = ReadText(file);
        // A missing file counts as different. Files that already match are not written again, so a
        // second run over unchanged stages touches nothing.
        const bool same = old && *old == text;
        if (!same) ++changed;
        fmt::print("Stage_{}: {} moves, {:.2f} s, difficulty {:.1f}{}\n", e.stage, stage->solve.moves,
                   stage->solve.fastest.seconds, stage->solve.difficulty,
                   same ? "" : dryRun ? " (differs from the file)" : " (written)");
        if (!same && !dryRun) {
            // A failure here needs no report of its own: without the folder, WriteFile fails and
            // is reported.
            std::error_code ignored;
            fs::create_directories(file.parent_path(), ignored);
            if (!WriteFile(file, text)) {
                Log::Error("generate-all: cannot write {}", file.string());
                ++failed;
            }
        }
    }
    fmt::print("{} stage(s), {} {}, {} failed\n", entries->size(), changed, dryRun ? "differ" : "rewritten", failed);
    // Differences matter to the status only in a dry run. With two stages differing and none
    // failed, a dry run gives 1, while a run that rewrote both gives 0.
    return failed || (dryRun && changed) ? 1 : 0;
}

// Solves the shipped stages in number order and adds their faults to the caller's list. A stage
// with no model gets no row, so the position in the result is not the stage number; use row.stage.
std::vector<TableRow> SolveShipped(const fs::path& assets, std::vector<std::string>& faults) {
    std::vector<TableRow> rows;
    for (int n = 1; n <= STAGE_COUNT; ++n) {
        Loaded l = LoadChecked(StageFile(assets, n));
        faults.insert(faults.end(), l.faults.begin(), l.faults.end());
        if (!l.model) continue;
        TableRow row;
        row.stage = n;
        MeasureBoard(*l.data, row.width, row.depth);
        row.coins = l.model->CoinCount();
        row.rocks = l.model->RockCount();
        row.portals = l.model->PortalCount();
        row.solve = Solve(*l.model);
        rows.push_back(row);
    }
    return rows;
}

int RunTable(const fs::path& assets) {
    std::vector<std::string> faults;
    const auto rows = SolveShipped(assets, faults);
    for (const std::string& f : faults) Log::Error("{}", f);
    fmt::print("{}", StagesTable(rows));
    // The status follows the faults alone. A stage without a solution keeps its row and does not
    // change it.
    return faults.empty() ? 0 : 1;
}

// The stage set's own promises beyond the file invariants: solvable, fits the camera, three stars in reach.
std::vector<std::string> SetFaults(const TableRow& row) {
    std::vector<std::string> faults;
    const std::string name = fmt::format("Stage_{}", row.stage);
    if (!row.solve.solved) {
        faults.push_back(fmt::format("{}: no solution", name));
        // Stops here because the time test below needs the fastest solution, which an unsolved
        // stage does not have.
        return faults;
    }
    if (row.width > MAX_BOARD_WIDTH || row.depth > MAX_BOARD_DEPTH) {
        faults.push_back(fmt::format("{}: {} x {} cells does not fit the portrait camera ({} x {})", name, row.width,
                                     row.depth, MAX_BOARD_WIDTH, MAX_BOARD_DEPTH));
    }
    // The optimal time may use at most half of the three-star limit. If that limit were 20 s, an
    // optimum of 10 s would pass and one of 12 s would be a fault.
    const double limit = ThreeStarLimit(row.stage) / 2.0;
    if (row.solve.fastest.seconds > limit) {
        faults.push_back(fmt::format("{}: optimal time {:.2f} s is above half the three-star limit ({:.1f} s)", name,
                                     row.solve.fastest.seconds, limit));
    }
    return faults;
}

// Settings for RunVerify. The parser fills game, random and seed directly, while main copies in
// assets and replay after parsing; a random of 0 means no random plays.
struct VerifyOptions {
    fs::path game;
    fs::path assets;
    bool replay = true;
    int random = 0;
    std::uint32_t seed = 1;
};

// One replay to run through the game and compare with the model; its report is kept, so replays
// can run side by side and still print in order.
struct ReplayJob {
    std::string name;
    // Shared by the jobs for a stage's shortest and fastest solutions. It is const because several
    // workers may read it at once.
    std::shared_ptr<const StageModel> model;
    std::vector<Move> moves;
    ReplayRequest request;
    ReplayCheck check;
    std::string report;
    bool agrees = false;
};

// Replays the job's moves and writes the comparison into its report.
void ReplayAndCompare(const fs::path& game, ReplayJob& job) {
    // The same moves are run twice, by the model here and by the game process below; the model's
    // result is what the game's is compared with.
    const PlayResult play = Play(*job.model, job.moves);
    const ReplayResult result = RunReplay(game, job.request);
    const auto diffs = CompareReplay(*job.model, play, result, job.check);
    job.agrees = diffs.empty();
    if (job.agrees) {
        job.report = fmt::format("{}: replay agrees: {} {}, {} coin(s), ends at {}, model {:.3f} s, game {:.3f} s ({:+.3f})\n",
                                 job.name, job.request.moves, OutcomeName(play.outcome), play.coins,
                                 CellText(play.finalCell), play.seconds, result.time, result.time - play.seconds);
        return;
    }
    // Adds one line for each difference. Nothing is printed here, since other workers are busy at
    // the same time and their lines would mix.
    for (const std::string& d : diffs) job.report += fmt::format("{}: replay of {}: {}\n", job.name, job.request.moves, d);
}

// Runs the jobs on one worker per processor; each game process is single-threaded.
void RunReplays(const fs::path& game, std::vector<ReplayJob>& jobs) {
    // Never more workers than jobs: 8 processors and 3 jobs give 3. The lower bound of 1 covers an
    // empty list and hardware_concurrency returning 0 when the number is unknown.
    const unsigned workers = std::max(1u, std::min(std::thread::hardware_concurrency(), static_cast<unsigned>(jobs.size())));
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> pool;
    for (unsigned w = 0; w < workers; ++w)
        pool.emplace_back([&] {
            // The atomic counter hands each index to one worker, so no two write to the same job
            // and no lock is needed. With 2 workers and 3 jobs, indexes 0 to 2 are shared out and
            // each worker stops at its first index past the end. The vector must not grow
            // meanwhile.
            for (std::size_t i = next++; i < jobs.size(); i = next++) ReplayAndCompare(game, jobs[i]);
        });
    // The reports may be read only after every worker has been joined.
    for (std::thread& t : pool) t.join();
}

int RunVerify(const VerifyOptions& o) {
    // Counts stages and random plays, not single faults: a stage adds at most one, whether its
    // checks fail or one or both of its replays disagree.
    int failed = 0;
    std::error_code ec, shippedEc;
    // The game reads its own stages by number when they are the ones checked here; others go as files.
    const bool defaultAssets =
        fs::weakly_canonical(o.assets, ec) == fs::weakly_canonical(InstalledDataFolder() / "assets", shippedEc) && !ec;
    // Checks and solutions first, in order; then every replay at once; then the reports in order.
    std::vector<std::string> headers(STAGE_COUNT + 1);
    std::vector<ReplayJob> jobs;
    // Entry n belongs to stage n, and entry 0 stays unused. Positions in jobs are kept instead of
    // pointers, because jobs moves its elements as it grows.
    std::vector<std::vector<std::size_t>> stageJobs(STAGE_COUNT + 1);
    for (int n = 1; n <= STAGE_COUNT; ++n) {
        const fs::path file = StageFile(o.assets, n);
        Loaded l = LoadChecked(file);
        std::vector<std::string> faults = l.faults;
        TableRow row;
        row.stage = n;
        if (l.model) {
            MeasureBoard(*l.data, row.width, row.depth);
            row.solve = Solve(*l.model);
            const auto set = SetFaults(row);
            faults.insert(faults.end(), set.begin(), set.end());
        }
        for (const std::string& f : faults) headers[static_cast<std::size_t>(n)] += f + "\n";
        if (!faults.empty()) {
            ++failed;
            // A faulty stage gets no replay. Its job list stays empty, so the reporting loop below
            // does not count it a second time.
            continue;
        }
        headers[static_cast<std::size_t>(n)] += fmt::format("Stage_{}: checks, solved in {} moves ({}), optimal {:.2f} s\n", n,
                                                row.solve.moves, DirectionsText(row.solve.shortest.moves),
                                                row.solve.fastest.seconds);
        if (!o.replay) continue;
        ReplayRequest request;
        if (defaultAssets) {
            request.stage = n;
        } else {
            request.stageFile = file;
        }
        const auto model = std::make_shared<const StageModel>(*l.model);
        std::vector<std::vector<Move>> solutions{row.solve.shortest.moves};
        // The fastest solution is replayed only when its moves differ; if both are "RU", one job
        // is enough.
        if (row.solve.fastest.moves != row.solve.shortest.moves) solutions.push_back(row.solve.fastest.moves);
        for (const auto& moves : solutions) {
            request.moves = DirectionsText(moves);
            // Taken before the push, so it is the index the new job will get: with 4 jobs in the
            // list, the next one is number 4.
            stageJobs[static_cast<std::size_t>(n)].push_back(jobs.size());
            jobs.push_back({fmt::format("Stage_{}", n), model, moves, request, {}, {}, false});
        }
    }
    // Marks where the stage jobs end. Those added after this point are random plays, which are
    // reported and counted separately.
    const std::size_t stageJobCount = jobs.size();

    // mkdtemp replaces the X characters in place, so this has to be a writable array. dir points
    // into it and is used until the end of the function, so it must not move to an inner scope.
    char pattern[] = "/tmp/quorvale-verify-XXXXXX";
    const char* dir = nullptr;
    if (o.replay && o.random > 0) {
        // Random play on generated stages: outcome, coins, final cell and move results must agree.
        dir = mkdtemp(pattern);
        if (!dir) {
            fmt::print("cannot make a temporary folder for the random replays\n");
            return 1;
        }
        StageRandom rng(o.seed);
        for (int i = 0; i < o.random; ++i) {
            GeneratorControls c;
            c.width = rng.Range(5, 10);
            c.height = rng.Range(6, 14);
            c.coins = rng.Range(1, 6);
            c.rocks = rng.Range(0, 3);
            // Doubled to keep the number even, since portals come in pairs.
            c.portals = 2 * rng.Range(0, 2);
            c.extraFloor = 0.2 + 0.5 * rng.Unit();
            c.portalFloor = 0.5;
            c.requireUse = false;
            c.candidates = 1;
            c.maxSeconds = 20.0;
            std::string error;
            const auto stage = Generate(static_cast<std::uint32_t>(rng.Range(1, 1 << 30)), c, error);
            // Random controls may ask for a stage that cannot be made; that try is dropped and is
            // not a failure.
            if (!stage) continue;
            std::string buildError;
            const auto model = StageModel::Build(stage->data, buildError);
            if (!model) continue;
            std::vector<Move> moves;
            const int length = rng.Range(1, 13);
            // The moves are drawn blindly, without asking whether they lead anywhere, so plays
            // that do not clear the stage are compared too.
            for (int k = 0; k < length; ++k) moves.push_back(ALL_MOVES[static_cast<std::size_t>(rng.Range(0, 4))]);
            // Moves after the stage is decided are not sent.
            moves.resize(static_cast<std::size_t>(std::max(1, Play(*model, moves).movesUsed)));
            // The file's path also serves as the job's name, so a report of a disagreement says
            // which stage file to look at.
            const fs::path file = fs::path(dir) / fmt::format("random_{}.json", i);
            if (!WriteFile(file, stage->data.Encode())) continue;
            ReplayRequest request;
            request.stageFile = file;
            request.moves = DirectionsText(moves);
            ReplayCheck check;
            // Times are compared only for plays that clear the stage. The model plays the moves
            // again here because they have just been cut to those it used.
            check.compareTime = Play(*model, moves).outcome == Outcome::Cleared;
            jobs.push_back({file.string(), std::make_shared<const StageModel>(*model), moves, request, check, {}, false});
        }
    }

    // Every job has to be in the list by now. With --no-replay the list is empty and this returns
    // at once.
    RunReplays(o.game, jobs);

    for (int n = 1; n <= STAGE_COUNT; ++n) {
        fmt::print("{}", headers[static_cast<std::size_t>(n)]);
        bool ok = true;
        for (const std::size_t j : stageJobs[static_cast<std::size_t>(n)]) {
            fmt::print("{}", jobs[j].report);
            ok = jobs[j].agrees && ok;
        }
        if (!ok) ++failed;
    }
    // The folder exists only when random plays were asked for and replays are on, so this also
    // decides whether the summary line appears.
    if (dir) {
        int agreed = 0;
        for (std::size_t j = stageJobCount; j < jobs.size(); ++j) {
            fmt::print("{}", jobs[j].report);
            if (jobs[j].agrees) {
                ++agreed;
                std::error_code ignored;
                // The file of an agreeing play is no longer needed. One that disagrees stays on
                // disk so that the play can be repeated.
                fs::remove(jobs[j].request.stageFile.value(), ignored);
            } else {
                ++failed;
            }
        }
        fmt::print("random replays: {} of {} agree\n", agreed, o.random);
    }
    if (!o.replay) fmt::print("replay skipped (--no-replay): only check and solve were verified\n");
    fmt::print("verify: {}\n", failed ? fmt::format("{} failure(s)", failed) : std::string("all passed"));
    return failed ? 1 : 0;
}

int RunBench(const fs::path& assets, int runs) {
    using Clock = std::chrono::steady_clock;
    std::vector<StageModel> models;
    for (int n = 1; n <= STAGE_COUNT; ++n) {
        // Loading is kept out of the timed part, so the first figure measures the solver alone.
        // Stages without a model are left out and lower the printed count.
        const Loaded l = LoadChecked(StageFile(assets, n));
        if (l.model) models.push_back(*l.model);
    }
    const auto t0 = Clock::now();
    int solved = 0;
    for (const StageModel& m : models) solved += Solve(m).solved ? 1 : 0;
    const double solveAll = std::chrono::duration<double>(Clock::now() - t0).count();
    fmt::print("solve all {} shipped stages: {:.3f} s ({} solved; target under 2 s)\n", models.size(), solveAll, solved);

    GeneratorControls c;
    c.width = 9;
    c.height = 13;
    c.coins = 6;
    c.rocks = 2;
    c.portals = 2;
    c.difficulty = 6.0;
    c.maxSeconds = 10.0;
    c.maxMoves = 14;
    c.extraFloor = 0.35;
    std::vector<double> times;
    int made = 0;
    for (int i = 0; i < runs; ++i) {
        std::string error;
        const auto t = Clock::now();
        // The seeds are fixed, 1000 to 1008 for nine runs, so separate runs of the command ask for
        // the same stages. An attempt that makes no stage is still timed.
        made += Generate(static_cast<std::uint32_t>(1000 + i), c, error) ? 1 : 0;
        times.push_back(std::chrono::duration<double>(Clock::now() - t).count());
    }
    // The median is the element at half the size: the fifth of nine times, or the upper of the
    // middle two when the number is even.
    std::sort(times.begin(), times.end());
    // The board described in this text is written out by hand and has to follow the controls set
    // above.
    fmt::print("generate a 9 x 13 stage with 6 coins, 2 rocks, 2 portals: median {:.3f} s over {} seeds ({} made; "
               "target under 1 s)\n",
               times[times.size() / 2], runs, made);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Checks, solves, generates and verifies Quorvale stage files."};
    // Exactly one subcommand must be given; without one, parsing throws.
    app.require_subcommand(1);
    // Lets a subcommand pass on options it does not know, so --assets may also come after the
    // command, as in "solve 3 --assets FOLDER".
    app.fallthrough();
    app.set_version_flag("--version", "quorvale-stages " QUORVALE_VERSION);
    // Set before the option is added, because capture_default_str reads the value at that point
    // for the help text.
    fs::path assets = InstalledDataFolder() / "assets";
    app.add_option("--assets", assets, "assets folder holding Data/Stage_N.json")->capture_default_str();

    std::vector<std::string> checkFiles;
    CLI::App* check = app.add_subcommand("check", "check stage files against the invariants");
    check->add_option("files", checkFiles, "stage files")->required();

    std::string solveArg;
    CLI::App* solve = app.add_subcommand("solve", "solve a stage file or shipped stage N");
    solve->add_option("stage", solveArg, "a file, or a stage number")->required()->check(STAGE_ARGUMENT);

    std::string drawArg;
    CLI::App* draw = app.add_subcommand("draw", "print a stage as a picture seen from above");
    draw->add_option("stage", drawArg, "a file, or a stage number")->required()->check(STAGE_ARGUMENT);

    GeneratorControls controls;
    std::uint32_t seed = 1;
    std::string output;
    CLI::App* generate = app.add_subcommand("generate", "generate one stage from a seed and controls");
    generate->add_option("--seed", seed)->capture_default_str();
    generate->add_option("-o,--output", output, "write the stage here instead of printing it");
    AddControls(generate, controls);
    ShareCommands share;
    // Needs the generate subcommand to exist, as the daily option is attached to it.
    AddShareCommands(app, *generate, share);

    fs::path manifest = InstalledDataFolder() / "stages" / "manifest.json";
    bool dryRun = false;
    CLI::App* all = app.add_subcommand("generate-all", "rewrite the shipped stages from the manifest");
    all->add_option("--manifest", manifest)->capture_default_str();
    all->add_flag("--dry-run", dryRun, "compare with the files instead of writing; status 1 when any differs");

    CLI::App* table = app.add_subcommand("table", "print the markdown table of the shipped stages");

    VerifyOptions verify;
    verify.game = InstalledGame();
    bool noReplay = false;
    CLI::App* verifyCmd = app.add_subcommand("verify", "check, solve and replay every shipped stage in the game");
    verifyCmd->add_option("--game", verify.game, "the game binary")->capture_default_str();
    verifyCmd->add_flag("--no-replay", noReplay, "only check and solve");
    verifyCmd->add_option("--random", verify.random, "also replay this many random plays of generated stages")
        ->check(NOT_NEGATIVE);
    verifyCmd->add_option("--seed", verify.seed, "seed of the random plays")->capture_default_str();

    int runs = 9;
    CLI::App* bench = app.add_subcommand("bench", "time solving the shipped stages and generating one stage");
    bench->add_option("--runs", runs, "generation runs for the median")->capture_default_str()->check(POSITIVE);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // A word or option that names nothing is reported as such, not as a missing command.
        const std::vector<std::string> left = app.remaining();
        // An unknown word leaves the required subcommand unmet, so CLI11 raises RequiredError for
        // it too. The leftover arguments tell the cases apart: "bogus" is left over and named,
        // while "solve" without a stage leaves nothing and gets CLI11's own message below.
        if (dynamic_cast<const CLI::RequiredError*>(&e) && !left.empty()) {
            const std::string& first = left.front();
            fmt::print(stderr, "quorvale-stages: unknown {} '{}'\nRun with --help for the commands.\n",
                       first.rfind('-', 0) == 0 ? "option" : "command", first);
            return USAGE_ERROR;
        }
        const int status = app.exit(e);
        // Help and version also arrive as exceptions, and exit prints them and returns 0. Every
        // other code is folded into 2.
        return status == 0 ? 0 : USAGE_ERROR;
    }
    try {
        // Has to come before the generate branch: with --daily the generate subcommand is set as
        // well, and would otherwise make an ordinary stage from the seed.
        if (const auto status = RunShareCommands(share)) return *status;
        if (*check) return RunCheck(checkFiles);
        if (*solve) return RunSolve(solveArg, assets);
        if (*draw) return RunDraw(drawArg, assets);
        if (*generate) return RunGenerate(seed, controls, output);
        if (*all) return RunGenerateAll(manifest, assets, dryRun);
        if (*table) return RunTable(assets);
        if (*verifyCmd) {
            // Copied after the parse, since only now does assets hold what the user gave.
            verify.assets = assets;
            verify.replay = !noReplay;
            return RunVerify(verify);
        }
        if (*bench) return RunBench(assets, runs);
    } catch (const std::exception& e) {
        // Turns an exception from any command into a message and status 1, keeping 2 for usage
        // errors.
        Log::Error("quorvale-stages: {}", e.what());
        return 1;
    }
    return 0;
}
