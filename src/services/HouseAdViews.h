#pragma once
// The house ad network's views: banner views (the strip at the bottom and the medium rectangle),
// interstitials and the rewarded video, as the game's ad controller uses them, and the pictures
// they put on the canvas. Loads go through the network; a full-screen ad shows on its
// HouseFullScreenAd.
#include "services/AdNetwork.h"
#include "services/HouseAdServer.h"

#include <glm/vec2.hpp>

#include <memory>
#include <string>

namespace quorvale {

class Engine;
class HouseAdNetwork;
class SceneObject;
class Transform;

// A creative: the picture for cards (rectangle, interstitial) and the one for banner strips.
struct HouseCreative {
    std::string name;
    std::string cardSprite;
    std::string bannerSprite;
};

// What one load came to.
struct HouseAdLoad {
    bool filled = false;
    std::string error;
    int creative = 0;
    // The ad server's creatives the index points into; null for the house ones.
    std::shared_ptr<const ServedCreatives> served;
};

namespace houseads {

// The creatives served when no ad server is set, in turn.
const std::vector<HouseCreative>& Creatives();
// The name of the creative a load came to.
std::string CreativeName(const HouseAdLoad& load);

std::unique_ptr<AdBannerView> MakeBanner(HouseAdNetwork& network, AdSize size, AdPosition position);
std::unique_ptr<AdInterstitial> MakeInterstitial(HouseAdNetwork& network);
std::unique_ptr<AdRewardedVideo> MakeRewardedVideo(HouseAdNetwork& network);
// Banner views of this size whose ad is loaded and shown.
int BannersOnScreen(AdSize size);
// A banner's picture object is gone (a scene teardown took it).
void ForgetBannerObject(SceneObject& object);

// Adds the creative's picture to the object: a sprite for a house creative, the decoded picture
// for a served one.
void AddPicture(SceneObject& object, const HouseAdLoad& load, bool banner, glm::vec2 centre, glm::vec2 box, int layer);
// The small orange "Ad" tag every creative carries in its top-left corner, over the picture.
void AddTag(Engine& engine, Transform* parent, const glm::vec2& topLeft, int creativeLayer);

}  // namespace houseads
}  // namespace quorvale
