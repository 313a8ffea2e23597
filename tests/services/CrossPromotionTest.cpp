/*
 * Drives a CrossPromotion banner against a local HTTP server and checks what it fetches, stores
 * and shows. The Game scene creates the AdsController, which outlives the later scene loads and
 * holds the fetched identifier and picture; the Promo scene then builds a fresh banner at each
 * load. StartBanner loads Promo and runs frames until the server has counted the expected
 * requests, after which a test looks at the hit counters, the AdsController's data, the banner's
 * Content object and the log. Tests set their answers before StartBanner, because the routes read
 * them when a request arrives.
 */
#include "platform/log/Log.h"
#include "support/TestPng.h"
#include "platform/native/HeadlessNativeServices.h"
#include "platform/native/NativeServices.h"
#include "platform/native/RecordingAnalyticsBackend.h"
#include "platform/prefs/MemoryPreferenceStore.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/SceneObject.h"
#include "platform/ui/ImageWidget.h"
#include "progress/UserData.h"
#include "services/AdsController.h"
#include "services/CrossPromotion.h"
#include "support/LoopbackServer.h"

#include <gtest/gtest.h>
#include <png.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

namespace quorvale {
namespace {

// A promotion server on the loopback address whose answers each test sets.
struct CrossPromotionTest : ::testing::Test {
    void SetUp() override {
        UserData::SetStore(std::make_shared<MemoryPreferenceStore>());
        UserData::SetRemoveAds(1);  // the facade without ads: only its cross-promotion data matters
        auto native = std::make_unique<HeadlessNativeServices>(Native::kDefaultPackageId);
        // The raw pointer is taken before the move, which leaves native null; from then on pages
        // only borrows the object.
        pages = native.get();
        Native::SetServices(std::move(native));
        Analytics::SetBackend(nullptr);
        server.Routes().Get("/document.json", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard lock(mutex);
            // The hit is counted before the answer is sent, so a counted request is not yet a
            // received one.
            ++documentHits;
            res.status = documentStatus;
            res.set_content(document, "text/plain");
        });
        server.Routes().Get("/CrossPromotion.png", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard lock(mutex);
            ++imageHits;
            res.status = imageStatus;
            res.set_content(image, "image/png");
        });
        // A failed ASSERT here makes GoogleTest skip the test body, so no test runs without the
        // server.
        ASSERT_TRUE(server.Start());
        engine.RegisterScene("Game", [](Scene&) {
            Engine::Current()->CreateObject("AdsController").AddComponent<AdsController>();
        });
        engine.RegisterScene("Promo", [this](Scene&) {
            SceneObject& banner = engine.CreateObject("Cross Promotion");
            SceneObject& shown = engine.CreateObject("Content", &banner.GetTransform());
            shown.AddComponent<ImageWidget>();
            // Content starts hidden, so finding it active later shows that the banner turned it
            // on.
            shown.SetActive(false);
            auto& promotion = banner.AddComponent<CrossPromotion>();
            promotion.Content = &shown;
            promotion.documentAddress = server.Url("/document.json");
            promotion.imageAddress = server.Url("/CrossPromotion.png");
            content = &shown;
        });
        // Game has to be loaded before any banner starts, since Ads() dereferences the instance
        // made here.
        engine.LoadScene("Game");
        engine.Frame(0.02f);
    }
    void TearDown() override {
        Native::SetServices(nullptr);
        UserData::SetStore(nullptr);
    }

    // Starts a banner and runs frames until the server has seen `requests` more requests and
    // their answers are in (bounded).
    void StartBanner(int requests) {
        // Counting from the current total lets one test start several banners: after 2 earlier
        // hits, StartBanner(2) waits for 4. The loop gives up after 400 rounds, at least 0.8 s of
        // sleeping, and leaves it to the test's expectations to fail.
        const int before = Hits();
        engine.LoadScene("Promo");
        engine.Frame(0.02f);
        for (int i = 0; i < 400 && Hits() < before + requests; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            engine.Frame(0.02f);
        }
        // Twenty more frames, at least 40 ms, let the last answer reach the banner and give an
        // unwanted extra request time to show in the counters.
        for (int i = 0; i < 20; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            engine.Frame(0.02f);
        }
    }
    int Hits() {
        std::lock_guard lock(mutex);
        return documentHits + imageHits;
    }
    AdsController& Ads() { return *AdsController::Instance(); }

    Engine engine;
    LogCapture log;
    test::LoopbackServer server;
    HeadlessNativeServices* pages = nullptr;
    // Set by the Promo scene to the object it has just built, so after a second load it refers to
    // the new banner's content, not the old one's.
    SceneObject* content = nullptr;
    std::mutex mutex;
    std::string document = "com.example.Other";
    int documentStatus = 200;
    // Width and height differ, so a test would notice if they were swapped.
    std::string image = test::MakePng(6, 2, 0xC0);
    int imageStatus = 200;
    int documentHits = 0;
    int imageHits = 0;
};

