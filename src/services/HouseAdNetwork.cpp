#include "services/HouseAdNetwork.h"

#include "platform/log/Log.h"
#include "platform/net/HttpClient.h"
#include "platform/render/CanvasLayout.h"
#include "platform/runtime/SceneObject.h"

#include <cstdlib>
#include <string_view>

namespace quorvale {

HouseAdSettings HouseAdSettings::FromEnvironment() {
    HouseAdSettings settings;
    if (const char* fill = std::getenv("QUORVALE_AD_FILL_RATE")) {
        char* end = nullptr;
        const double value = std::strtod(fill, &end);
        if (end != fill && *end == '\0' && value >= 0.0 && value <= 1.0) settings.fillRate = value;
    }
    if (const char* failures = std::getenv("QUORVALE_AD_FORCED_FAILURES")) {
        char* end = nullptr;
        const long value = std::strtol(failures, &end, 10);
        if (end != failures && *end == '\0' && value >= 0 && value <= 1000) settings.forcedFailures = static_cast<int>(value);
    }
    if (const char* server = std::getenv("QUORVALE_AD_SERVER")) settings.server = server;
    return settings;
}

const std::vector<HouseCreative>& HouseAdNetwork::Creatives() { return houseads::Creatives(); }

HouseAdNetwork::HouseAdNetwork(Engine& engine, HouseAdSettings settings)
    : _engine(engine), _settings(settings), _random(settings.seed) {
    if (!_settings.server.empty()) HttpClient::Startup();
    _video = houseads::MakeRewardedVideo(*this);
}

HouseAdNetwork::~HouseAdNetwork() { _worker.Stop(); }

void HouseAdNetwork::Initialize(const std::string& applicationId) {
    _initialized = true;
    Log::Info("KVD ad network started for {}", applicationId);
}

std::unique_ptr<AdBannerView> HouseAdNetwork::CreateBanner(const std::string&, AdSize size, AdPosition position) {
    return houseads::MakeBanner(*this, size, position);
}

std::unique_ptr<AdInterstitial> HouseAdNetwork::CreateInterstitial(const std::string&) {
    return houseads::MakeInterstitial(*this);
}

AdRewardedVideo& HouseAdNetwork::RewardedVideo() { return *_video; }

void HouseAdNetwork::RequestLoad(std::function<void(const LoadOutcome&)> onMainThread) {
    ++_loadsRequested;
    std::weak_ptr<char> life = _life;
    _worker.Post([this, life, done = std::move(onMainThread)](const std::atomic<bool>& stop) mutable {
        LoadOutcome outcome = Work(stop);
        if (stop) return;
        _engine.MainThread().Post([this, life, outcome = std::move(outcome), done = std::move(done)] {
            if (life.expired()) return;
            ++_loadsCompleted;
            done(outcome);
        });
    });
}

HouseAdNetwork::LoadOutcome HouseAdNetwork::Decide() {
    const int index = _decided++;
    LoadOutcome outcome;
    const auto scripted = static_cast<std::size_t>(index);
    if (scripted < _settings.outcomes.size()) {
        outcome.filled = _settings.outcomes[scripted] != 'F';
        if (!outcome.filled) outcome.error = "Forced failure";
        outcome.creative = index % static_cast<int>(Creatives().size());
        return outcome;
    }
    if (index < _settings.forcedFailures) {
        outcome.error = "Forced failure";
        return outcome;
    }
    if (_settings.fillRate < 1.0 && std::uniform_real_distribution<double>(0.0, 1.0)(_random) >= _settings.fillRate) {
        outcome.error = "No fill";
        return outcome;
    }
    outcome.filled = true;
    outcome.creative = index % static_cast<int>(Creatives().size());
    return outcome;
}

HouseAdNetwork::LoadOutcome HouseAdNetwork::Work(const std::atomic<bool>& stop) {
    // The list is fetched once; a failed fetch stands for a while instead of being repeated for
    // every load.
    const bool served = !_settings.server.empty();
    if (served && !_served && std::chrono::steady_clock::now() >= _fetchAgainAt) {
        std::string error;
        _served = HouseAdServer::Fetch(_settings.server, stop, error);
        if (!_served) {
            _serverError = error;
            _fetchAgainAt = std::chrono::steady_clock::now() + kRefetchAfter;
        }
    }
    LoadOutcome outcome = Decide();
    if (served) {
        if (!_served) {
            outcome = LoadOutcome{false, "Ad server: " + _serverError, 0, nullptr};
        } else if (outcome.filled) {
            outcome.served = _served;
            outcome.creative = outcome.creative % static_cast<int>(_served->size());
        }
    }
    return outcome;
}

SceneObject* HouseAdNetwork::BuildInline(AdSize size, AdPosition position, const LoadOutcome& outcome) {
    const bool banner = size == AdSize::SmartBanner;
    const glm::vec2 box = banner ? kBannerSize : kRectangleSize;
    const glm::vec2 centre = position == AdPosition::Bottom
                                 ? glm::vec2(CanvasLayout::kWidth * 0.5f, box.y * 0.5f)
                                 : glm::vec2(CanvasLayout::kWidth * 0.5f, CanvasLayout::kHeight * 0.5f);
    SceneObject& root = _engine.CreateObject(banner ? "Ad Banner" : "Ad Rectangle");
    _engine.DontDestroyOnLoad(root);
    houseads::AddPicture(_engine.CreateObject("Ad Creative", &root.GetTransform()), outcome, banner, centre, box, kInlineLayer);
    houseads::AddTag(_engine, &root.GetTransform(), centre + glm::vec2(-box.x * 0.5f + 6.0f, box.y * 0.5f - 6.0f), kInlineLayer);
    return &root;
}


void HouseAdNetwork::OpenFullScreen(const LoadOutcome& outcome, bool video, std::function<void()> onClosed,
                                    std::function<void()> onRewarded) {
    _fullScreen.Open(outcome, video, std::move(onClosed), std::move(onRewarded));
}

void HouseAdNetwork::Route(InputFrame& frame) {
    for (std::size_t i = 0; i < frame.Events().size(); ++i)
        if (!frame.IsUsed(i) && _fullScreen.Take(frame.Events()[i])) frame.Use(i);
}

void HouseAdNetwork::BeginFrame() { _fullScreen.BeginFrame(_engine.DeltaTime()); }

int HouseAdNetwork::InlineOnScreen(AdSize size) const { return houseads::BannersOnScreen(size); }

void HouseAdNetwork::OnObjectDestroyed(SceneObject& object) {
    houseads::ForgetBannerObject(object);
    _fullScreen.OnObjectDestroyed(object);
}

}  // namespace quorvale
