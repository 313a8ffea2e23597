// The ad network with an ad server on the loopback address: its creatives are fetched once,
// drawn as decoded pictures, and a server that answers badly only fails loads.
#include "platform/log/Log.h"
#include "support/TestPng.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/SceneObject.h"
#include "platform/ui/ImageWidget.h"
#include "services/AdmobAdapters.h"
#include "services/HouseAdNetwork.h"
#include "support/LoopbackServer.h"

#include <gtest/gtest.h>
#include <png.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

namespace quorvale {
namespace {

struct AdServerTest : ::testing::Test {
    void SetUp() override {
        server.Routes().Get("/ads/creatives.json", [this](const httplib::Request&, httplib::Response& res) {
            ++listHits;
            res.set_content(list, "application/json");
        });
        server.Routes().Get("/ads/banner.png", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(test::MakePng(300, 40, 0x90), "image/png");
        });
        server.Routes().Get("/ads/card.png", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(test::MakePng(120, 100, 0x90), "image/png");
        });
        ASSERT_TRUE(server.Start());
    }
    HouseAdNetwork& Network() {
        HouseAdSettings settings;
        settings.server = server.Url("/ads");
        return engine.AddSystem<HouseAdNetwork>(engine, settings);
    }
    void Settle(HouseAdNetwork& network) {
        for (int i = 0; i < 500 && network.LoadsCompleted() < network.LoadsRequested(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            engine.Frame(0.02f);
        }
        ASSERT_EQ(network.LoadsCompleted(), network.LoadsRequested());
    }
    // The decoded picture of the first banner or rectangle on the canvas, if any.
    const ImageWidget* ServedPicture(const char* root) {
        for (const auto& object : engine.PersistentScene().Objects())
            if (object->name == "Ad Creative" && object->GetTransform().Parent() &&
                object->GetTransform().Parent()->Object().name == root)
                return object->GetComponent<ImageWidget>();
        return nullptr;
    }

    Engine engine;
    LogCapture log;
    test::LoopbackServer server;
    std::string list = R"([{"name": "served-one", "banner": "banner.png", "card": "card.png"}])";
    std::atomic<int> listHits{0};
};

TEST_F(AdServerTest, ServedCreativesAreFetchedOnceAndDrawnAsTheirPictures) {
    HouseAdNetwork& network = Network();
    AdmobBanner banner(network);
    AdmobRect rectangle(network);
    Settle(network);
    EXPECT_EQ(network.InlineOnScreen(AdSize::SmartBanner), 1);
    const ImageWidget* picture = ServedPicture("Ad Banner");
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->PixelWidth(), 300);
    const ImageWidget* card = ServedPicture("Ad Rectangle");
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->PixelHeight(), 100);
    EXPECT_EQ(listHits.load(), 1);
}

TEST_F(AdServerTest, BadListsFailTheLoadsWithinTheReloadRule) {
    const std::vector<std::string> lists{"garbage {", "[]", R"([{"name": "x", "banner": "../../etc/passwd", "card": "card.png"}])",
                                         R"([{"name": "x", "banner": "http://elsewhere/b.png", "card": "card.png"}])"};
    for (const std::string& bad : lists) {
        SCOPED_TRACE(bad);
        list = bad;
        Engine fresh;
        HouseAdSettings settings;
        settings.server = server.Url("/ads");
        HouseAdNetwork& network = fresh.AddSystem<HouseAdNetwork>(fresh, settings);
        {
            AdmobBanner banner(network);
            for (int i = 0; i < 500 && network.LoadsCompleted() < 4; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                fresh.Frame(0.02f);
            }
            EXPECT_EQ(network.LoadsRequested(), 4) << "the first load and three reloads";
            EXPECT_EQ(network.InlineOnScreen(AdSize::SmartBanner), 0);
        }
    }
    EXPECT_EQ(log.Count(LogLevel::Info, "KVD Banner failed to load: Ad server"), 16);
}

// Runs a fresh network with a banner on the server until `loads` loads have completed (or a
// second has gone).
void RunLoads(const std::string& server, int loads) {
    Engine fresh;
    HouseAdSettings settings;
    settings.server = server;
    HouseAdNetwork& network = fresh.AddSystem<HouseAdNetwork>(fresh, settings);
    AdmobBanner banner(network);
    for (int i = 0; i < 500 && network.LoadsCompleted() < loads; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        fresh.Frame(0.02f);
    }
    EXPECT_EQ(network.LoadsCompleted(), loads);
}

// A name nested 150,000 arrays deep is refused by its depth before it is built (it used to be
// copied recursively on the worker's stack and crash the game); nesting within the cap under a
// key that is not read is harmless.
TEST_F(AdServerTest, DeeplyNestedListsAreRefusedByTheirDepth) {
    const auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    struct Case {
        std::string list;
        bool served;
    } cases[] = {
        {R"([{"name": )" + nested(150000) + R"(, "banner": "banner.png", "card": "card.png"}])", false},
        {R"([{"name": "n", "extra": )" + nested(10) + R"(, "banner": "banner.png", "card": "card.png"}])", true},
    };
    for (const Case& c : cases) {
        list = c.list;
        log.Clear();
        RunLoads(server.Url("/ads"), 1);
        EXPECT_EQ(log.Count(LogLevel::Info, "KVD Banner failed to load: Ad server: creatives.json nests deeper"),
                  c.served ? 0 : 1);
    }
}

// A list of fifty creatives whose pictures all fail: the list is fetched once for every load, and
// at most eight creatives are tried (it used to be fetched again, and every entry tried, per load).
TEST_F(AdServerTest, AFailingListIsFetchedOnceAndTriedAFewTimes) {
    std::atomic<int> pictureHits{0};
    server.Routes().Get(R"(/ads/missing-\d+\.png)", [&pictureHits](const httplib::Request&, httplib::Response& res) {
        ++pictureHits;
        res.status = 404;
    });
    list = "[";
    for (int i = 0; i < 50; ++i)
        list += std::string(i ? "," : "") + R"({"banner": "missing-)" + std::to_string(i) + R"(.png", "card": "card.png"})";
    list += "]";
    RunLoads(server.Url("/ads"), 4);
    EXPECT_EQ(listHits.load(), 1);
    EXPECT_LE(pictureHits.load(), 8);
}

// Pictures that never answer: destroying the network cancels the fetch at once.
TEST_F(AdServerTest, DestroyingTheNetworkDuringAHangingFetchTakesUnderASecond) {
    std::atomic<int> waiting{0};
    std::atomic<bool> release{false};
    server.Routes().Get("/slow/creatives.json", [this](const httplib::Request&, httplib::Response& res) {
        res.set_content(list, "application/json");
    });
    server.Routes().Get(R"(/slow/.*\.png)", [&](const httplib::Request&, httplib::Response& res) {
        ++waiting;
        for (int i = 0; i < 3000 && !release; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        res.status = 404;
    });
    auto fresh = std::make_unique<Engine>();
    HouseAdSettings settings;
    settings.server = server.Url("/slow");
    HouseAdNetwork& network = fresh->AddSystem<HouseAdNetwork>(*fresh, settings);
    auto banner = std::make_unique<AdmobBanner>(network);
    for (int i = 0; i < 1000 && waiting == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const auto started = std::chrono::steady_clock::now();
    banner.reset();
    fresh.reset();
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    release = true;
    EXPECT_EQ(waiting.load(), 1) << "the picture was never asked for";
    EXPECT_LT(took, 1.0);
}

}  // namespace
}  // namespace quorvale
