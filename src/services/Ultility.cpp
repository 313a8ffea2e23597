/*
 * Captures the frame on screen as PNG, writes it to the fixed file in the data folder and, for
 * KeepScreenshot, also hands out or saves a copy named by the time. Both routines ask the
 * ScreenCapture to keep the next frame, wait one frame, then read it through CaptureShownFrame;
 * that order has to stay. The data folder, the pictures folder and the picture offer are
 * process-wide settings in function-local statics, to be set before a routine or a path helper
 * reads them.
 */
#include "services/Ultility.h"
#include "platform/i18n/Translation.h"

#include "platform/files/DataFile.h"
#include "platform/log/Log.h"
#include "platform/native/NativeServices.h"
#include "platform/render/Png.h"
#include "platform/render/ScreenCapture.h"

#include <cmath>
#include <string>
#include <string_view>
#include <fmt/format.h>
#include <cstdlib>
#include <cstdint>
#include <utility>
#include <vector>

namespace quorvale {

namespace {
std::filesystem::path& Folder() {
    static std::filesystem::path folder;
    return folder;
}
}  // namespace

void Ultility::SetDataFolder(const std::filesystem::path& folder) { Folder() = folder; }

const std::filesystem::path& Ultility::DataFolder() { return Folder(); }

glm::vec2 Ultility::ForAngle(float a) { return {std::cos(a), std::sin(a)}; }

namespace {

// Without a value, KeepScreenshot stops after the shared file, unless an offer takes the picture.
std::optional<std::filesystem::path>& Pictures() {
    static std::optional<std::filesystem::path> folder;
    return folder;
}

// The frame last shown as PNG bytes; nothing, with an error line, when there is none.
std::optional<std::vector<std::uint8_t>> CaptureShownFrame() {
    Log::Info("Taking screenshot...");
    ScreenCapture* capture = ScreenCapture::Current();
    if (!capture) {
        Log::Error("Screenshot: there is no screen to capture");
        return std::nullopt;
    }
    RgbImage image = capture->ReadLastFrame();
    if (image.IsEmpty()) {
        Log::Error("Screenshot: no frame has been shown yet");
        return std::nullopt;
    }
    auto png = Png::Encode(image);
    image = RgbImage{};  // released before the file is written
    if (!png) Log::Error("Screenshot: the image could not be encoded as PNG");
    return png;
}

bool WriteShared(const std::vector<std::uint8_t>& png) {
    const std::filesystem::path path = Ultility::DataFolder() / Ultility::ScreenshotName;
    // Only ever a regular file: a FIFO or device planted under the name is refused, not waited on.
    std::string error;
    // A view of the bytes without a copy. The length is passed explicitly because PNG data
    // contains zero bytes, at which a C string would end.
    const std::string_view bytes(reinterpret_cast<const char*>(png.data()), png.size());
    if (WriteDataFile(path, bytes, false, error)) return true;
    Log::Error("Screenshot: cannot write {}: {}", path.string(), error);
    return false;
}

}  // namespace

void Ultility::SetPicturesFolder(std::optional<std::filesystem::path> folder) { Pictures() = std::move(folder); }

namespace {
Ultility::PictureOffer& Offer() {
    static Ultility::PictureOffer offer;
    return offer;
}
}  // namespace

void Ultility::SetPictureOffer(PictureOffer offer) { Offer() = std::move(offer); }

const Ultility::PictureOffer& Ultility::OfferPicture() { return Offer(); }

// With HOME as "/home/me/", the trailing slash is dropped and "/home/me/Pictures" becomes
// "~/Pictures". "/home/meg/x" stays whole, because the character after the prefix must be a slash.
// An unset or empty HOME leaves the path unchanged.
std::string Ultility::ShownPath(const std::filesystem::path& path) {
    const std::string text = path.string();
    const char* home = std::getenv("HOME");
    if (!home || !*home) return text;
    std::string prefix = home;
    while (prefix.size() > 1 && prefix.back() == '/') prefix.pop_back();
    if (text == prefix) return "~";
    if (text.size() > prefix.size() && text.compare(0, prefix.size(), prefix) == 0 && text[prefix.size()] == '/')
        return "~" + text.substr(prefix.size());
    return text;
}

std::string Ultility::KeptScreenshotName(const std::tm& local) {
    // A four-digit year gives 32 characters, so the name and its terminator fit; strftime leaves
    // the buffer's contents unspecified when they do not.
    char name[64];
    std::strftime(name, sizeof name, "Quorvale-%Y-%m-%d_%H-%M-%S.png", &local);
    return name;
}

Routine Ultility::Screenshot(std::function<void()> then) {
    // Asked for before the wait, so that the frame drawn meanwhile is the one kept.
    if (ScreenCapture* capture = ScreenCapture::Current()) capture->KeepNextFrame();
    co_await NextFrame();
    const auto png = CaptureShownFrame();
    // A failed capture or write ends the routine without calling `then`, so a caller must not
    // count on being called back.
    if (!png || !WriteShared(*png)) co_return;
    if (then) then();
}

Routine Ultility::KeepScreenshot() {
    if (ScreenCapture* capture = ScreenCapture::Current()) capture->KeepNextFrame();
    co_await NextFrame();
    const auto png = CaptureShownFrame();
    if (!png) co_return;
    // The result is ignored on purpose: WriteShared logs a failure, and the player's own copy is
    // still attempted.
    WriteShared(*png);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const std::string name = KeptScreenshotName(local);
    // The offer comes before the pictures folder: when both are set, nothing is saved in the
    // folder.
    if (Offer()) {
        if (Offer()(*png, name))
            Native::Services().ShowNotice(fmt::format(fmt::runtime(Tr("Screenshot offered as a download: {}")), name));
        else
            Native::Services().ShowNotice(Tr("The screenshot could not be offered as a download."));
        co_return;
    }
    if (!Pictures()) co_return;
    const std::filesystem::path folder = *Pictures() / "Quorvale";
    std::error_code error;
    // The error code keeps this from throwing inside the coroutine. A folder that could not be
    // made shows up below, when WriteFile fails and the player is told.
    std::filesystem::create_directories(folder, error);
    // For a repeated name the last four characters, ".png", are cut and put back after the number:
    // "..._08-30-05.png" becomes "..._08-30-05-2.png".
    std::filesystem::path path = folder / name;
    // Two in the same second: the second gets a number rather than replacing the first.
    for (int n = 2; std::filesystem::exists(path, error) && n < 100; ++n)
        path = folder / (name.substr(0, name.size() - 4) + "-" + std::to_string(n) + ".png");
    if (Png::WriteFile(*png, path)) {
        // Folder and name apart, so the notice can wrap between them.
        Native::Services().ShowNotice(
            fmt::format(fmt::runtime(Tr("Screenshot saved in {} as {}")), ShownPath(folder), path.filename().string()));
    } else {
        Log::Error("Screenshot: cannot write {}", path.string());
        Native::Services().ShowNotice(fmt::format(fmt::runtime(Tr("The screenshot could not be saved in {}.")), ShownPath(folder)));
    }
}

}  // namespace quorvale
