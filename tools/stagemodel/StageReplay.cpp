/*
 * Starts the game as a child process with a move sequence, collects what it prints, reads the JSON
 * answer from it and lists where that answer departs from the model's own play. RunReplay gathers
 * the two output streams under one deadline and hands the text to ParseReplay, which can also be
 * used alone. A game that cannot be run or read is reported in the result: ran stays false, error
 * says why, and CompareReplay then returns that error as its single difference.
 */
#include "stagemodel/StageReplay.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quorvale::stages {

namespace {

using Json = nlohmann::json;

// The game's answer is small; anything past these is dropped, which bounds the memory a run takes.
constexpr std::size_t MAX_STDOUT = 4 << 20;
constexpr std::size_t MAX_STDERR_TAIL = 2048;

std::string_view GameOutcomeName(Outcome outcome) {
    // The model's "hung" (a rock that never stops) is an undecided stage in the game.
    return outcome == Outcome::Hung ? "undecided" : OutcomeName(outcome);
}

// A number field; missing or null (as for the rating of a stage not cleared) gives the fallback.
template <class T>
T Number(const Json& root, const char* key, T fallback) {
    const auto it = root.find(key);
    if (it == root.end() || it->is_null()) return fallback;
    return it->get<T>();
}

}  // namespace

ReplayResult ParseReplay(const std::string& text) {
    ReplayResult r;
    Json root;
    try {
        root = Json::parse(text);
    } catch (const std::exception&) {
        // Tolerate lines before the answer: take the last line that holds an object.
        const auto at = text.rfind("\n{");
        // Without a line that begins with a brace the empty string is parsed, which throws and so
        // ends in the same error return. Otherwise everything from that brace to the end must be
        // one JSON value: a log line followed by the answer is read, but text after the closing
        // brace is refused.
        try {
            root = Json::parse(at == std::string::npos ? std::string{} : text.substr(at + 1));
        } catch (const std::exception& e) {
            r.error = fmt::format("the game's output is not a JSON object: {}", e.what());
            return r;
        }
    }
    // Only outcome is required; the other fields keep their defaults when absent. ran is set last,
    // so an exception on the way leaves it false even though earlier fields may already be filled.
    try {
        if (!root.is_object()) throw std::runtime_error("not an object");
        r.outcome = root.at("outcome").get<std::string>();
        r.coins = Number(root, "coins", 0);
        r.target = Number(root, "target", 0);
        r.time = Number(root, "time", 0.0);
        if (root.contains("piece") && root["piece"].is_array() && root["piece"].size() == 2) {
            // Coordinates may come as fractions; rounding to the nearest cell turns 2.98 into 3,
            // where a plain cast would give 2.
            r.piece = {static_cast<int>(std::lround(root["piece"][0].get<double>())),
                       static_cast<int>(std::lround(root["piece"][1].get<double>()))};
        }
        // Walls added where floor fell: a count, or the list of their cells.
        if (root.contains("walls_added")) {
            const Json& walls = root["walls_added"];
            r.wallsAdded = walls.is_array() ? static_cast<int>(walls.size()) : walls.get<int>();
        }
        r.rating = Number(root, "rating", 0);
        if (root.contains("moves") && root["moves"].is_array()) {
            for (const Json& m : root["moves"]) {
                r.moves.push_back({m.value("move", std::string{}), m.value("result", std::string{})});
            }
        }
        r.ran = true;
    } catch (const std::exception& e) {
        r.error = fmt::format("the game's answer lacks a field or has a wrong type: {}", e.what());
    }
    return r;
}

