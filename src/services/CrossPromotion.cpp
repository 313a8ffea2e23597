/*
 * Shows a promoted app's picture and opens its store page. Start reuses the identifier and picture
 * held by AdsController when both are there; otherwise GetRequest fetches the identifier,
 * GetTexture the picture, and both are stored for the next scene. Content is switched on only
 * after a picture is available, so a failure at either step leaves it as it was. A click takes the
 * identifier from the same facade.
 */
#include "services/CrossPromotion.h"

#include "platform/log/Log.h"
#include "platform/native/NativeServices.h"
#include "platform/net/HttpClient.h"
#include "platform/runtime/SceneObject.h"
#include "platform/runtime/Transform.h"
#include "platform/ui/ImageWidget.h"
#include "services/AdsController.h"
#include "services/Config.h"

#include <cstdlib>

namespace quorvale {

namespace {

// An unset variable becomes an empty string, since a std::string must not be built from a null
// pointer.
std::string Setting(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The first image widget on the object or below it, the object first, then depth first.
ImageWidget* FirstImageWidget(const SceneObject& object) {
    if (auto* widget = object.GetComponent<ImageWidget>()) return widget;
    for (const Transform* child : object.GetTransform().Children())
        if (ImageWidget* found = FirstImageWidget(child->Object())) return found;
    return nullptr;
}

}  // namespace

CrossPromotion::CrossPromotion()
    : documentAddress(Setting("QUORVALE_CROSS_PROMOTION_DOCUMENT")),
      imageAddress(Setting("QUORVALE_CROSS_PROMOTION_IMAGE")) {}

HttpClient& CrossPromotion::Client() {
    // Small pictures and a one-line document: a tight cap and short timeouts.
    static HttpClient client(HttpLimits{4000, 10000, 2 * 1024 * 1024, 3});
    return client;
}

void CrossPromotion::Start() {
    _texture = FirstImageWidget(Object());
    AdsController* ads = AdsController::Instance();
    // Both must be present: GetRequest stores the identifier before the picture is fetched, so an
    // identifier alone means the picture is still missing.
    if (!ads || !ads->CrossPromotionBundle || !ads->CrossPromotionTexture) {
        StartRoutine(GetRequest(documentAddress));
        return;
    }
    const RgbaImage& image = *ads->CrossPromotionTexture;
    if (_texture) _texture->SetPixels(image.width, image.height, image.pixels);
    if (Content) Content->SetActive(true);
}

// The address is taken by value so that the coroutine keeps its own copy across the wait.
Routine CrossPromotion::GetRequest(std::string uri) {
    if (uri.empty()) co_return;
    const HttpResponse response = co_await Client().Get(uri);
    if (response.networkError) co_return;
    AdsController* ads = AdsController::Instance();
    if (!ads) co_return;
    // An error status is no error here: its body is stored like any other.
    ads->CrossPromotionBundle = response.body;
    // The identifier is stored either way, but the game does not promote itself: for its own
    // package no picture is requested.
    if (!response.body.empty() && response.body != Config::Package) StartRoutine(GetTexture());
}

Routine CrossPromotion::GetTexture() {
    // Fetched and decoded on the client's worker: a hostile picture costs the main thread nothing.
    PictureResponse response = co_await Client().GetPicture(imageAddress, PngLimits{2048, 2048});
    if (!response.image) {
        Log::Info("{}", response.error);
        co_return;
    }
    auto& decoded = response.image;
    if (_texture) _texture->SetPixels(decoded->width, decoded->height, decoded->rgba);
    if (AdsController* ads = AdsController::Instance()) {
        RgbaImage image;
        // The facade keeps what the widget holds after SetPixels, ready for a later Start to hand
        // back. Without a widget nothing else needs the decoded bytes, so they are moved.
        if (_texture) {
            image.width = _texture->PixelWidth();
            image.height = _texture->PixelHeight();
            image.pixels = _texture->Pixels();
        } else {
            image = RgbaImage{decoded->width, decoded->height, std::move(decoded->rgba)};
        }
        ads->CrossPromotionTexture = std::move(image);
    }
    if (Content) Content->SetActive(true);
}

void CrossPromotion::OpenPromotedApp() {
    AdsController* ads = AdsController::Instance();
    if (!ads) return;
    ads->LogEvent("CROSS_PROMOTION_CLICK");
    Native::Services().OpenStorePage(ads->CrossPromotionBundle.value_or(""));
}

}  // namespace quorvale
