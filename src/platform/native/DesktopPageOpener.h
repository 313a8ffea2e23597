#pragma once
// Opens store and web pages with the desktop's default handler, by running xdg-open with the
// address as its one argument: started directly with an argument vector, never through a shell,
// and only for addresses that cannot be taken for anything else.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvale {

class DesktopPageOpener {
public:
    // Starts a program from an argument vector (program first) without waiting for it; false when
    // it could not be started.
    using Launcher = std::function<bool(const std::vector<std::string>& argv)>;

    // Runs argv[0], looked up on PATH, in a detached process that is reaped at once.
    static bool SpawnDetached(const std::vector<std::string>& argv);

    // storePageBase: the http(s) address a package identifier is appended to for its store page.
    explicit DesktopPageOpener(std::string storePageBase, Launcher launcher = SpawnDetached);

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
};

}  // namespace quorvale