ReplayResult RunReplay(const std::filesystem::path& game, const ReplayRequest& request) {
    ReplayResult failed;
    if (access(game.c_str(), X_OK) != 0) {
        failed.error = fmt::format("the game binary {} cannot be run: {}", game.string(), std::strerror(errno));
        return failed;
    }
    std::vector<std::string> args{game.string(), "--headless"};
    if (request.stage) args.insert(args.end(), {"--stage", std::to_string(*request.stage)});
    if (request.stageFile) args.insert(args.end(), {"--stage-file", request.stageFile->string()});
    args.insert(args.end(), {"--moves", request.moves, "--json"});

    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) {
        failed.error = "cannot make a pipe";
        return failed;
    }
    const pid_t child = fork();
    if (child < 0) {
        failed.error = "cannot start the game";
        return failed;
    }
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        close(out[0]);
        close(out[1]);
        close(err[0]);
        close(err[1]);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and stream buffers
        // inherited from the parent, and 127 shows up later as the exit status in the error text.
        _exit(127);
    }
    // The parent must drop its write ends: a read reports end of file only once every copy is
    // closed, and the loop below would otherwise run until the deadline.
    close(out[1]);
    close(err[1]);

    std::string stdoutText, stderrTail;
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(static_cast<long>(request.timeoutSeconds * 1000.0));
    bool timedOut = false;
    // Both pipes are watched together, because a child blocked on a full stderr pipe would never
    // finish its stdout.
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    int open = 2;
    char buffer[8192];
    while (open > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        const int ready = poll(fds, 2, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        // Zero means poll ran out of time; the deadline check at the top of the loop then decides
        // whether to stop.
        if (ready <= 0) continue;
        for (pollfd& f : fds) {
            if (f.fd < 0 || !(f.revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const ssize_t n = read(f.fd, buffer, sizeof buffer);
            if (n <= 0) {
                close(f.fd);
                // poll skips negative descriptors, so the closed stream stays in the array without
                // being reported again.
                f.fd = -1;
                --open;
                continue;
            }
            if (f.fd == out[0]) {
                // The size is tested before the append, so the text can pass the limit by less
                // than one buffer. Reading goes on afterwards and the bytes are discarded, which
                // keeps the child from blocking.
                if (stdoutText.size() < MAX_STDOUT) stdoutText.append(buffer, static_cast<std::size_t>(n));
            } else {
                stderrTail.append(buffer, static_cast<std::size_t>(n));
                if (stderrTail.size() > MAX_STDERR_TAIL) stderrTail.erase(0, stderrTail.size() - MAX_STDERR_TAIL);
            }
        }
    }
    for (pollfd& f : fds) {
        if (f.fd >= 0) close(f.fd);
    }
    // The kill has to come before the wait, which would otherwise block on a game still running;
    // the wait follows in both cases so that no zombie remains.
    if (timedOut) kill(child, SIGKILL);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (timedOut) {
        failed.error = fmt::format("the game did not answer within {} s", request.timeoutSeconds);
        return failed;
    }
    ReplayResult r = ParseReplay(stdoutText);
    // The exit status is used only when no answer could be read: a readable answer from a game
    // that exits non-zero is still accepted. A child ended by a signal is shown as -1.
    if (!r.ran) {
        const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        while (!stderrTail.empty() && (stderrTail.back() == '\n' || stderrTail.back() == '\r')) stderrTail.pop_back();
        r.error += fmt::format(" (exit status {}{}{})", code, stderrTail.empty() ? "" : "; stderr: ", stderrTail);
    }
    return r;
}

std::vector<std::string> CompareReplay(const StageModel& model, const PlayResult& play, const ReplayResult& game,
                                       const ReplayCheck& check) {
    std::vector<std::string> diffs;
    if (!game.ran) return {game.error};
    const std::string_view outcome = GameOutcomeName(play.outcome);
    if (game.outcome != outcome) diffs.push_back(fmt::format("outcome: model {}, game {}", outcome, game.outcome));
    if (game.coins != play.coins) diffs.push_back(fmt::format("coins: model {}, game {}", play.coins, game.coins));
    if (game.target != model.CoinCount()) {
        diffs.push_back(fmt::format("coin target: model {}, game {}", model.CoinCount(), game.target));
    }
    if (!(game.piece == play.finalCell)) {
        diffs.push_back(fmt::format("final cell: model ({}, {}), game ({}, {})", play.finalCell.x, play.finalCell.z,
                                    game.piece.x, game.piece.z));
    }
    if (check.compareMoves) {
        // Missing moves give one line here and the shared beginning is still compared below; moves
        // the game reports beyond the model's are not listed.
        if (game.moves.size() < play.steps.size()) {
            diffs.push_back(fmt::format("moves: the game reported {} of {}", game.moves.size(), play.steps.size()));
        }
        for (std::size_t i = 0; i < play.steps.size() && i < game.moves.size(); ++i) {
            const std::string_view expected = MoveResultName(play.steps[i].result);
            if (game.moves[i].result != expected) {
                diffs.push_back(fmt::format("move {} ({}): model {}, game {}", i + 1, game.moves[i].move, expected,
                                            game.moves[i].result));
            }
        }
    }
    if (check.compareTime) {
        // Ten moves allow 0.1 + 0.05 * 10 = 0.6 s either way.
        const double tolerance = REPLAY_TIME_OVERALL + REPLAY_TIME_PER_MOVE * play.movesUsed;
        const double delta = game.time - play.seconds;
        if (std::fabs(delta) > tolerance) {
            diffs.push_back(fmt::format("time: model {:.3f} s, game {:.3f} s, difference {:+.3f} s beyond {:.3f} s",
                                        play.seconds, game.time, delta, tolerance));
        }
    }
    return diffs;
}

}  // namespace quorvale::stages
