// Portal pairs differ by the glyph on their pads (and the beam's colour), not by colour alone: both
// pads of a pair show the same glyph, and the second pair of a stage another one.
#include "game/GameHarness.h"
#include "platform/render/ParticleSystem.h"
#include "platform/runtime/SceneObject.h"
#include "puzzle/Portal.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

namespace quorvale::test {
namespace {

std::vector<Portal*> Portals(Engine& engine) {
    std::vector<Portal*> found;
    engine.VisitLiveBehaviours([&](Behaviour& behaviour) {
        if (auto* portal = dynamic_cast<Portal*>(&behaviour)) found.push_back(portal);
        return true;
    });
    return found;
}

// The glyph each pad shows, by pad id.
std::map<int, int> ShownGlyphs(Engine& engine) {
    std::map<int, int> shown;
    for (Portal* portal : Portals(engine)) {
        int glyph = -1;
        for (std::size_t i = 0; i < portal->Glyphs.size(); ++i) {
            if (!portal->Glyphs[i]->ActiveSelf()) continue;
            EXPECT_EQ(glyph, -1) << "one glyph per pad";
            glyph = static_cast<int>(i);
        }
        shown[portal->Id()] = glyph;
    }
    return shown;
}

TEST(PortalGlyph, EachPairOfAStageShowsItsOwnGlyphOnBothPads) {
    GameHarness h;
    // Stage 30 as shipped: pads 1 and 2 are a pair, 3 and 4 the other.
    std::ifstream file(std::string(QUORVALE_FIXTURES) + "/../../assets/Data/Stage_30.json");
    ASSERT_TRUE(file) << "the shipped stage file";
    std::stringstream text;
    text << file.rdbuf();
    h.LoadText(text.str(), 30, true);

    const std::map<int, int> shown = ShownGlyphs(h.GetEngine());
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_NE(shown.at(1), -1);
    EXPECT_EQ(shown.at(1), shown.at(2));
    EXPECT_EQ(shown.at(3), shown.at(4));
    EXPECT_NE(shown.at(1), shown.at(3));
    std::map<int, glm::vec4> beams;
    for (Portal* portal : Portals(h.GetEngine())) beams[portal->Id()] = portal->BeamUp->color;
    EXPECT_EQ(beams.at(1), beams.at(2));
    EXPECT_NE(beams.at(1), beams.at(3));
}

}  // namespace
}  // namespace quorvale::test
