// Each end-to-end test process draws on an X server of its own, so that tests running side by
// side never share a screen, its focus or its pointer. When Xvfb is installed it is started on the
// first free display number (it says which through -displayfd) and DISPLAY names it for the games
// the test starts; without Xvfb the display the tests were given is used as it is. The screen
// is just large enough for the 450 x 800 window. The games'
// cache folder is a fresh one too, so a test neither writes into the user's cache nor depends on
// what an earlier run left there.
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quorvale::test {
namespace {

std::filesystem::path FindProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const std::filesystem::path candidate = std::filesystem::path(folder.empty() ? "." : folder) / name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

class PrivateSession : public ::testing::Environment {
public:
    void SetUp() override {
        _cache = std::make_unique<TempDir>();
        setenv("XDG_CACHE_HOME", _cache->Path().c_str(), 1);
        const std::filesystem::path xvfb = FindProgram("Xvfb");
        if (xvfb.empty()) return;
        int pipeFds[2];
        if (pipe(pipeFds) != 0) return;
        _server = fork();
        if (_server == 0) {
            // The server goes with the test, however the test ends.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            close(pipeFds[0]);
            const int devNull = open("/dev/null", O_RDWR);
            dup2(devNull, STDIN_FILENO);
            dup2(devNull, STDOUT_FILENO);
            dup2(devNull, STDERR_FILENO);
            const std::string fd = std::to_string(pipeFds[1]);
            execl(xvfb.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x1000x24", "-nolisten", "tcp",
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        close(pipeFds[1]);
        std::string number;
        pollfd ready{pipeFds[0], POLLIN, 0};
        // The server writes its display number once it accepts connections.
        while (_server > 0 && poll(&ready, 1, 20'000) > 0) {
            char c = 0;
            if (read(pipeFds[0], &c, 1) != 1 || c == '\n') break;
            number += c;
        }
        close(pipeFds[0]);
        if (number.empty()) {
            Stop();
            return;
        }
        setenv("DISPLAY", (":" + number).c_str(), 1);
    }

    void TearDown() override {
        Stop();
        _cache.reset();
    }

private:
    void Stop() {
        if (_server <= 0) return;
        kill(_server, SIGTERM);
        waitpid(_server, nullptr, 0);
        _server = -1;
    }

    pid_t _server = -1;
    std::unique_ptr<TempDir> _cache;
};

[[maybe_unused]] ::testing::Environment* const g_session = ::testing::AddGlobalTestEnvironment(new PrivateSession);

}  // namespace
}  // namespace quorvale::test
