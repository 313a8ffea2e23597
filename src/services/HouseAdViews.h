#pragma once
// The house ad network's views: banner views (the strip at the bottom and the medium rectangle),
// interstitials and the rewarded video, as the game's ad controller uses them, and the pictures
// they put on the canvas. Loads go through the network; a full-screen ad shows on its
// HouseFullScreenAd.
#include "services/AdNetwork.h"
#include "services/HouseAdServer.h"

#include "platform/render/Label.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <memory>
#include <string>
#include <vector>

namespace quorvale {

class Engine;
class HouseAdNetwork;
class SceneObject;
class Transform;

// A line of a creative's words, drawn with the game's text over its picture so that it is in the
// player's language. Places are in the picture's own units (its SVG's), from its top-left corner.
struct CreativeWords {
    // The text as its catalogue has it, or, where it needs a number, what composes it.
    const char* text = nullptr;
    std::string (*compose)() = nullptr;
    // Where the line's baseline starts (left alignment) or is centred (centre alignment).
    glm::vec2 at{0.0f};
    // The widest the line may be, and its font size.
    float width = 0.0f;
    float size = 30.0f;
    bool bold = true;
    glm::vec4 color{1.0f};
    TextAlignment alignment = TextAlignment::Centre;
    // Lines the text may wrap onto before it shrinks.
    int lines = 1;

    // The words in the player's language.
    std::string Shown() const;
};

// A creative: the picture for cards (rectangle, interstitial) and the one for banner strips, and
// the words drawn over each.
struct HouseCreative {
    std::string name;
    std::string cardSprite;
    std::string bannerSprite;
    std::vector<CreativeWords> cardWords;
    std::vector<CreativeWords> bannerWords;
};

// The size of the creatives' pictures in their own units: cards, banner strips.
inline constexpr glm::vec2 kCardDesign{600.0f, 500.0f};
inline constexpr glm::vec2 kBannerDesign{750.0f, 100.0f};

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

// Adds the creative's picture to the object: a sprite for a house creative with its words as
// labels on child objects, or the decoded picture of a served one.
void AddPicture(SceneObject& object, const HouseAdLoad& load, bool banner, glm::vec2 centre, glm::vec2 box, int layer);
// The small orange "Ad" tag every creative carries in its top-left corner, over the picture.
void AddTag(Engine& engine, Transform* parent, const glm::vec2& topLeft, int creativeLayer);

}  // namespace houseads
}  // namespace quorvale
