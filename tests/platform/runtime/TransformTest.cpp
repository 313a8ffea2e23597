// Transforms keep their world values between changes: every way of changing one, or one above it,
// must bring them up to date and reach the watchers below.
#include "platform/runtime/Engine.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

namespace quorvale {
namespace {

struct CountingWatcher : TransformWatcher {
    virtual ~CountingWatcher() = default;
    int told = 0;
    void TransformMoved() override { ++told; }
};

// The world matrix and rotation worked out from the local values alone, root first.
glm::mat4 ChainMatrix(const Transform& transform) {
    const glm::mat4 local = glm::translate(glm::mat4(1.0f), transform.LocalPosition()) *
                            glm::mat4_cast(transform.LocalRotation()) *
                            glm::scale(glm::mat4(1.0f), transform.LocalScale());
    return transform.Parent() ? ChainMatrix(*transform.Parent()) * local : local;
}
glm::quat ChainRotation(const Transform& transform) {
    return transform.Parent() ? ChainRotation(*transform.Parent()) * transform.LocalRotation()
                              : transform.LocalRotation();
}

// top > middle > leaf, the leaf watched or not, and a second root to move things under.
struct Board {
    Engine engine;
    Transform& top = engine.CreateObject("top").GetTransform();
    Transform& middle = engine.CreateObject("middle", &top).GetTransform();
    Transform& leaf = engine.CreateObject("leaf", &middle).GetTransform();
    Transform& other = engine.CreateObject("other").GetTransform();
    CountingWatcher watcher;
    const bool watched;