TEST_F(CrossPromotionTest, DocumentsThatPromoteNothingAreStoredAndFetchedAgainNextTime) {
    for (const std::string body : {"com.morbrant.Quorvale", ""}) {
        SCOPED_TRACE(body);
        document = body;
        // The counters restart for each body, so the 2 expected below is one document request from
        // each of the two starts.
        documentHits = imageHits = 0;
        StartBanner(1);
        EXPECT_EQ(Ads().CrossPromotionBundle, std::optional<std::string>(body)) << "present, even when empty";
        EXPECT_EQ(imageHits, 0);
        EXPECT_FALSE(content->ActiveSelf());
        StartBanner(1);
        EXPECT_EQ(documentHits, 2) << "no picture yet, so the next start asks again";
    }
}

TEST_F(CrossPromotionTest, TrailingLineBreakIsKeptAndTheTapOpensThatIdentifier) {
    document = "com.example.Other\n";
    // Two requests are one for the document and one for the picture, which is only asked for once
    // an identifier of another app has arrived.
    StartBanner(2);
    EXPECT_EQ(imageHits, 1);
    EXPECT_TRUE(content->ActiveSelf());
    EXPECT_EQ(content->GetComponent<ImageWidget>()->PixelWidth(), 6);
    ASSERT_TRUE(Ads().CrossPromotionTexture);
    EXPECT_EQ(Ads().CrossPromotionTexture->height, 2);
    CrossPromotion::OpenPromotedApp();
    ASSERT_EQ(pages->OpenedPages().size(), 1u);
    EXPECT_EQ(pages->OpenedPages()[0].target, "com.example.Other\n");
    EXPECT_EQ(Ads().LoggedEvents(), std::vector<std::string>{"CROSS_PROMOTION_CLICK"});
}

TEST_F(CrossPromotionTest, AnErrorStatusDocumentIsStillTheIdentifier) {
    documentStatus = 500;
    document = "com.example.Broken";
    // The body counts whatever the status: the 500 answer is stored as the identifier and the
    // picture request still follows.
    StartBanner(2);
    EXPECT_EQ(Ads().CrossPromotionBundle, std::optional<std::string>("com.example.Broken"));
    EXPECT_EQ(imageHits, 1);
}

TEST_F(CrossPromotionTest, PictureFailuresAreLoggedAndTheBannerStaysHidden) {
    struct Case {
        int status;
        std::string bytes;
        const char* logged;
    };
    const std::vector<Case> cases{{404, "nope", "404"}, {200, "garbage bytes, not a picture", "not a PNG"}};
    // The log keeps the lines of both cases, so each looks for a text of its own. A failed picture
    // is not stored, which is why the second case gets a picture request again.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged);
        imageStatus = c.status;
        image = c.bytes;
        StartBanner(2);
        EXPECT_FALSE(content->ActiveSelf());
        EXPECT_FALSE(Ads().CrossPromotionTexture);
        EXPECT_EQ(log.Count(LogLevel::Info, c.logged), 1);
    }
}

TEST_F(CrossPromotionTest, AfterASuccessTheNextBannerShowsAtOnceWithoutARequest) {
    StartBanner(2);
    ASSERT_TRUE(content->ActiveSelf());
    const int hits = Hits();
    engine.LoadScene("Promo");
    // The single frame matters: a banner that had to wait for an answer could not be relied on to
    // show its content this early.
    engine.Frame(0.02f);
    EXPECT_TRUE(content->ActiveSelf()) << "shown in its first frame";
    EXPECT_EQ(content->GetComponent<ImageWidget>()->PixelHeight(), 2);
    for (int i = 0; i < 20; ++i) engine.Frame(0.02f);
    EXPECT_EQ(Hits(), hits);
}

TEST_F(CrossPromotionTest, AnUnreachableServerIsSilent) {
    test::SilentListener silent;
    server.Stop();
    // Registering Promo again replaces the fixture's banner with one that has only a document
    // address, on a loopback port where no listener is expected. StartBanner would wait for hits
    // that cannot come, so the frames are run by hand.
    engine.RegisterScene("Promo", [this](Scene&) {
        SceneObject& banner = engine.CreateObject("Cross Promotion");
        auto& promotion = banner.AddComponent<CrossPromotion>();
        promotion.documentAddress = "http://127.0.0.1:1/document.json";
    });
    engine.LoadScene("Promo");
    for (int i = 0; i < 50; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        engine.Frame(0.02f);
    }
    EXPECT_FALSE(Ads().CrossPromotionBundle);
    EXPECT_EQ(log.Count(LogLevel::Info, ""), log.Count(LogLevel::Info, "KVD"));
}

}  // namespace
}  // namespace quorvale
