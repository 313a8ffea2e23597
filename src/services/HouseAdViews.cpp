/*
 * Implements the ad controller's views on top of HouseAdNetwork and draws the creatives they show.
 * A view asks the network for a load; a banner builds its picture from the outcome at once, while
 * an interstitial or video stores it until Show hands it to the full-screen ad. The network may
 * call back after a view has gone, so each callback holds a weak reference to the view's life
 * token and does nothing once that has expired. Banners are also kept in a shared list, through
 * which they are counted and told of destroyed objects.
 */
#include "services/HouseAdViews.h"

#include "platform/i18n/Translation.h"
#include "platform/render/Label.h"
#include "platform/render/Panel.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/SceneObject.h"
#include "platform/ui/ImageWidget.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/TextFit.h"
#include "services/HouseAdNetwork.h"

#include "core/Stage.h"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

namespace quorvale {

// A composer wins over the plain text, which is null in the entries that have one. Both are
// evaluated on each call, so the words follow the language at the time the picture is built.
std::string CreativeWords::Shown() const { return compose ? compose() : Tr(text); }

}  // namespace quorvale

namespace quorvale::houseads {

namespace {

const glm::vec4 kTagColour{0.98f, 0.98f, 1.0f, 1.0f};
const glm::vec4 kTagBack{0.93f, 0.55f, 0.18f, 1.0f};
// The creatives' ink: headline, the line under it, the words on a button.
const glm::vec4 kHeadline{0.20f, 0.224f, 0.361f, 1.0f};
const glm::vec4 kSubline{0.353f, 0.376f, 0.51f, 1.0f};
const glm::vec4 kOnButton{1.0f, 1.0f, 1.0f, 1.0f};
// A line's middle lies this share of its font size above its baseline (the font's ascent less
// half its height), which is where a label centres it.
constexpr float kMiddleOverBaseline = 0.35f;

// Keeps the wish to be shown (_shown) apart from the picture (_root), so Show and Hide work before
// a load has come in and the wish carries over to each new picture.
class HouseBannerView : public AdBannerView {
public:
    HouseBannerView(HouseAdNetwork& network, AdSize size, AdPosition position)
        : _network(network), _size(size), _position(position) {}

    void LoadAd(const AdRequest&) override {
        // The callback captures a raw this, so the token has to be tested before any member is
        // touched.
        std::weak_ptr<char> life = _life;
        _network.RequestLoad([this, life](const HouseAdLoad& outcome) {
            if (life.expired()) return;
            if (!outcome.filled) {
                if (OnAdFailedToLoad) OnAdFailedToLoad(outcome.error);
                return;
            }
            // The old picture goes only once a new one has been filled; a failed load returns
            // above and leaves the old one in place.
            if (_root) Engine::Current()->Destroy(*_root);
            _root = _network.BuildInline(_size, _position, outcome);
            // Applies a Show or Hide that came before the load did; without it a hidden banner
            // would appear as soon as it loaded.
            _root->SetActive(_shown);
            if (OnAdLoaded) OnAdLoaded();
        });
    }
    void Show() override {
        _shown = true;
        if (_root) _root->SetActive(true);
    }
    void Hide() override {
        _shown = false;
        if (_root) _root->SetActive(false);
    }
    // Drops the pointer without destroying anything, since the object is already going. Other
    // views' objects do not match and are ignored.
    void Forget(SceneObject& object) {
        if (&object == _root) _root = nullptr;
    }
    bool IsOnScreen() const { return _root && _shown; }
    AdSize Size() const { return _size; }

private:
    HouseAdNetwork& _network;
    AdSize _size;
    AdPosition _position;
    SceneObject* _root = nullptr;
    bool _shown = false;
    std::shared_ptr<char> _life = std::make_shared<char>();
};

// Holds one load at a time: a fill is stored and seen through IsLoaded, Show uses it up, and the
// next Show needs another LoadAd. A failed load leaves an earlier fill as it was. After Destroy,
// late fills are ignored and IsLoaded stays false.
class HouseInterstitial : public AdInterstitial {
public:
    explicit HouseInterstitial(HouseAdNetwork& network) : _network(network) {}

