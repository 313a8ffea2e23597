#pragma once
// Small helpers offered to the screens: the screenshot routine, which saves the screen as a PNG
// file in the data folder, and three math operations.
#include "platform/timing/Routine.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quorvale {

class Ultility {
public:
    static constexpr const char* ScreenshotName = "velt_screenshot.png";

    // The folder for saved state and screenshots; the command sets it before the game starts.
    static void SetDataFolder(const std::filesystem::path& folder);
    static const std::filesystem::path& DataFolder();

    // Waits one frame, so that the frame on screen when it started has been drawn in full and
    // shown, then captures that frame and writes it as PNG to DataFolder()/ScreenshotName,
    // replacing any earlier file. Run it through a behaviour or the engine's routines.
    // `then`, when given, runs once the file has been written.
    static Routine Screenshot(std::function<void()> then = nullptr);

    // Where a player's own screenshots are kept (the desktop's pictures folder); none by default.
    static void SetPicturesFolder(std::optional<std::filesystem::path> folder);
    // Screenshot(), and a copy kept for the player under PicturesFolder/Quorvale with the time in
    // its name, never replacing an earlier one; a notice gives the copy's path (or why not).
    static Routine KeepScreenshot();
    // Where there is no folder to keep pictures in (the browser), the player's pictures are handed
    // to this instead (the page offers them as a download): the PNG's bytes and a file name; false
    // when it could not. None by default.
    using PictureOffer = std::function<bool(const std::vector<std::uint8_t>& png, const std::string& name)>;
    static void SetPictureOffer(PictureOffer offer);
    static const PictureOffer& OfferPicture();
    // A path as the player reads it: the home folder as ~.
    static std::string ShownPath(const std::filesystem::path& path);
    // The copy's name for a local time: Quorvale-2026-12-26_08-30-05.png.
    static std::string KeptScreenshotName(const std::tm& local);

    // y if x < y, otherwise x.
    static float MAX(float x, float y) { return x < y ? y : x; }
    // y if x > y, otherwise x.
    static float MIN(float x, float y) { return x > y ? y : x; }
    // The unit vector at angle a, in radians, from +x: (cos a, sin a).
    static glm::vec2 ForAngle(float a);
};

}  // namespace quorvale
