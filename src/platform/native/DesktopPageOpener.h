#pragma once
// Opens store and web pages with the desktop's default handler, by running xdg-open with the
// address as its one argument: started directly with an argument vector, never through a shell,
// and only for addresses that cannot be taken for anything else. Store pages are the desktop's
// software centre (appstream://ID) unless a web store is configured. The opener's output goes
// nowhere (never the game's stderr); when it cannot be started or ends in failure, the failure
// handler hears of it, possibly from another thread.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvale {

class DesktopPageOpener {
public:
    // Called with a program's exit status once it has ended (-1 when it did not end normally).
    using ExitHandler = std::function<void(int status)>;
    // Starts a program from an argument vector (program first) without waiting for it; false when
    // it could not be started. onExit, when set, hears how it ended, from another thread.
    using Launcher = std::function<bool(const std::vector<std::string>& argv, ExitHandler onExit)>;
    // Told the address that did not open and why.
    using FailureHandler = std::function<void(const std::string& address, const std::string& why)>;

    // The store page base of the desktop's software centre.
    static constexpr const char* kSoftwareCentreBase = "appstream://";

    // Runs argv[0], looked up on PATH, in a process of its own with its input and output on
    // /dev/null; a thread waits for it and hands its status to onExit.
    static bool SpawnDetached(const std::vector<std::string>& argv, ExitHandler onExit = nullptr);

    // storePageBase: the software centre's or an http(s) address a package identifier is
    // appended to for its store page.
    explicit DesktopPageOpener(std::string storePageBase, Launcher launcher = SpawnDetached);

    void SetFailureHandler(FailureHandler handler) { _onFailure = std::move(handler); }

    // Opens the store base address followed by the identifier, percent-encoded. False, with an
    // error line, for an empty identifier or when the opener fails.
    bool OpenStorePage(std::string_view packageId);
    // False, with an error line, for anything but a plain http(s) address or when the opener fails.
    bool OpenWebPage(std::string_view url);

    // Every byte outside A-Z a-z 0-9 . _ - ~ as %XX.
    static std::string PercentEncode(std::string_view text);
    static bool IsValidWebAddress(std::string_view url);

private:
    bool Open(const std::string& url);

    std::string _storePageBase;
    Launcher _launcher;
    FailureHandler _onFailure;
};

}  // namespace quorvale