    void LoadAd(const AdRequest&) override {
        std::weak_ptr<char> life = _life;
        _network.RequestLoad([this, life](const HouseAdLoad& outcome) {
            // The token comes first because _destroyed is itself read through this.
            if (life.expired() || _destroyed) return;
            if (!outcome.filled) {
                if (OnAdFailedToLoad) OnAdFailedToLoad(outcome.error);
                return;
            }
            _loaded = true;
            _creative = outcome;
        });
    }
    bool IsLoaded() const override { return _loaded && !_destroyed; }
    void Show() override {
        // While another full-screen ad is up this returns before _loaded is cleared, so the fill
        // is kept for a later Show.
        if (!IsLoaded() || _network.IsFullScreenShowing()) return;
        _loaded = false;
        std::weak_ptr<char> life = _life;
        _network.OpenFullScreen(
            _creative, false,
            [this, life] {
                if (!life.expired() && OnAdClosed) OnAdClosed();
            },
            {});
        if (OnAdOpening) OnAdOpening();
    }
    void Destroy() override {
        _destroyed = true;
        _loaded = false;
    }

private:
    HouseAdNetwork& _network;
    bool _loaded = false;
    bool _destroyed = false;
    HouseAdLoad _creative;
    std::shared_ptr<char> _life = std::make_shared<char>();
};

// Works like the interstitial, with a second callback for the reward. The full-screen ad calls
// that one when the countdown ends and drops it if the ad is closed earlier, so a video cut short
// gives no reward.
class HouseRewardedVideo : public AdRewardedVideo {
public:
    explicit HouseRewardedVideo(HouseAdNetwork& network) : _network(network) {}

