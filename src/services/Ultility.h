#pragma once
// Small helpers offered to the screens: the screenshot routine, which saves the screen as a PNG
// file in the data folder, and three math operations.
#include "platform/timing/Routine.h"

#include <glm/vec2.hpp>

#include <filesystem>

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
    static Routine Screenshot();

    // y if x < y, otherwise x.
    static float MAX(float x, float y) { return x < y ? y : x; }
    // y if x > y, otherwise x.
    static float MIN(float x, float y) { return x > y ? y : x; }
    // The unit vector at angle a, in radians, from +x: (cos a, sin a).
    static glm::vec2 ForAngle(float a);
};

}  // namespace quorvale
