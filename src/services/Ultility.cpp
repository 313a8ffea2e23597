#include "services/Ultility.h"

#include "platform/files/DataFile.h"
#include "platform/log/Log.h"
#include "platform/render/Png.h"
#include "platform/render/ScreenCapture.h"

#include <cmath>
#include <string>
#include <string_view>
#include <utility>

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

Routine Ultility::Screenshot() {
    if (ScreenCapture* capture = ScreenCapture::Current()) capture->KeepNextFrame();
    co_await NextFrame();
    Log::Info("Taking screenshot...");
    ScreenCapture* capture = ScreenCapture::Current();
    if (!capture) {
        Log::Error("Screenshot: there is no screen to capture");
        co_return;
    }
    RgbImage image = capture->ReadLastFrame();
    if (image.IsEmpty()) {
        Log::Error("Screenshot: no frame has been shown yet");
        co_return;
    }
    auto png = Png::Encode(image);
    image = RgbImage{};  // released before the file is written
    if (!png) {
        Log::Error("Screenshot: the image could not be encoded as PNG");
        co_return;
    }
    const std::filesystem::path path = DataFolder() / ScreenshotName;
    // Only ever a regular file: a FIFO or device planted under the name is refused, not waited on.
    std::string error;
    const std::string_view bytes(reinterpret_cast<const char*>(png->data()), png->size());
    if (!WriteDataFile(path, bytes, false, error)) Log::Error("Screenshot: cannot write {}: {}", path.string(), error);
}

}  // namespace quorvale
