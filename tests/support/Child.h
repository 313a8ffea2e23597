#pragma once
// Runs a piece of a test in a forked child, so that a hang becomes a failure instead of a stuck
// suite, and so that it can run as an unprivileged user when the tests run as root (root reads and
// writes files whatever their mode says).
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

namespace quorvale::test {

struct ChildOutcome {
    bool finished = false;  // false: still running at the deadline, then killed
    std::string failure;    // what the body returned; empty when it passed
};

// The user an unprivileged child runs as when the tests run as root.
inline constexpr unsigned kNobody = 65534;

// True when the tests run as root.
bool RunningAsRoot();
// Hands path and everything under it to the unprivileged user, when running as root.
void GiveToNobody(const std::filesystem::path& path);

// Runs body in a child (as kNobody when asNobody and running as root); body returns an empty text
// when all went as expected, otherwise what went wrong.
ChildOutcome RunInChild(const std::function<std::string()>& body, bool asNobody,
                        std::chrono::milliseconds deadline = std::chrono::seconds(20));

}  // namespace quorvale::test
