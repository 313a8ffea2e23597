/*
 * Checks a tracker that compares the items of one frame with those of earlier frames and answers
 * with the rectangles that must be redrawn. The fixture holds one tracker, and a frame passes
 * through it as Begin, then an Add for each item, then End with the age of the buffer about to be
 * drawn. Because the tracker remembers earlier frames, the order of calls in a test matters: a
 * frame whose result is ignored is there to set the baseline for the next. The last test checks
 * the rectangle arithmetic by itself.
 */
#include "platform/render/FrameDamage.h"

#include <gtest/gtest.h>

#include <vector>

namespace quorvale {
namespace {

constexpr int kWidth = 400, kHeight = 800;
const PixelRect kWhole{0, 0, kWidth, kHeight};

struct Item {
    std::uint64_t signature;
    PixelRect bounds;
};

// A tracker that has drawn one frame of `items` already.
class FrameDamageTest : public ::testing::Test {
protected:
    // Runs one whole frame and returns what End reports. The defaults keep age, key and width
    // constant, so two plain calls in a row can differ only in their items.
    std::vector<PixelRect> Frame(const std::vector<Item>& items, int age = 1, std::uint64_t key = 7,
                                 int width = kWidth) {
        damage.Begin(width, kHeight, key);
        for (const Item& item : items) damage.Add(item.signature, item.bounds);
        return damage.End(age);
    }
    // Tests pixel by pixel, so it holds however the tracker splits or merges its rectangles. The
    // far edges are exclusive, and an empty `wanted` counts as covered.
    static bool Covers(const std::vector<PixelRect>& rects, const PixelRect& wanted) {
        // Every pixel of `wanted` lies in one of the rectangles.
        for (int y = wanted.y0; y < wanted.y1; ++y)
            for (int x = wanted.x0; x < wanted.x1; ++x) {
                bool in = false;
                for (const PixelRect& r : rects) in = in || (x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1);
                if (!in) return false;
            }
        return true;
    }

