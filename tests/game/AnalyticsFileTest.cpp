// A stage cleared in the real game scene leaves its event in the data folder's events.jsonl.
#include "game/GameHarness.h"
#include "platform/native/JsonlAnalyticsBackend.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace quorvale::test {
namespace {

TEST(AnalyticsFile, AClearedStageIsLoggedInEventsJsonl) {
    TempDir data;
    auto owned = std::make_unique<JsonlAnalyticsBackend>(data.Path());
    JsonlAnalyticsBackend& backend = *owned;
    Analytics::SetBackend(std::move(owned));
    {
        GameHarness h;
        h.Load({"#######", "#S.C.C.#", "########"});
        backend.Flush();  // the start-up check has run; its completion reaches the main thread next frame
        h.Step();
        h.Swipe('R');
        h.RunSeconds(3.0f);
        backend.Flush();
    }
    Analytics::SetBackend(nullptr);
    std::ifstream in(data / JsonlAnalyticsBackend::kFileName);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("\"event\":\"CLEAR_STAGE_2\""), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("\"stage\":2"), std::string::npos);
}

}  // namespace
}  // namespace quorvale::test
