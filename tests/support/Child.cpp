/*
 * Runs a test body in a forked child, if wanted as an unprivileged user, and brings its failure
 * text back through a pipe. The parent polls until the child ends or the deadline passes, and only
 * then reads the text. GiveToNobody prepares files for such a child by changing their owner.
 */
#include "support/Child.h"

#include <cerrno>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quorvale::test {

bool RunningAsRoot() { return geteuid() == 0; }

void GiveToNobody(const std::filesystem::path& path) {
    if (!RunningAsRoot()) return;
    std::error_code ec;
    // lchown changes a symbolic link itself, not its target, and symlink_status below likewise
    // keeps a linked directory from being walked.
    if (lchown(path.c_str(), kNobody, kNobody) != 0) return;
    if (!std::filesystem::is_directory(std::filesystem::symlink_status(path, ec))) return;
    for (auto it = std::filesystem::recursive_directory_iterator(path, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        (void)lchown(it->path().c_str(), kNobody, kNobody);
}

ChildOutcome RunInChild(const std::function<std::string()>& body, bool asNobody, std::chrono::milliseconds deadline) {
    ChildOutcome outcome;
    int channel[2];
    if (pipe(channel) != 0) {
        // Set here too, so that an unfinished outcome is left to mean a missed deadline.
        outcome.finished = true;
        outcome.failure = "pipe failed";
        return outcome;
    }
    const pid_t child = fork();
    if (child < 0) {
        close(channel[0]);
        close(channel[1]);
        outcome.finished = true;
        outcome.failure = "fork failed";
        return outcome;
    }
    if (child == 0) {
        close(channel[0]);
        std::string failure;
        // The group goes first, because after setuid the process may no longer change it. Without
        // root the body runs as the current user.
        if (asNobody && RunningAsRoot() && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) failure = "cannot drop to nobody";
        if (failure.empty()) failure = body();
        std::size_t written = 0;
        while (written < failure.size()) {
            const ssize_t n = write(channel[1], failure.data() + written, failure.size() - written);
            if (n <= 0) break;
            written += static_cast<std::size_t>(n);
        }
        // Ends the child without the exit handlers and buffered output it inherited from the
        // parent. The status is 0 even when the body failed; the text tells.
        _exit(0);
    }
    // While the parent held this end open, the read loop below would never see the end of the
    // pipe.
    close(channel[1]);
    const auto until = std::chrono::steady_clock::now() + deadline;
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > until) {
            kill(child, SIGKILL);
            // Collects the killed child so that it does not stay behind as a zombie.
            waitpid(child, &status, 0);
            close(channel[0]);
            return outcome;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    outcome.finished = true;
    char buffer[512];
    ssize_t n;
    while ((n = read(channel[0], buffer, sizeof buffer)) > 0) outcome.failure.append(buffer, static_cast<std::size_t>(n));
    close(channel[0]);
    // Catches a child that died before _exit(0), such as by a signal. The number is the raw wait
    // status: on Linux, exit code 1 shows as 256.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        outcome.failure += " (the child ended with status " + std::to_string(status) + ")";
    return outcome;
}

}  // namespace quorvale::test