    FrameDamage damage;
    // Small items set far apart, so a rectangle drawn for one need not touch another. Together
    // they fill 6,800 of the 320,000 pixels, well short of what forces a whole frame.
    const std::vector<Item> board{{1, {10, 10, 50, 50}}, {2, {100, 300, 140, 340}}, {3, {200, 600, 260, 660}}};
};

TEST_F(FrameDamageTest, TheFirstFrameIsWholeAndAnUnchangedOneDrawsNothing) {
    EXPECT_EQ(Frame(board), std::vector<PixelRect>{kWhole});
    EXPECT_TRUE(damage.WasWhole());
    EXPECT_TRUE(Frame(board).empty());
    EXPECT_FALSE(damage.WasWhole());
}

TEST_F(FrameDamageTest, WhatChangedDamagesWhereItWasAndWhereItIs) {
    struct Case {
        const char* what;
        std::vector<Item> next;
        std::vector<PixelRect> wanted;  // each must be covered
        std::vector<PixelRect> untouched;  // none may be drawn
    };
    // The first case keeps signature 1 and changes its bounds, while the second keeps the bounds
    // and changes the signature, so a difference in either must count as damage.
    const Case cases[] = {
        {"moved far", {{1, {300, 700, 340, 740}}, board[1], board[2]}, {{10, 10, 50, 50}, {300, 700, 340, 740}},
         {{100, 300, 140, 340}, {200, 600, 260, 660}}},
        {"changed in place", {{9, {10, 10, 50, 50}}, board[1], board[2]}, {{10, 10, 50, 50}},
         {{100, 300, 140, 340}}},
        {"gone", {board[0], board[2]}, {{100, 300, 140, 340}}, {{10, 10, 50, 50}, {200, 600, 260, 660}}},
        {"new", {board[0], board[1], board[2], {4, {350, 20, 390, 60}}}, {{350, 20, 390, 60}},
         {{10, 10, 50, 50}}},
        // Two items alike: one more or one fewer of them is a change, as a multiset.
        {"a second alike", {board[0], board[0], board[1], board[2]}, {{10, 10, 50, 50}}, {{100, 300, 140, 340}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FrameDamage fresh;
        // Replaces the history left by the previous case, so the board drawn next is a first frame
        // again and each case is compared with it alone.
        damage = fresh;
        Frame(board);
        const std::vector<PixelRect> due = Frame(c.next);
        // A whole frame would cover any wanted rectangle, so this shows that the coverage below
        // comes from partial damage.
        EXPECT_FALSE(damage.WasWhole());
        for (const PixelRect& wanted : c.wanted) EXPECT_TRUE(Covers(due, wanted));
        for (const PixelRect& out : c.untouched)
            for (const PixelRect& r : due) EXPECT_FALSE(r.Intersects(out));
    }
}

TEST_F(FrameDamageTest, AnotherKeySizeOrAnInvalidationDrawsTheWholeFrame) {
    Frame(board);
    EXPECT_EQ(Frame(board, 1, 8), std::vector<PixelRect>{kWhole}) << "the camera or sky changed";
    // Settles the tracker on key 8, so that the width is the only thing that differs in the next
    // call.
    Frame(board, 1, 8);
    EXPECT_EQ(Frame(board, 1, 8, 500), (std::vector<PixelRect>{{0, 0, 500, kHeight}})) << "the window was resized";
    Frame(board);
    // Written out instead of calling Frame, because the invalidation has to fall between the Adds
    // and End.
    damage.Begin(kWidth, kHeight, 7);
    for (const Item& item : board) damage.Add(item.signature, item.bounds);
    damage.Invalidate();
    EXPECT_EQ(damage.End(1), std::vector<PixelRect>{kWhole});
    Frame(board);
    damage.Reset();
    EXPECT_EQ(Frame(board), std::vector<PixelRect>{kWhole});
}

TEST_F(FrameDamageTest, AnOlderBufferGetsTheDamageOfEveryFrameSinceItsPicture) {
    const std::vector<Item> moved{{1, {300, 700, 340, 740}}, board[1], board[2]};
    const std::vector<Item> movedAndChanged{moved[0], moved[1], {8, board[2].bounds}};
    Frame(board);
    Frame(moved);  // the first item moves away
    // Drawn again with nothing changed, and so not presented: the next buffer two pictures old
    // still shows the item where it was before it moved.
    EXPECT_TRUE(Frame(moved).empty());
    // Age 2 reaches back past the move to the first board. The result must therefore join the
    // move, at both its old and new place, with the third item's change from signature 3 to 8.
    const std::vector<PixelRect> due = Frame(movedAndChanged, 2);
    EXPECT_FALSE(damage.WasWhole());
    EXPECT_TRUE(Covers(due, {10, 10, 50, 50}));
    EXPECT_TRUE(Covers(due, {300, 700, 340, 740}));
    EXPECT_TRUE(Covers(due, board[2].bounds));
    EXPECT_TRUE(Frame(movedAndChanged, 1).empty());
    EXPECT_EQ(Frame(board, 0), std::vector<PixelRect>{kWhole}) << "an unknown picture";
    // The items equal those of the frame before, so only the age can cause the whole redraw here.
    EXPECT_EQ(Frame(board, FrameDamage::kHistory + 1), std::vector<PixelRect>{kWhole}) << "older than the history";
}

TEST_F(FrameDamageTest, ManyScatteredChangesBecomeAFewRectanglesThatStillCoverThem) {
    std::vector<Item> before, after;
    for (int i = 0; i < 12; ++i) {
        // Scatters the boxes while keeping them inside the frame: x + 8 is at most 367 and y + 8
        // at most 767. For i = 4 the corner is (28, 84).
        const int x = (i * 97) % 360, y = (i * 211) % 760;
        before.push_back({static_cast<std::uint64_t>(100 + i), {x, y, x + 8, y + 8}});
        after.push_back({static_cast<std::uint64_t>(200 + i), {x, y, x + 8, y + 8}});
    }
    Frame(before);
    const std::vector<PixelRect> due = Frame(after);
    EXPECT_LE(due.size(), FrameDamage::kMaximumRects);
    for (const Item& item : after) EXPECT_TRUE(Covers(due, item.bounds));
}

TEST_F(FrameDamageTest, MostOfTheFrameChangedDrawsItWholeAndWhatLiesOutsideDamagesNothing) {
    Frame(board);
    // The new item covers 400 x 600 = 240,000 of 320,000 pixels, or 75% of the frame.
    EXPECT_EQ(Frame({board[0], board[1], board[2], {5, {0, 0, kWidth, 600}}}), std::vector<PixelRect>{kWhole});
    Frame(board);
    // Item 6 lies wholly off the top left corner and adds nothing. Item 7 is cut at the frame's
    // edges, from 450 to 400 across and from 900 to 800 down.
    const std::vector<PixelRect> due = Frame({board[0], board[1], board[2], {6, {-90, -90, -10, -10}}, {7, {390, 790, 450, 900}}});
    EXPECT_EQ(due, (std::vector<PixelRect>{{390, 790, kWidth, kHeight}})) << "only the part inside the frame";
}

TEST(PixelRectTest, AroundTakesEveryPixelTheBoxTouchesAndTheMargin) {
    // Low edges round down and high edges round up before the margin is applied: 10.2 becomes 10,
    // then 9, and 40.1 becomes 41, then 42.
    EXPECT_EQ(PixelRect::Around(10.2f, 20.8f, 30.0f, 40.1f, 1), (PixelRect{9, 19, 31, 42}));
    EXPECT_TRUE(PixelRect::Around(5.0f, 5.0f, 1.0f, 9.0f, 0).Empty());
    // Rectangles that do not meet give exactly the default one, not an inverted {20, 20, 10, 10}.
    EXPECT_EQ((PixelRect{0, 0, 10, 10}).Intersection({20, 20, 30, 30}), PixelRect{});
}

}  // namespace
}  // namespace quorvale
