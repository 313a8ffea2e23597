/*
 * Answers ad loads from a queue worked off by one background thread and draws the resulting
 * creatives as canvas objects. A view's load becomes a job; the worker decides its outcome and
 * posts it to the main thread, where the view keeps it or builds its picture. Interstitials and
 * the video share one full-screen slot, so a view checks that the slot is free before opening it.
 * Input taken while that slot is in use is stored first and handled at the next frame start, after
 * the video countdown has moved on. The views guard their callbacks with a weak token, since an
 * outcome can arrive after its view has gone.
 */
#include "services/HouseAdNetwork.h"
#include "platform/i18n/Translation.h"

#include "platform/log/Log.h"
#include "platform/net/HttpClient.h"
#include "platform/net/PngDecoder.h"
#include "platform/ui/ImageWidget.h"
#include "platform/render/CanvasLayout.h"
#include "platform/render/Label.h"
#include "platform/render/Panel.h"
#include "platform/runtime/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Sprite.h"

#include <nlohmann/json.hpp>
#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace quorvale {

namespace {

const glm::vec4 kDim{0.05f, 0.06f, 0.10f, 0.72f};
const glm::vec4 kTagColour{0.98f, 0.98f, 1.0f, 1.0f};
const glm::vec4 kTagBack{0.93f, 0.55f, 0.18f, 1.0f};

// The small orange "Ad" tag every creative carries in its top-left corner, a layer above the
// creative so it draws over the picture.
void AddTag(Engine& engine, Transform* parent, const glm::vec2& topLeft, int creativeLayer) {
    const int layer = creativeLayer + 1;
    auto& back = engine.CreateObject("Ad Tag", parent).AddComponent<Panel>();
    // Positions are centres and y grows upwards: half of 56 by 32 is 28 by 16, so this offset
    // leaves the tag 6 units in from the given corner on both sides.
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

// An inline ad whose picture exists only after a filled load. Visibility is remembered separately
// from the picture, so Show and Hide also work before a load has finished or between two loads.
class HouseBannerView : public AdBannerView {
public:
    HouseBannerView(HouseAdNetwork& network, AdSize size, AdPosition position)
        : _network(network), _size(size), _position(position) {}

    void LoadAd(const AdRequest&) override {
        // The callback holds a plain `this`, so it tests this token before touching the view; the
        // token expires when the view is destroyed.
        std::weak_ptr<char> life = _life;
        _network.RequestLoad([this, life](const HouseAdNetwork::LoadOutcome& outcome) {
            if (life.expired()) return;
            if (!outcome.filled) {
                // A failed reload leaves the picture of the previous load in place.
                if (OnAdFailedToLoad) OnAdFailedToLoad(outcome.error);
                return;
            }
            // The old picture goes before the new one is built, so repeated loads don't stack
            // objects on the canvas.
            if (_root) Engine::Current()->Destroy(*_root);
            _root = _network.BuildInline(_size, _position, outcome);
            // Applies a Show or Hide that came before the outcome; without it a banner never shown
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
    // Reached from the network's OnObjectDestroyed. Dropping the pointer here keeps Show, Hide and
    // the next load from using an object the engine has destroyed.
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

// One filled load pays for one showing: Show uses it up, and another load is needed before
// IsLoaded is true again. A fill raises no event here, so callers find out by asking IsLoaded.
class HouseInterstitial : public AdInterstitial {
public:
    explicit HouseInterstitial(HouseAdNetwork& network) : _network(network) {}

    void LoadAd(const AdRequest&) override {
        std::weak_ptr<char> life = _life;
        _network.RequestLoad([this, life](const HouseAdNetwork::LoadOutcome& outcome) {
            if (life.expired() || _destroyed) return;
            if (!outcome.filled) {
                // A failure touches neither _loaded nor _creative, so an ad loaded earlier can
                // still be shown.
                if (OnAdFailedToLoad) OnAdFailedToLoad(outcome.error);
                return;
            }
            _loaded = true;
            _creative = outcome;
        });
    }
    bool IsLoaded() const override { return _loaded && !_destroyed; }
    void Show() override {
        // The network has a single full-screen slot; while it is taken this call does nothing and
        // the loaded ad is kept for a later Show.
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
    // Final: _destroyed is not reset, so outcomes still on their way are ignored. An ad already on
    // screen stays up until it is closed.
    void Destroy() override {
        _destroyed = true;
        _loaded = false;
    }

private:
    HouseAdNetwork& _network;
    bool _loaded = false;
    bool _destroyed = false;
    HouseAdNetwork::LoadOutcome _creative;
    std::shared_ptr<char> _life = std::make_shared<char>();
};

// The rewarded counterpart of the interstitial. The network owns the one instance and hands it out
// by reference, so it is loaded again for each showing instead of being created anew.
class HouseRewardedVideo : public AdRewardedVideo {
public:
    explicit HouseRewardedVideo(HouseAdNetwork& network) : _network(network) {}

    void LoadAd(const AdRequest&, const std::string&) override {
        std::weak_ptr<char> life = _life;
        _network.RequestLoad([this, life](const HouseAdNetwork::LoadOutcome& outcome) {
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
                // Runs when the countdown ends, before the ad is closed, so the reward comes ahead
                // of OnAdClosed. Name and amount are fixed, whatever ad unit was asked for.
                if (!life.expired() && OnAdRewarded) OnAdRewarded("stage_hint", 1.0);
            });
    }

private:
    HouseAdNetwork& _network;
    bool _loaded = false;
    HouseAdNetwork::LoadOutcome _creative;
    std::shared_ptr<char> _life = std::make_shared<char>();
};

// Views belong to the callers of CreateBanner; these plain pointers only let the network reach
// them. The list is one for the whole process and is read and changed without a lock.
std::vector<HouseBannerView*>& LiveBanners() {
    static std::vector<HouseBannerView*> banners;
    return banners;
}

// A banner view that the network can tell when its picture's object goes.
class TrackedBannerView : public HouseBannerView {
public:
    using HouseBannerView::HouseBannerView;
    // Leaves the list before the object goes, otherwise InlineOnScreen and OnObjectDestroyed would
    // walk over a dead pointer.
    ~TrackedBannerView() override { std::erase(LiveBanners(), this); }
};

}  // namespace

HouseAdSettings HouseAdSettings::FromEnvironment() {
    HouseAdSettings settings;
    if (const char* fill = std::getenv("QUORVALE_AD_FILL_RATE")) {
        char* end = nullptr;
        const double value = std::strtod(fill, &end);
        // The whole text must be a number: "0.25" is taken, while "0.25x", an empty value, 1.5 and
        // NaN leave the default.
        if (end != fill && *end == '\0' && value >= 0.0 && value <= 1.0) settings.fillRate = value;
    }
    if (const char* failures = std::getenv("QUORVALE_AD_FORCED_FAILURES")) {
        char* end = nullptr;
        const long value = std::strtol(failures, &end, 10);
        // The upper bound also keeps the narrowing to int exact, and turns down the extreme values
        // strtol returns on overflow.
        if (end != failures && *end == '\0' && value >= 0 && value <= 1000) settings.forcedFailures = static_cast<int>(value);
    }
    if (const char* server = std::getenv("QUORVALE_AD_SERVER")) settings.server = server;
    return settings;
}

const std::vector<HouseCreative>& HouseAdNetwork::Creatives() {
    // The worker reads the size of this list and the main thread its entries, which needs no lock
    // because it doesn't change after it is built.
    static const std::vector<HouseCreative> creatives{
        {"rate-us", "ad_house_rate", "ad_house_rate_banner"},
        {"stage-grid", "ad_house_grid", "ad_house_grid_banner"},
    };
    return creatives;
}

HouseAdNetwork::HouseAdNetwork(Engine& engine, HouseAdSettings settings)
    : _engine(engine), _settings(settings), _random(settings.seed) {
    _video = std::make_unique<HouseRewardedVideo>(*this);
    // Started in the constructor body, once the members set up by the initialisers that Work
    // relies on are there.
    _worker = std::thread([this] { Work(); });
}

HouseAdNetwork::~HouseAdNetwork() {
    {
        std::lock_guard lock(_mutex);
        // Set under the mutex, so the worker can't test the flag, miss the notification and then
        // sleep forever while join waits for it.
        _stopping = true;
    }
    _wake.notify_all();
    _worker.join();
}

void HouseAdNetwork::Initialize(const std::string& applicationId) {
    _initialized = true;
    Log::Info("KVD ad network started for {}", applicationId);
}

std::unique_ptr<AdBannerView> HouseAdNetwork::CreateBanner(const std::string&, AdSize size, AdPosition position) {
    auto view = std::make_unique<TrackedBannerView>(*this, size, position);
    LiveBanners().push_back(view.get());
    return view;
}

std::unique_ptr<AdInterstitial> HouseAdNetwork::CreateInterstitial(const std::string&) {
    return std::make_unique<HouseInterstitial>(*this);
}

AdRewardedVideo& HouseAdNetwork::RewardedVideo() { return *_video; }

// Queues a load and returns at once; the callback later runs on the main thread, in the order of
// the requests. The request counter sits outside the lock, so calls belong on the main thread too.
void HouseAdNetwork::RequestLoad(std::function<void(const LoadOutcome&)> onMainThread) {
    ++_loadsRequested;
    {
        std::lock_guard lock(_mutex);
        _jobs.push_back(Job{std::move(onMainThread)});
    }
    _wake.notify_one();
}

// Settles one load by its running number: first the scripted letters, then the forced failures,
// then the fill rate. With outcomes "FS" and three forced failures, load 0 fails, load 1 fills,
// load 2 fails because 2 < 3, and from load 3 on the fill rate decides.
HouseAdNetwork::LoadOutcome HouseAdNetwork::Decide() {
    // Under _mutex.
    const int index = _decided++;
    LoadOutcome outcome;
    const auto scripted = static_cast<std::size_t>(index);
    if (scripted < _settings.outcomes.size()) {
        // Any letter other than F counts as a fill.
        outcome.filled = _settings.outcomes[scripted] != 'F';
        if (!outcome.filled) outcome.error = "Forced failure";
        outcome.creative = index % static_cast<int>(Creatives().size());
        return outcome;
    }
    if (index < _settings.forcedFailures) {
        outcome.error = "Forced failure";
        return outcome;
    }
    // Draws lie in [0, 1), so a rate of 0 fills nothing, and at 0.25 a draw of 0.25 or more fails.
    // A rate of 1 skips the draw altogether.
    if (_settings.fillRate < 1.0 && std::uniform_real_distribution<double>(0.0, 1.0)(_random) >= _settings.fillRate) {
        outcome.error = "No fill";
        return outcome;
    }
    outcome.filled = true;
    // Failed loads advance the number as well, so the creatives alternate by request and not by
    // fill: load 4 takes creative 0 and load 5 takes creative 1.
    outcome.creative = index % static_cast<int>(Creatives().size());
    return outcome;
}

// The worker's loop, one job at a time. It holds the mutex except while fetching and while posting
// an outcome, so RequestLoad doesn't make the main thread wait for the network.
void HouseAdNetwork::Work() {
    std::unique_lock lock(_mutex);
    while (true) {
        // Testing the condition inside the wait covers both a job queued before the worker got
        // here and a wake-up without cause.
        _wake.wait(lock, [this] { return _stopping || !_jobs.empty(); });
        // Comes before the queue is looked at, so jobs still waiting at shutdown are dropped
        // without a callback.
        if (_stopping) return;
        Job job = std::move(_jobs.front());
        _jobs.pop_front();
        std::string serverError;
        if (!_settings.server.empty() && !_served) {
            lock.unlock();
            auto served = FetchCreatives(_settings.server, serverError);
            lock.lock();
            _served = std::move(served);
        }
        // Called even when the server's list is missing, so that each load uses up a number and a
        // scripted sequence keeps its place.
        LoadOutcome outcome = Decide();
        if (!_settings.server.empty()) {
            if (!_served) {
                // A missing list overrides whatever was decided, fills and forced failures alike,
                // and reports the server's reason.
                outcome = LoadOutcome{false, "Ad server: " + serverError, 0, nullptr};
            } else if (outcome.filled) {
                outcome.served = _served;
                // The index was already reduced by the count of built-in creatives and must fit
                // the served list too: load 3 gives 1, and with a single served creative that
                // becomes 0.
                outcome.creative = outcome.creative % static_cast<int>(_served->size());
            }
        }
        lock.unlock();
        std::weak_ptr<char> life = _life;
        // The outcome is captured by value with a shared pointer to the served pictures, so it
        // stays valid however long the view keeps it.
        _engine.MainThread().Post([this, life, outcome, done = std::move(job.onMainThread)] {
            if (life.expired()) return;
            ++_loadsCompleted;
            done(outcome);
        });
        lock.lock();
    }
}

// Downloads the list and its pictures in one blocking pass on the worker. It returns null with
// `error` filled in when nothing usable came back, so a non-null result has at least one creative,
// which the modulo in Work depends on.
std::shared_ptr<const ServedCreatives> HouseAdNetwork::FetchCreatives(const std::string& server, std::string& error) {
    const HttpLimits limits{3000, 8000, 2 * 1024 * 1024, 3};
    std::string base = server;
    // Makes "ads" and "ads/" lead to the same "ads/creatives.json".
    if (!base.empty() && base.back() != '/') base += '/';
    const HttpResponse list = HttpClient::Perform(HttpRequest(base + "creatives.json"), limits);
    if (list.networkError || list.HttpError()) {
        error = list.error;
        return nullptr;
    }
    // Parsing without exceptions yields a discarded value for malformed text. That is not an
    // array, so it ends in the same error as a list of the wrong shape.
    const nlohmann::json parsed = nlohmann::json::parse(list.body, nullptr, false);
    if (!parsed.is_array() || parsed.empty()) {
        error = "creatives.json is not a list of creatives";
        return nullptr;
    }
    auto served = std::make_shared<ServedCreatives>();
    // A few creatives are plenty; a longer list is cut.
    for (const nlohmann::json& entry : parsed) {
        // Counts creatives that were fetched, not entries read, so broken entries don't use up
        // places.
        if (served->size() >= 8) break;
        // The object test has to come first, because value() throws on anything else. A bad entry
        // is skipped and the rest of the list still counts.
        if (!entry.is_object() || !entry.value("banner", nlohmann::json()).is_string() ||
            !entry.value("card", nlohmann::json()).is_string())
            continue;
        ServedCreative creative;
        creative.name = entry.value("name", nlohmann::json("served")).is_string() ? entry.value("name", "served") : "served";
        // Writes its outputs only after the picture has been decoded; any failure returns false
        // and leaves them as they were.
        const auto fetch = [&](const std::string& file, PngLimits caps, int& w, int& h, std::vector<std::uint8_t>& rgba) {
            // Only plain names beside the list: nothing is fetched from elsewhere.
            if (file.empty() || file.find('/') != std::string::npos || file.find(':') != std::string::npos) return false;
            const HttpResponse picture = HttpClient::Perform(HttpRequest(base + file), limits);
            if (picture.networkError || picture.HttpError()) return false;
            std::string why;
            auto decoded = DecodePng(picture.body, why, caps);
            if (!decoded) return false;
            w = decoded->width;
            h = decoded->height;
            rgba = std::move(decoded->rgba);
            return true;
        };
        // A creative needs both pictures, since the same index may be drawn as a strip or as a
        // card. If the banner fails, the card isn't requested.
        if (fetch(entry["banner"].get<std::string>(), PngLimits{1500, 300}, creative.bannerWidth, creative.bannerHeight,
                  creative.banner) &&
            fetch(entry["card"].get<std::string>(), PngLimits{1200, 1000}, creative.cardWidth, creative.cardHeight,
                  creative.card))
            served->push_back(std::move(creative));
    }
    if (served->empty()) {
        error = "no creative of creatives.json could be fetched";
        return nullptr;
    }
    return served;
}

// The outcome's index refers to the served list when there is one and to Creatives() otherwise.
// Mixing the two up would show the wrong picture or read past the end.
void HouseAdNetwork::AddPicture(SceneObject& object, const LoadOutcome& outcome, bool banner, glm::vec2 centre,
                                glm::vec2 box, int layer) {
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

SceneObject* HouseAdNetwork::BuildInline(AdSize size, AdPosition position, const LoadOutcome& outcome) {
    const bool banner = size == AdSize::SmartBanner;
    const glm::vec2 box = banner ? kBannerSize : kRectangleSize;
    // At the bottom the centre is half the box height up, so a banner 100 high is centred at y =
    // 50 and rests on the edge. Any other position means the middle of the canvas.
    const glm::vec2 centre = position == AdPosition::Bottom
                                 ? glm::vec2(CanvasLayout::kWidth * 0.5f, box.y * 0.5f)
                                 : glm::vec2(CanvasLayout::kWidth * 0.5f, CanvasLayout::kHeight * 0.5f);
    SceneObject& root = _engine.CreateObject(banner ? "Ad Banner" : "Ad Rectangle");
    _engine.DontDestroyOnLoad(root);
    AddPicture(_engine.CreateObject("Ad Creative", &root.GetTransform()), outcome, banner, centre, box, kInlineLayer);
    AddTag(_engine, &root.GetTransform(), centre + glm::vec2(-box.x * 0.5f + 6.0f, box.y * 0.5f - 6.0f), kInlineLayer);
    return &root;
}

// Fills the single full-screen slot. Callers must have checked IsFullScreenShowing, because the
// root, the button and both callbacks are overwritten here.
void HouseAdNetwork::OpenFullScreen(const LoadOutcome& outcome, bool video, std::function<void()> onClosed,
                                    std::function<void()> onRewarded) {
    const std::string name = outcome.served ? (*outcome.served)[static_cast<std::size_t>(outcome.creative)].name
                                            : Creatives()[static_cast<std::size_t>(outcome.creative)].name;
    _onClosed = std::move(onClosed);
    _onRewarded = std::move(onRewarded);
    // Zero for an interstitial, which makes BeginFrame skip the countdown and the reward.
    _videoLeft = video ? kVideoSeconds : 0.0f;
    SceneObject& root = _engine.CreateObject(video ? "Ad Video" : "Ad Interstitial");
    _engine.DontDestroyOnLoad(root);
    _fullScreenRoot = &root;
    Transform* parent = &root.GetTransform();
    const glm::vec2 centre(CanvasLayout::kWidth * 0.5f, CanvasLayout::kHeight * 0.5f);

    auto& dim = _engine.CreateObject("Ad Dim", parent).AddComponent<Panel>();
    dim.position = centre;
    // Three times the canvas around its centre reaches one full canvas past every side, so the
    // dimming also covers screen areas outside it.
    dim.size = {CanvasLayout::kWidth * 3.0f, CanvasLayout::kHeight * 3.0f};
    dim.color = kDim;
    dim.layer = kFullScreenLayer;
    auto& card = _engine.CreateObject("Ad Card", parent).AddComponent<Sprite>();
    card.spriteName = "panel";
    card.position = centre;
    card.size = {700.0f, 900.0f};
    card.layer = kFullScreenLayer;
    AddPicture(_engine.CreateObject("Ad Creative", parent), outcome, false, centre + glm::vec2(0.0f, 60.0f),
               {624.0f, 520.0f}, kFullScreenLayer);
    // The creative is 624 by 520 and sits 60 above the centre, so its top-left corner is at -312
    // and 60 + 260 = 320. Moving or resizing it means changing these numbers too.
    AddTag(_engine, parent, centre + glm::vec2(-312.0f, 320.0f), kFullScreenLayer);

    auto& close = _engine.CreateObject("Ad Close", parent).AddComponent<Button>();
    // The 3 is the first countdown text and has to match kVideoSeconds; BeginFrame works out the
    // later ones.
    close.text = video ? fmt::format(fmt::runtime(Tr("Close ({})")), 3) : Tr("Close");
    close.position = centre + glm::vec2(0.0f, -330.0f);
    close.size = {300.0f, 100.0f};
    close.layer = kFullScreenLayer;
    // A video can't be closed from its button until BeginFrame enables it at the end of the
    // countdown.
    close.SetEnabled(!video);
    close.isDefault = true;
    close.OnClick([this] { CloseFullScreen(); });
    _closeButton = &close;
    _router.SetWidgets({_closeButton});
    Log::Info("KVD {} shown: {}", video ? "video" : "interstitial", name);
}

bool HouseAdNetwork::CloseFullScreen() {
    if (!_fullScreenRoot) return false;
    // Emptied before Destroy, so IsFullScreenShowing is false at once and OnObjectDestroyed no
    // longer takes this object for the current ad.
    SceneObject* root = std::exchange(_fullScreenRoot, nullptr);
    _closeButton = nullptr;
    // The router must let go of the button before the button's object is destroyed.
    _router.SetWidgets({});
    _engine.Destroy(*root);
    // Raised on the main thread, as the network's other events, once this frame's work is done.
    auto closed = std::exchange(_onClosed, {});
    // Closing before the countdown has ended forfeits the reward. Only the button and Escape wait
    // for the end; a direct call does not.
    _onRewarded = {};
    std::weak_ptr<char> life = _life;
    // The handler was moved out of _onClosed, so an ad opened before this runs can store its own
    // without the two getting mixed up.
    _engine.MainThread().Post([life, closed = std::move(closed)] {
        if (!life.expired() && closed) closed();
    });
    return true;
}

glm::vec2 HouseAdNetwork::ToCanvas(const glm::vec2& screen) const {
    // Built anew for each event from the current screen size, so a resized window needs no extra
    // handling.
    const CanvasLayout layout(static_cast<float>(Input::screenWidth()), static_cast<float>(Input::screenHeight()));
    return layout.ToCanvas(screen);
}

// Skips events a layer above has already used and marks those the ad takes, which hides them from
// the layers below.
void HouseAdNetwork::Route(InputFrame& frame) {
    for (std::size_t i = 0; i < frame.Events().size(); ++i)
        if (!frame.IsUsed(i) && Take(frame.Events()[i])) frame.Use(i);
}

// The return value says whether the event is hidden from the game; being put in _taken, for
// BeginFrame to act on, is a separate matter. Some events are hidden without being acted on.
bool HouseAdNetwork::Take(const InputEvent& event) {
    const bool showing = IsFullScreenShowing();
    switch (event.kind) {
        case InputEvent::Kind::PointerDown:
            // A pointer press that stems from a touch is hidden but not stored, because the Touch
            // event itself is stored and would otherwise press the button a second time.
            if (!showing || event.fromTouch) return showing;
            _ownsPointer = true;
            _taken.push_back(event);
            return true;
        case InputEvent::Kind::PointerUp:
            if (event.fromTouch) return showing;
            // A release follows its press. One that began in the game before the ad opened still
            // reaches the game, and one that began on the ad is taken even if the ad has closed
            // meanwhile.
            if (!_ownsPointer) return false;
            _ownsPointer = false;
            _taken.push_back(event);
            return true;
        case InputEvent::Kind::PointerMove:
        case InputEvent::Kind::KeyDown:
        case InputEvent::Kind::Touch:
            if (showing) _taken.push_back(event);
            return showing;
        case InputEvent::Kind::Tap:
        case InputEvent::Kind::Text: return showing;
    }
    return false;
}

void HouseAdNetwork::BeginFrame() {
    std::vector<InputEvent> events;
    // Swapped out first, so the loop below runs over a list that nothing can add to.
    events.swap(_taken);
    if (_fullScreenRoot && _videoLeft > 0.0f) {
        // A negative frame time counts as zero, so the countdown can't run backwards.
        _videoLeft -= _engine.DeltaTime() > 0.0f ? _engine.DeltaTime() : 0.0f;
        if (_closeButton) {
            // Rounds up to whole seconds: 2.4 left becomes 3.399 and shows 3, exactly 1.0 becomes
            // 1.999 and shows 1.
            const int left = static_cast<int>(_videoLeft + 0.999f);
            _closeButton->text = left > 0 ? fmt::format(fmt::runtime(Tr("Close ({})")), left) : std::string(Tr("Close"));
        }
        if (_videoLeft <= 0.0f) {
            // Exactly zero closes this branch for the frames that follow, so the end of the video
            // is handled once.
            _videoLeft = 0.0f;
            if (_closeButton) _closeButton->SetEnabled(true);
            // Taken out before it is called, so the reward can't be given twice. The handler may
            // close the ad, which is why the button is tested again afterwards.
            if (auto rewarded = std::exchange(_onRewarded, {})) rewarded();
        }
    }
    // The close button takes the focus once it can be pressed.
    if (_closeButton) _router.SetWidgets({_closeButton});
    for (const InputEvent& event : events) {
        // An earlier event in this list may have closed the ad; the rest were meant for it and are
        // dropped.
        if (!_fullScreenRoot) break;
        switch (event.kind) {
            case InputEvent::Kind::PointerMove: _router.PointerMove(ToCanvas(event.position)); break;
            case InputEvent::Kind::PointerDown: _router.PointerDown(ToCanvas(event.position)); break;
            case InputEvent::Kind::PointerUp: _router.PointerUp(ToCanvas(event.position)); break;
            case InputEvent::Kind::Touch:
                if (event.touch.phase == TouchPhase::Began) _router.PointerDown(ToCanvas(event.touch.position), true);
                if (event.touch.phase == TouchPhase::Ended) _router.PointerUp(ToCanvas(event.touch.position), true);
                if (event.touch.phase == TouchPhase::Canceled) _router.PointerCancel();
                break;
            case InputEvent::Kind::KeyDown:
                if (event.key == KeyCode::Escape) {
                    // Follows the button's state, so Escape can't cut a video short. Other keys go
                    // to the router.
                    if (_closeButton && _closeButton->IsEnabled()) CloseFullScreen();
                } else {
                    _router.Key(event.key);
                }
                break;
            default: break;
        }
    }
}

int HouseAdNetwork::InlineOnScreen(AdSize size) const {
    int count = 0;
    for (HouseBannerView* view : LiveBanners())
        if (view->Size() == size && view->IsOnScreen()) ++count;
    return count;
}

// Clears every pointer into an object the engine is destroying, whoever asked for it. For an ad
// closed through CloseFullScreen the root is already null and the second part does nothing.
void HouseAdNetwork::OnObjectDestroyed(SceneObject& object) {
    for (HouseBannerView* view : LiveBanners()) view->Forget(object);
    if (&object == _fullScreenRoot) {
        _fullScreenRoot = nullptr;
        _closeButton = nullptr;
        _router.SetWidgets({});
    }
}

}  // namespace quorvale
