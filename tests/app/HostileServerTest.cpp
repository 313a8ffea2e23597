// The game run headless against an ad server and a cross-promotion server of our own on 127.0.0.1, each answering as a hostile one would: the game neither crashes nor holds the exit,
// and quits within a second of SIGTERM. Each case prints its row of the table: behaviour, what the
// game did, time to quit.
#include "support/LoopbackServer.h"
#include "support/TempDir.h"
#include "support/TestPng.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quorvale {
namespace {

using Clock = std::chrono::steady_clock;

// PlayAndQuit fills this in for one run. Exit codes lie between 0 and 255, so neither 999 nor a
// negated signal number can be mistaken for one.
struct GameRun {
    // Exit status, or the signal that ended it (as a negative number); 999 when it had to be killed.
    int status = 0;
    // Measured from just before SIGTERM to the moment the end is noticed; close to zero when the
    // game had already ended by itself.
    double secondsToQuit = 0.0;
    std::string err;
};

// Starts the game headless with env on top of ours, lets it play for `playFor`, sends SIGTERM and
// waits at most 10 s for it to go (then kills it).
GameRun PlayAndQuit(const std::map<std::string, std::string>& env, std::chrono::milliseconds playFor,
                const std::filesystem::path& dataDir) {
    // The file sits beside the data directory, not in it, so the game finds nothing there that the
    // test wrote. The parent directory must already exist.
    const std::string errPath = (dataDir.parent_path() / "stderr.txt").string();
    const pid_t child = fork();
    if (child == 0) {
        // A file takes whatever the game writes while the parent sleeps; a pipe that nobody reads
        // would fill up and block the game.
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(err, STDERR_FILENO);
        const int devNull = open("/dev/null", O_RDWR);
        dup2(devNull, STDIN_FILENO);
        dup2(devNull, STDOUT_FILENO);
        for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
        execl(QUORVALE_BINARY, QUORVALE_BINARY, "--headless", "--data-dir", dataDir.c_str(), nullptr);
        // Reached only when execl fails. _exit skips the exit handlers and stdio buffers copied
        // from the test process, and the resulting status 127 fails the test.
        _exit(127);
    }
    GameRun run;
    std::this_thread::sleep_for(playFor);
    int status = 0;
    // WNOHANG gives 0 while the game runs and its pid once it has ended. A game that died during
    // playFor is therefore reaped here and sent no signal, as its pid may by then belong to
    // another process.
    pid_t done = waitpid(child, &status, WNOHANG);
    const auto asked = Clock::now();
    if (done == 0) kill(child, SIGTERM);
    while (done == 0 && Clock::now() - asked < std::chrono::seconds(10)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        done = waitpid(child, &status, WNOHANG);
    }
    run.secondsToQuit = std::chrono::duration<double>(Clock::now() - asked).count();
    if (done == 0) {
        // SIGKILL cannot be caught, so the blocking wait that follows returns and leaves no zombie
        // behind.
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        run.status = 999;
    } else {
        // A normal exit with 0 gives 0, while a death by signal 11 gives -11. A game that let
        // SIGTERM kill it would give -15 and so fail as well.
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }
    std::ifstream in(errPath);
    std::stringstream text;
    text << in.rdbuf();
    run.err = text.str();
    return run;
}

// The name becomes the last part of the test's name, so it may hold only letters, digits and
// underscores. The behaviour is the text of the printed row.
struct HostileCase {
    const char* name;
    const char* behaviour;
    // Environment of the run; "{}" stands for the server's address.
    std::map<std::string, std::string> env;
};

class HostileServerTest : public ::testing::TestWithParam<HostileCase> {
protected:
    void SetUp() override {
        auto& routes = server.Routes();
        // This is well-formed JSON: 150,000 opening brackets followed by as many closing ones. A
        // parser that calls itself for each level would need that many stack frames.
        const std::string nested =
            R"([{"name": )" + std::string(150000, '[') + std::string(150000, ']') +
            R"(, "banner": "banner.png", "card": "card.png"}])";
        routes.Get("/nested/creatives.json", [this, nested](const httplib::Request&, httplib::Response& res) {
            ++requests;
            res.set_content(nested, "application/json");
        });
        const std::string pair = R"([{"name": "n", "banner": "banner.png", "card": "card.png"}])";
        // These two lists are not counted, so the number printed for the hanging and the text
        // chunk ads covers pictures alone.
        for (const char* prefix : {"/hang", "/bomb"})
            routes.Get(std::string(prefix) + "/creatives.json", [pair](const httplib::Request&, httplib::Response& res) {
                res.set_content(pair, "application/json");
            });
        std::string many = "[";
        // The first entry is {"banner": "b0.png", "card": "c.png"} and later ones start with a
        // comma. Banners differ while the card is shared, which makes 51 distinct pictures.
        for (int i = 0; i < 50; ++i)
            many += std::string(i ? "," : "") + R"({"banner": "b)" + std::to_string(i) + R"(.png", "card": "c.png"})";
        many += "]";
        routes.Get("/many/creatives.json", [this, many](const httplib::Request&, httplib::Response& res) {
            ++requests;
            res.set_content(many, "application/json");
        });
        routes.Get(R"(/many/.*\.png)", [this](const httplib::Request&, httplib::Response& res) {
            ++requests;
            res.status = 404;
        });
        // Holds a request for up to 6000 x 5 ms = 30 s, longer than the 1.5 s of play and the 10 s
        // wait together, so no answer comes while the game runs. Setting release ends the wait
        // early.
        const auto hang = [this](const httplib::Request&, httplib::Response& res) {
            ++requests;
            for (int i = 0; i < 6000 && !release; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            res.status = 503;
        };
        routes.Get(R"(/hang/.*\.png)", hang);
        routes.Get("/promo/document", [this](const httplib::Request&, httplib::Response& res) {
            ++requests;
            res.set_content("com.example.other", "text/plain");
        });
        // Inflating all 120 chunks would take about 948 MB for a single picture.
        const std::string bomb = test::MakeTextBombPng(64, 64, 120, 7'900'000);
        for (const char* path : {"/promo/picture.png", "/bomb/banner.png", "/bomb/card.png"})
            routes.Get(path, [this, bomb](const httplib::Request&, httplib::Response& res) {
                ++requests;
                res.set_content(bomb, "image/png");
            });
        ASSERT_TRUE(server.Start());
    }
    void TearDown() override {
        // Must come before Stop, so that handlers still hanging return instead of sleeping out
        // their 30 s.
        release = true;
        server.Stop();
    }

    // The handlers use release and requests, which are destroyed before the server, so TearDown
    // has to stop it first.
    test::LoopbackServer server;
    std::atomic<bool> release{false};
    std::atomic<int> requests{0};
};

TEST_P(HostileServerTest, TheGamePlaysOnAndQuitsWithinASecond) {
    const HostileCase& c = GetParam();
    std::map<std::string, std::string> env;
    // The cases are built before any server exists, so the address is put in here, on a copy. Only
    // the first "{}" of a value is replaced.
    for (auto [name, value] : c.env) {
        const auto at = value.find("{}");
        if (at != std::string::npos) value.replace(at, 2, server.Url(""));
        env[name] = value;
    }
    test::TempDir dir;
    const GameRun run = PlayAndQuit(env, std::chrono::milliseconds(1500), dir / "data");
    const bool crashed = run.status < 0;
    const std::string did = run.status == 999 ? "still running 10 s after SIGTERM"
                            : crashed         ? "killed by signal " + std::to_string(-run.status)
                                              : "played on, exit " + std::to_string(run.status);
    std::printf("| %s | %s; %d requests counted | %.2f s |\n", c.behaviour, did.c_str(), requests.load(),
                run.secondsToQuit);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_LT(run.secondsToQuit, 1.0) << run.err;
    // The list has 50 entries, yet the game may ask for eight pictures at most: failures at once
    // must not send it through the whole list.
    if (std::string(c.name) == "FailingPictures") {
        EXPECT_LE(requests.load(), 9) << "one list and eight pictures";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Servers, HostileServerTest,
    ::testing::Values(
        HostileCase{"NestedList", "creatives.json with a name nested 150,000 arrays deep",
                    {{"QUORVALE_AD_SERVER", "{}/nested"}}},
        HostileCase{"HangingPictures", "ad pictures that never answer", {{"QUORVALE_AD_SERVER", "{}/hang"}}},
        HostileCase{"FailingPictures", "a list of 50 creatives whose pictures all fail at once",
                    {{"QUORVALE_AD_SERVER", "{}/many"}}},
        HostileCase{"TextChunkAd", "ad pictures with 120 text chunks inflating to 7.9 MB each",
                    {{"QUORVALE_AD_SERVER", "{}/bomb"}}},
        HostileCase{"TextChunkPromotion", "a cross-promotion picture with 120 text chunks of 7.9 MB",
                    {{"QUORVALE_CROSS_PROMOTION_DOCUMENT", "{}/promo/document"},
                     {"QUORVALE_CROSS_PROMOTION_IMAGE", "{}/promo/picture.png"}}}),
    [](const ::testing::TestParamInfo<HostileCase>& caseInfo) { return std::string(caseInfo.param.name); });

}  // namespace
}  // namespace quorvale
