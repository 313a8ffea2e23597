/*
 * Checks or encodes an address and hands it with xdg-open to a launcher, by default a fork and
 * exec in a separate process. Both kinds of page end in Open, which reports a failed start at once
 * and a failed run later, from the exit handler.
 */
#include "platform/native/DesktopPageOpener.h"
#include "platform/i18n/Translation.h"

#include "platform/log/Log.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <cstring>
#include <thread>
#include <utility>

namespace quorvale {

namespace {

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

}  // namespace

bool DesktopPageOpener::SpawnDetached(const std::vector<std::string>& argv, ExitHandler onExit) {
    if (argv.empty()) return false;
    std::vector<char*> args;
    // The pointers borrow the strings in argv, and the list is built before the fork so that the
    // child need not allocate memory.
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        // A new session detaches the child from the game's terminal, so Ctrl+C there does not
        // reach it.
        setsid();
        // Whatever the opener and the programs it starts print is theirs, not the game's.
        const int nothing = open("/dev/null", O_RDWR);
        if (nothing >= 0) {
            dup2(nothing, STDIN_FILENO);
            dup2(nothing, STDOUT_FILENO);
            dup2(nothing, STDERR_FILENO);
            // If open returned 0, 1 or 2, that descriptor is now one of the standard streams and
            // has to stay open.
            if (nothing > STDERR_FILENO) close(nothing);
        }
        execvp(args[0], args.data());
        // Reached when execvp fails. _exit skips the exit handlers and buffered output copied from
        // the game; Open reads 127 as a missing program.
        _exit(127);
    }
    // The waiting thread reaps the child, so it never lingers as a zombie of the game.
    std::thread([child, onExit = std::move(onExit)] {
        int status = 0;
        pid_t reaped = 0;
        // A signal can interrupt the wait, which is then started again.
        while ((reaped = waitpid(child, &status, 0)) < 0 && errno == EINTR) {
        }
        // An exit with 3 gives 3; a child killed by a signal gives -1.
        const int code = reaped == child && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (onExit) onExit(code);
    }).detach();
    // True means the fork worked; a program that cannot be run shows up later as status 127.
    return true;
}

DesktopPageOpener::DesktopPageOpener(std::string storePageBase, Launcher launcher)
    : _storePageBase(std::move(storePageBase)), _launcher(std::move(launcher)) {
    assert((_storePageBase == kSoftwareCentreBase || IsValidWebAddress(_storePageBase)) &&
           "the store page base is the software centre's or an http(s) address");
}

bool DesktopPageOpener::IsValidWebAddress(std::string_view url) {
    std::string_view rest;
    if (StartsWith(url, "https://"))
        rest = url.substr(8);
    else if (StartsWith(url, "http://"))
        rest = url.substr(7);
    else
        return false;
    if (rest.empty()) return false;
    // No blanks or control characters: the address must stay one plain token for the handler.
    for (const char c : url) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7f) return false;
    }
    return true;
}

std::string DesktopPageOpener::PercentEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : text) {
        // Unsigned, so that a byte above 0x7F gives a table index from 0 to 15 below. For example
        // '/' is 0x2F: the high half 2 and the low half 15 make "%2F".
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                           c == '_' || c == '-' || c == '~';
        if (plain) {
            encoded += c;
        } else {
            encoded += '%';
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 0x0F];
        }
    }
    return encoded;
}

bool DesktopPageOpener::OpenStorePage(std::string_view packageId) {
    if (packageId.empty()) {
        Log::Error("Store page not opened: the package identifier is empty");
        return false;
    }
    // Any byte outside the plain set is percent-encoded, so the identifier stays inside the query
    // of the fixed store address whatever it holds (a downloaded one may hold anything).
    return Open(_storePageBase + PercentEncode(packageId));
}

bool DesktopPageOpener::OpenWebPage(std::string_view url) {
    if (!IsValidWebAddress(url)) {
        Log::Error("Web page not opened: '{}' is not an http(s) address", url);
        return false;
    }
    return Open(std::string(url));
}

bool DesktopPageOpener::Open(const std::string& url) {
    // The exit handler can run after this opener has been moved or destroyed, so it takes copies
    // of the failure handler and the address.
    FailureHandler failed = _onFailure;
    const auto onExit = [failed, url](int status) {
        if (status == 0) return;
        Log::Info("xdg-open could not open {} (status {})", url, status);
        // TrNoop leaves the reason untranslated, for the receiver of the failure to translate.
        if (failed) failed(url, status == 127 ? TrNoop("xdg-open is not installed") : TrNoop("no program here opens it"));
    };
    // An empty launcher counts as a failed start.
    if (_launcher && _launcher({"xdg-open", url}, onExit)) return true;
    Log::Error("Could not start xdg-open for {}", url);
    if (_onFailure) _onFailure(url, TrNoop("xdg-open could not be started"));
    return false;
}

}  // namespace quorvale
