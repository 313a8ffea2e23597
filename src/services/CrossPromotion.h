#pragma once
// A cross-promotion banner: when its object starts it fetches a small document naming the app to
// promote (its whole body is the package identifier, neither parsed nor trimmed), then that app's
// picture, shows it and reveals `Content`. What it fetched is kept on the ads facade, so a later
// banner in the same run shows it at once without a request. A document naming nothing (empty, or
// the game itself) or a failed picture leaves the banner hidden, and the next start fetches again.
//
// The addresses come from QUORVALE_CROSS_PROMOTION_DOCUMENT and QUORVALE_CROSS_PROMOTION_IMAGE
// (http or https); with none set nothing is fetched and the banner stays hidden.
#include "platform/runtime/Behaviour.h"
#include "platform/timing/Routine.h"

#include <string>

namespace quorvale {

class HttpClient;
class ImageWidget;
class SceneObject;

class CrossPromotion : public Behaviour {
public:
    // The visible part, hidden by the scene; activated once a picture is there.
    SceneObject* Content = nullptr;
    std::string documentAddress;
    std::string imageAddress;

    CrossPromotion();
    void Start() override;

    // What the banner's download button does: the click event, then the promoted app's store page.
    static void OpenPromotedApp();

    // The client every banner fetches with, for the length of the run.
    static HttpClient& Client();

private:
    Routine GetRequest(std::string uri);
    Routine GetTexture();

    ImageWidget* _texture = nullptr;
};

}  // namespace quorvale
