#include "services/HouseAdViews.h"

#include "platform/i18n/Translation.h"
#include "platform/render/Label.h"
#include "platform/render/Panel.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/SceneObject.h"
#include "platform/ui/ImageWidget.h"
#include "platform/ui/Sprite.h"
#include "services/HouseAdNetwork.h"

#include <algorithm>
#include <vector>

namespace quorvale::houseads {

namespace {

const glm::vec4 kTagColour{0.98f, 0.98f, 1.0f, 1.0f};
const glm::vec4 kTagBack{0.93f, 0.55f, 0.18f, 1.0f};

class HouseBannerView : public AdBannerView {
public:
    HouseBannerView(HouseAdNetwork& network, AdSize size, AdPosition position)
        : _network(network), _size(size), _position(position) {}

    void LoadAd(const AdRequest&) override {
        std::weak_ptr<char> life = _life;
        _network.RequestLoad([this, life](const HouseAdLoad& outcome) {
            if (life.expired()) return;
            if (!outcome.filled) {
                if (OnAdFailedToLoad) OnAdFailedToLoad(outcome.error);
                return;
            }
            if (_root) Engine::Current()->Destroy(*_root);
            _root = _network.BuildInline(_size, _position, outcome);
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

class HouseInterstitial : public AdInterstitial {
public:
    explicit HouseInterstitial(HouseAdNetwork& network) : _network(network) {}

    void LoadAd(const AdRequest&) override {
        std::weak_ptr<char> life = _life;
        _network.RequestLoad([this, life](const HouseAdLoad& outcome) {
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
                if (!life.expired() && OnAdRewarded) OnAdRewarded("stage_hint", 1.0);
            });
    }

private:
    HouseAdNetwork& _network;
    bool _loaded = false;
    HouseAdLoad _creative;
    std::shared_ptr<char> _life = std::make_shared<char>();
};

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

const std::vector<HouseCreative>& Creatives() {
    static const std::vector<HouseCreative> creatives{
        {"rate-us", "ad_house_rate", "ad_house_rate_banner"},
        {"stage-grid", "ad_house_grid", "ad_house_grid_banner"},
    };
    return creatives;
}

std::string CreativeName(const HouseAdLoad& load) {
    return load.served ? (*load.served)[static_cast<std::size_t>(load.creative)].name
                       : Creatives()[static_cast<std::size_t>(load.creative)].name;
}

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

void ForgetBannerObject(SceneObject& object) {
    for (HouseBannerView* view : LiveBanners()) view->Forget(object);
}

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
}

void AddTag(Engine& engine, Transform* parent, const glm::vec2& topLeft, int creativeLayer) {
    const int layer = creativeLayer + 1;
    auto& back = engine.CreateObject("Ad Tag", parent).AddComponent<Panel>();
    back.position = topLeft + glm::vec2(34.0f, -22.0f);
    back.size = {56.0f, 32.0f};
    back.cornerRadius = 8.0f;
    back.color = kTagBack;
    back.layer = layer;
    auto& text = engine.CreateObject("Ad Tag Text", parent).AddComponent<Label>();
    text.text = Tr("Ad");
    text.position = back.position;
    text.size = 25.0f;
    text.color = kTagColour;
    text.layer = layer;
}

}  // namespace quorvale::houseads