    explicit Board(bool watchLeaf) : watched(watchLeaf) {
        top.SetLocalPosition({1.0f, 2.0f, 3.0f});
        middle.SetLocalRotation(Transform::Euler({0.0f, 90.0f, 0.0f}));
        middle.SetLocalScale({2.0f, 2.0f, 2.0f});
        leaf.SetLocalPosition({0.5f, 0.0f, 1.0f});
        other.SetLocalPosition({-4.0f, 0.0f, 7.0f});
        other.SetLocalRotation(Transform::Euler({30.0f, 0.0f, 0.0f}));
        if (watched) leaf.AddWatcher(watcher);
    }
    ~Board() {
        if (watched) leaf.RemoveWatcher(watcher);
    }
};

struct Change {
    std::string name;
    std::function<void(Board&)> apply;
};

void PrintTo(const Change& change, std::ostream* out) { *out << change.name; }

class TransformChange : public ::testing::TestWithParam<Change> {};

TEST_P(TransformChange, BringsTheWorldValuesBelowUpToDateAndTellsTheirWatchers) {
    // Without a watcher nothing below asks to hear of changes; what was read must still follow.
    for (const bool watched : {true, false}) {
        SCOPED_TRACE(watched ? "watched" : "unwatched");
        Board board(watched);
        // Read first, so that anything kept from before the change would show.
        (void)board.leaf.LocalToWorld();
        (void)board.leaf.Rotation();
        (void)board.leaf.Position();
        board.watcher.told = 0;

        GetParam().apply(board);

        for (const Transform* at : {&board.leaf, &board.middle}) {
            const glm::mat4 expected = ChainMatrix(*at);
            const glm::mat4& actual = at->LocalToWorld();
            for (int column = 0; column < 4; ++column)
                for (int row = 0; row < 4; ++row)
                    EXPECT_NEAR(actual[column][row], expected[column][row], 1e-5f)
                        << at->Object().name << " [" << column << "][" << row << "]";
            const glm::vec3 expectedPosition(expected[3]);
            EXPECT_NEAR(glm::distance(at->Position(), expectedPosition), 0.0f, 1e-5f) << at->Object().name;
            EXPECT_NEAR(glm::abs(glm::dot(at->Rotation(), ChainRotation(*at))), 1.0f, 1e-5f) << at->Object().name;
        }
        if (watched) {
            EXPECT_GE(board.watcher.told, 1);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryWay, TransformChange,
    ::testing::Values(
        Change{"LeafPosition", [](Board& b) { b.leaf.SetLocalPosition({3.0f, 1.0f, -2.0f}); }},
        Change{"LeafPositionX", [](Board& b) { b.leaf.SetLocalPositionX(-6.0f); }},
        Change{"LeafPositionY", [](Board& b) { b.leaf.SetLocalPositionY(4.0f); }},
        Change{"LeafWorldPosition", [](Board& b) { b.leaf.SetPosition({9.0f, 9.0f, 9.0f}); }},
        Change{"LeafWorldRotation", [](Board& b) { b.leaf.SetRotation(Transform::Euler({0.0f, 0.0f, 45.0f})); }},
        Change{"LeafEuler", [](Board& b) { b.leaf.SetLocalEulerAngles({10.0f, 20.0f, 30.0f}); }},
        Change{"MiddleRotation", [](Board& b) { b.middle.SetLocalRotation(Transform::Euler({45.0f, 0.0f, 0.0f})); }},
        Change{"MiddleScale", [](Board& b) { b.middle.SetLocalScale({1.0f, 3.0f, 0.5f}); }},
        Change{"TopPositionY", [](Board& b) { b.top.SetLocalPositionY(-8.0f); }},
        Change{"TopRotation", [](Board& b) { b.top.SetLocalRotation(Transform::Euler({0.0f, 0.0f, 90.0f})); }},
        Change{"TopScale", [](Board& b) { b.top.SetLocalScale({0.5f, 0.5f, 0.5f}); }},
        Change{"LeafToOtherKeepingWorld", [](Board& b) { b.leaf.SetParent(&b.other, true); }},
        Change{"LeafToOtherKeepingLocal", [](Board& b) { b.leaf.SetParent(&b.other, false); }},
        Change{"LeafToRoot", [](Board& b) { b.leaf.SetParent(nullptr, false); }},
        Change{"MiddleToOther", [](Board& b) { b.middle.SetParent(&b.other, false); }},
        Change{"TopUnderOther", [](Board& b) { b.top.SetParent(&b.other, false); }},
        // Moving the new parent after the move reaches the subtree that came under it.
        Change{"NewParentMovesAfter",
               [](Board& b) {
                   b.middle.SetParent(&b.other, false);
                   (void)b.leaf.LocalToWorld();
                   b.other.SetLocalPosition({0.0f, 5.0f, 0.0f});
               }},
        // The old parent no longer carries what left it.
        // Only the rotation was read after the move.
        Change{"RotationReadThenTopTurns",
               [](Board& b) {
                   b.leaf.SetParent(&b.other, false);
                   (void)b.leaf.Rotation();
                   b.other.SetLocalRotation(Transform::Euler({0.0f, 45.0f, 0.0f}));
               }},
        Change{"OldParentMovesAfter",
               [](Board& b) {
                   b.middle.SetParent(&b.other, false);
                   (void)b.leaf.LocalToWorld();
                   b.top.SetLocalPosition({100.0f, 0.0f, 0.0f});
                   b.other.SetLocalScale({1.0f, 1.0f, 2.0f});
               }}),
    [](const ::testing::TestParamInfo<Change>& change) { return change.param.name; });

TEST(TransformWatchers, AWatcherBelowAMovedSubtreeHearsItsNewAncestors) {
    Engine engine;
    Transform& first = engine.CreateObject("first").GetTransform();
    Transform& second = engine.CreateObject("second").GetTransform();
    Transform& group = engine.CreateObject("group", &first).GetTransform();
    Transform& leaf = engine.CreateObject("leaf", &group).GetTransform();
    CountingWatcher watcher, late;
    leaf.AddWatcher(watcher);
    group.SetParent(&second, false);
    watcher.told = 0;
    second.SetLocalPositionX(2.0f);
    EXPECT_EQ(watcher.told, 1);
    first.SetLocalPositionX(2.0f);
    EXPECT_EQ(watcher.told, 1) << "the old parent no longer moves it";
    // A watcher added below a transform that had none beneath it.
    Transform& bare = engine.CreateObject("bare", &first).GetTransform();
    Transform& under = engine.CreateObject("under", &bare).GetTransform();
    under.AddWatcher(late);
    first.SetLocalPositionX(3.0f);
    EXPECT_EQ(late.told, 1);
    // Two on one transform: both hear; once one is removed, only the other.
    leaf.AddWatcher(late);
    second.SetLocalPositionX(3.0f);
    EXPECT_EQ(watcher.told, 2);
    EXPECT_EQ(late.told, 2);
    leaf.RemoveWatcher(watcher);
    second.SetLocalPositionX(4.0f);
    EXPECT_EQ(watcher.told, 2) << "a removed watcher hears nothing";
    EXPECT_EQ(late.told, 3);
    leaf.RemoveWatcher(late);
    under.RemoveWatcher(late);
}

}  // namespace
}  // namespace quorvale
