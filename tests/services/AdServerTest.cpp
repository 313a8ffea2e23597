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

}  // namespace
}  // namespace quorvale