    void LoadAd(const AdRequest&, const std::string&) override {
        std::weak_ptr<char> life = _life;
        _network.RequestLoad([this, life](const HouseAdLoad& outcome) {
            if (life.expired()) return;
            if (!outcome.filled) {
                if (OnAdFailedToLoad) OnAdFailedToLoad(outcome.error);
                return;
            }
            _loaded = true;
            _creative = outcome;
        });
    }
    bool IsLoaded() const override { return _loaded; }
    void Show() override {
        if (!_loaded || _network.IsFullScreenShowing()) return;
        _loaded = false;
        std::weak_ptr<char> life = _life;
        _network.OpenFullScreen(
            _creative, true,
            [this, life] {
                if (!life.expired() && OnAdClosed) OnAdClosed();
            },
            [this, life] {
                // The reward's type and amount are fixed here and do not depend on which creative
                // was shown.
                if (!life.expired() && OnAdRewarded) OnAdRewarded("stage_hint", 1.0);
            });
    }

private:
    HouseAdNetwork& _network;
    bool _loaded = false;
    HouseAdLoad _creative;
    std::shared_ptr<char> _life = std::make_shared<char>();
};

// Holds raw pointers without owning them. MakeBanner adds a view and the view's destructor takes
// it out, which keeps the walks below off dead views.
std::vector<HouseBannerView*>& LiveBanners() {
    static std::vector<HouseBannerView*> banners;
    return banners;
}

// A banner view that the network can tell when its picture's object goes.
class TrackedBannerView : public HouseBannerView {
public:
    using HouseBannerView::HouseBannerView;
    ~TrackedBannerView() override { std::erase(LiveBanners(), this); }
};

}  // namespace

// Entries are filled by position, so the order of the fields in CreativeWords and HouseCreative
// matters here. A line gives either a text or a composer and leaves the other null. A load without
// served creatives holds an index into this list, so reordering it changes which creative an index
// means.
const std::vector<HouseCreative>& Creatives() {
    using enum TextAlignment;
    // The places, sizes and inks are the ones the pictures were drawn for: the words sit where
    // the pictures leave room for them (the button's words inside the button).
    static const std::vector<HouseCreative> creatives{
        {"rate-us",
         "ad_house_rate",
         "ad_house_rate_banner",
         {{TrNoop("Enjoying Quorvale?"), nullptr, {300.0f, 340.0f}, 580.0f, 52.0f, true, kHeadline, Centre},
          {TrNoop("Tell us with a rating"), nullptr, {300.0f, 392.0f}, 580.0f, 30.0f, false, kSubline, Centre},
          {TrNoop("Rate us"), nullptr, {300.0f, 455.0f}, 200.0f, 30.0f, true, kOnButton, Centre}},
         {{TrNoop("Enjoying Quorvale?"), nullptr, {190.0f, 66.0f}, 368.0f, 34.0f, true, kHeadline, Left},
          {TrNoop("Rate us"), nullptr, {640.0f, 61.0f}, 148.0f, 26.0f, true, kOnButton, Centre}}},
        {"stage-grid",
         "ad_house_grid",
         "ad_house_grid_banner",
         {{nullptr,
           [] { return fmt::format(fmt::runtime(TrN("{} stage to clear", "{} stages to clear", STAGE_COUNT)), STAGE_COUNT); },
           {300.0f, 374.0f}, 580.0f, 50.0f, true, kHeadline, Centre},
          {TrNoop("Pick any open one from the grid"), nullptr, {300.0f, 424.0f}, 580.0f, 30.0f, false, kSubline,
           Centre}},
         {{nullptr,
           [] {
               // TrN picks the plural form for STAGE_COUNT and fmt then puts the number in. The
               // pattern is known only at run time, hence fmt::runtime.
               return fmt::format(
                   fmt::runtime(TrN("{} stage to clear: pick one", "{} stages to clear: pick one", STAGE_COUNT)),
                   STAGE_COUNT);
           },
           {190.0f, 66.0f}, 540.0f, 34.0f, true, kHeadline, Left, 2}}},
    };
    return creatives;
}

// The index belongs to the served list when there is one and to Creatives() otherwise. It is not
// range-checked, so the load must be a filled one.
std::string CreativeName(const HouseAdLoad& load) {
    return load.served ? (*load.served)[static_cast<std::size_t>(load.creative)].name
                       : Creatives()[static_cast<std::size_t>(load.creative)].name;
}

// The listed pointer stays valid when the caller moves the unique_ptr about, because the view
// itself does not move.
std::unique_ptr<AdBannerView> MakeBanner(HouseAdNetwork& network, AdSize size, AdPosition position) {
    auto view = std::make_unique<TrackedBannerView>(network, size, position);
    LiveBanners().push_back(view.get());
    return view;
}

std::unique_ptr<AdInterstitial> MakeInterstitial(HouseAdNetwork& network) {
    return std::make_unique<HouseInterstitial>(network);
}

std::unique_ptr<AdRewardedVideo> MakeRewardedVideo(HouseAdNetwork& network) {
    return std::make_unique<HouseRewardedVideo>(network);
}

int BannersOnScreen(AdSize size) {
    return static_cast<int>(std::count_if(LiveBanners().begin(), LiveBanners().end(), [size](const HouseBannerView* view) {
        return view->Size() == size && view->IsOnScreen();
    }));
}

// Every view is asked, as the list does not record which object belongs to which view.
void ForgetBannerObject(SceneObject& object) {
    for (HouseBannerView* view : LiveBanners()) view->Forget(object);
}

// A served creative is pixels alone and returns early; a house creative is a sprite with its words
// laid over it as labels. The centre and box are in canvas units, and the load must be a filled
// one, since its index is used unchecked.
void AddPicture(SceneObject& object, const HouseAdLoad& outcome, bool banner, glm::vec2 centre, glm::vec2 box, int layer) {
    if (outcome.served) {
        const ServedCreative& art = (*outcome.served)[static_cast<std::size_t>(outcome.creative)];
        auto& picture = object.AddComponent<ImageWidget>();
        if (banner)
            picture.SetPixels(art.bannerWidth, art.bannerHeight, art.banner);
        else
            picture.SetPixels(art.cardWidth, art.cardHeight, art.card);
        picture.position = centre;
        picture.size = box;
        picture.layer = layer;
        return;
    }
    const HouseCreative& art = Creatives()[static_cast<std::size_t>(outcome.creative)];
    auto& picture = object.AddComponent<Sprite>();
    picture.spriteName = banner ? art.bannerSprite : art.cardSprite;
    picture.position = centre;
    picture.size = box;
    picture.layer = layer;
    // The words, placed as in the picture's own units and scaled with it.
    const glm::vec2 scale = box / (banner ? kBannerDesign : kCardDesign);
    // The canvas has y going up, while the words are measured downwards from the picture's top,
    // hence the plus here and the minus on words.at.y below.
    const glm::vec2 topLeft = centre + glm::vec2(-box.x, box.y) * 0.5f;
    for (const CreativeWords& words : banner ? art.bannerWords : art.cardWords) {
        auto& label = Engine::Current()->CreateObject("Ad Words", &object.GetTransform()).AddComponent<Label>();
        label.text = words.Shown();
        // In a 624 by 520 box a card's scale is 1.04, so a headline at (300, 340) lands 312 right
        // of the left edge, which is the middle, and 353.6 below the top.
        const glm::vec2 baseline = topLeft + glm::vec2(words.at.x * scale.x, -words.at.y * scale.y);
        label.size = words.size * scale.y;
        // Raises the label from the baseline to the line's middle: for size 52 at scale 1.04 the
        // label size is 54.08 and the shift about 18.9.
        label.position = baseline + glm::vec2(0.0f, kMiddleOverBaseline * label.size);
        // The height leaves room for the allowed number of lines, so a two-line headline gets
        // twice the box of a one-line one.
        label.box = {words.width * scale.x, static_cast<float>(words.lines) * label.size * TextFit::kLineSpacing};
        label.bold = words.bold;
        label.color = words.color;
        label.alignment = words.alignment;
        label.layer = layer;
    }
}

// Takes the picture's top-left corner and sits one layer above the creative, so the picture does
// not cover it.
void AddTag(Engine& engine, Transform* parent, const glm::vec2& topLeft, int creativeLayer) {
    const int layer = creativeLayer + 1;
    // The tag grows with its word ("Ad" in English, longer in some languages): about a letter's
    // width for each letter past two; the label is fitted in it, so a word that still does not
    // fit is reported.
    const std::string word = Tr("Ad");
    // Counts letters, not bytes: UTF-8 continuation bytes have 10 as their top bits and are left
    // out, so an accented letter stored in two bytes counts once.
    const auto letters = static_cast<float>(std::count_if(word.begin(), word.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
    // Two letters give 56 and five give 95; the max keeps a one-letter word from going below 56.
    const float width = 56.0f + 13.0f * std::max(0.0f, letters - 2.0f);
    auto& back = engine.CreateObject("Ad Tag", parent).AddComponent<Panel>();
    // Half the width is added so that the left edge stays 6 from the corner however wide the tag
    // grows. At 32 high, it runs from 6 to 38 below the top.
    back.position = topLeft + glm::vec2(6.0f + width * 0.5f, -22.0f);
    back.size = {width, 32.0f};
    back.cornerRadius = 8.0f;
    back.color = kTagBack;
    back.layer = layer;
    auto& text = engine.CreateObject("Ad Tag Text", parent).AddComponent<Label>();
    text.text = word;
    text.position = back.position;
    text.size = 25.0f;
    // Leaves 2 units free on each side of the word.
    text.box = back.size - glm::vec2(4.0f, 0.0f);
    text.color = kTagColour;
    text.layer = layer;
}

}  // namespace quorvale::houseads
