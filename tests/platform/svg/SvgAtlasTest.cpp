/*
 * Builds sprite atlases from SVG folders and checks their layout, pixels, cache files and saved
 * image. Pictures come either from the game's own assets or from small SVGs written into temporary
 * folders, so each expected size, colour and slice is known beforehand. An atlas is filled by
 * Build, BuildCached or LoadImage, and its sprites are then looked up by name and compared with
 * the pixel buffer or with a second atlas filled another way. The cache and saved-image tests
 * depend on order, since one step leaves files on disk that the next reads, damages or removes.
 */
#include "platform/svg/SvgAtlas.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

namespace quorvale {
namespace {

// The path climbs two levels from the fixtures folder, so the first and last groups of checks run
// on the real interface pictures and depend on where that folder sits in the tree.
const std::filesystem::path kAtlasPictures = std::filesystem::path(QUORVALE_FIXTURES) / ".." / ".." / "assets" / "ui";

// How many pixels of a sprite are not fully transparent.
int Covered(const SvgAtlas& atlas, const AtlasSprite& sprite) {
    // Pixels are four bytes each, row after row across the whole atlas, with alpha last. In an
    // atlas 64 wide, the pixel at x 2, y 1 has its alpha at (1 * 64 + 2) * 4 + 3 = 267. The buffer
    // must still be held, so this cannot follow ReleasePixels.
    int covered = 0;
    for (int y = sprite.y; y < sprite.y + sprite.height; ++y)
        for (int x = sprite.x; x < sprite.x + sprite.width; ++x)
            covered += atlas.Pixels()[(static_cast<std::size_t>(y) * static_cast<std::size_t>(atlas.Width()) +
                                       static_cast<std::size_t>(x)) * 4 + 3] > 0;
    return covered;
}

// The list is kept by hand: a picture newly used by a screen is covered once its name is added
// here.
TEST(SvgAtlasTest, EveryPictureTheScreensNameIsDrawn) {
    SvgAtlas atlas;
    std::string error;
    ASSERT_TRUE(atlas.Build(kAtlasPictures, 1.0f, error)) << error;
    std::vector<std::string> names = {"button_normal", "button_pressed", "button_hover", "button_disabled",
                                      "button_light_normal", "button_light_pressed", "button_light_hover",
                                      "button_light_disabled", "panel", "focus_ring", "level_item_0",
                                      "level_item_1", "level_item_2", "level_rate_1", "level_rate_2", "level_rate_3",
                                      "star_full", "star_empty", "page_left", "page_right"};
    // Gives six names, from sound_on to vibration_off.
    for (const char* kind : {"sound", "music", "vibration"})
        for (const char* state : {"_on", "_off"}) names.push_back(std::string(kind) + state);
    for (const char* icon : {"home", "retry", "next", "reset", "settings", "back", "rate", "privacy", "ranking"})
        names.push_back(std::string("icon_") + icon);
    for (int digit = 0; digit <= 9; ++digit) names.push_back("digit_" + std::to_string(digit));
    for (const std::string& name : names) {
        const AtlasSprite* sprite = atlas.Find(name);
        // An unknown name gives a null pointer, so the test stops here before the sprite is
        // dereferenced below.
        ASSERT_NE(sprite, nullptr) << name;
        // More than a twentieth of the area must be visible: a 130 by 130 sprite needs over 16900
        // / 20 = 845 such pixels. This catches a file that parses but draws next to nothing.
        EXPECT_GT(Covered(atlas, *sprite), sprite->width * sprite->height / 20) << name << " is (nearly) empty";
    }
    // The panel and button carry a slice value, while the level tile, which has none, must report
    // exactly zero.
    EXPECT_GT(atlas.Find("panel")->slice, 0.0f);
    EXPECT_GT(atlas.Find("button_normal")->slice, 0.0f);
    EXPECT_EQ(atlas.Find("level_item_0")->slice, 0.0f);
}

TEST(SvgAtlasTest, PixelSizeFollowsTheScaleAndPicturesDoNotOverlap) {
    for (const float scale : {0.5f, 1.0f, 2.5f}) {
        SvgAtlas atlas;
        std::string error;
        ASSERT_TRUE(atlas.Build(kAtlasPictures, scale, error)) << error;
        const AtlasSprite& tile = *atlas.Find("level_item_1");
        // The design size is in the picture's own units and must stay 130 at every scale; the
        // pixel width alone follows the scale.
        EXPECT_FLOAT_EQ(tile.designSize.x, 130.0f);
        // Sizes round up so that no part of a picture is cut off. The three scales give 65, 130
        // and 325 pixels.
        EXPECT_EQ(tile.width, static_cast<int>(std::ceil(130.0f * scale)));
        const std::vector<std::string> names = atlas.Names();
        // No row of the texture lies below the lowest picture and its padding.
        int bottom = 0;
        for (const std::string& name : names) bottom = std::max(bottom, atlas.Find(name)->y + atlas.Find(name)->height);
        EXPECT_EQ(atlas.Height(), bottom + SvgAtlas::kPadding) << "at scale " << scale;
        for (std::size_t i = 0; i < names.size(); ++i) {
            const AtlasSprite& a = *atlas.Find(names[i]);
            EXPECT_LE(a.x + a.width, atlas.Width());
            EXPECT_LE(a.y + a.height, atlas.Height());
            // Starting at i + 1 compares each pair once and never a sprite with itself.
            for (std::size_t j = i + 1; j < names.size(); ++j) {
                const AtlasSprite& b = *atlas.Find(names[j]);
                // Two rectangles are apart when one ends at or before the start of the other on
                // either axis. Touching edges pass: a sprite at x 0 with width 10 is apart from
                // one at x 10.
                const bool apart = a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y ||
                                   b.y + b.height <= a.y;
                EXPECT_TRUE(apart) << names[i] << " overlaps " << names[j] << " at scale " << scale;
            }
        }
    }
}

TEST(SvgAtlasTest, ABrokenFileIsLeftOutAndAnEmptyFolderFails) {
    test::TempDir dir;
    std::ofstream(dir / "good.svg") << R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="20"><rect width="10" height="20" fill="red"/></svg>)";
    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // Build reads the folder.
    std::ofstream(dir / "broken.svg") << "<svg";
    SvgAtlas atlas;
    std::string error;
    // One unreadable picture must not fail the whole build; it is merely missing from the names.
    ASSERT_TRUE(atlas.Build(dir.Path(), 2.0f, error)) << error;
    EXPECT_EQ(atlas.Names(), std::vector<std::string>{"good"});
    EXPECT_EQ(atlas.Find("good")->height, 40);
    std::filesystem::remove(dir / "good.svg");
    // The folder still holds broken.svg here, so the build must fail when no picture can be drawn,
    // not just when there are no files.
    EXPECT_FALSE(atlas.Build(dir.Path(), 2.0f, error));
}

TEST(SvgAtlasTest, TheSliceAttributeIsReadAndABadOneMeansNone) {
    struct Case {
        const char* name;
        const char* attribute;
        float slice;
    };
    // Spaces around the equals sign are accepted, single quotes are not. A malformed number counts
    // as no slice rather than being read up to the fault: "1.2.3" gives 0, not 1.2.
    const Case cases[] = {
        {"plain", "", 0.0f},
        {"spaced", R"(data-slice = "12")", 12.0f},
        {"fraction", R"(data-slice="2.5")", 2.5f},
        {"dot", R"(data-slice=".")", 0.0f},
        {"dots", R"(data-slice="1.2.3")", 0.0f},
        {"empty", R"(data-slice="")", 0.0f},
        {"quoted_once", R"(data-slice='4')", 0.0f},
    };
    test::TempDir dir;
    // Each case becomes its own picture, named after the case, so a single build covers them all
    // and a failure names the case.
    for (const Case& c : cases)
        std::ofstream(dir / (std::string(c.name) + ".svg"))
            << R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="20" )" << c.attribute
            << R"(><rect width="10" height="20" fill="red"/></svg>)";
    SvgAtlas atlas;
    std::string error;
    ASSERT_TRUE(atlas.Build(dir.Path(), 1.0f, error)) << error;
    for (const Case& c : cases) {
        const AtlasSprite* sprite = atlas.Find(c.name);
        ASSERT_NE(sprite, nullptr) << c.name;
        EXPECT_FLOAT_EQ(sprite->slice, c.slice) << c.name;
    }
}


// The files a cache folder holds.
std::vector<std::filesystem::path> CacheFiles(const std::filesystem::path& folder) {
    // Directory order is unspecified, so callers rely on the count, or take the first entry when
    // exactly one file exists.
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) files.push_back(entry.path());
    return files;
}

// Writing again to the same path replaces the file. The size and slice stay fixed, so a new colour
// changes the pixels but not the layout.
void WriteSquare(const std::filesystem::path& file, const char* colour) {
    std::ofstream(file) << R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="20" data-slice="3"><rect width="10" height="20" fill=")"
                        << colour << R"("/></svg>)";
}

TEST(SvgAtlasTest, TheCacheGivesBackTheSameAtlasUntilAPictureOrTheScaleChanges) {
    test::TempDir pictures, cache;
    WriteSquare(pictures / "square.svg", "red");
    WriteSquare(pictures / "other.svg", "green");
    std::string error;
    SvgAtlas drawn;
    ASSERT_TRUE(drawn.BuildCached(pictures.Path(), 2.0f, cache.Path(), error)) << error;
    // The cache folder starts empty, so the first build has to draw, and it leaves one file behind
    // for the next atlas to read.
    EXPECT_FALSE(drawn.FromCache());
    ASSERT_EQ(CacheFiles(cache.Path()).size(), 1u);

    SvgAtlas read;
    ASSERT_TRUE(read.BuildCached(pictures.Path(), 2.0f, cache.Path(), error)) << error;
    EXPECT_TRUE(read.FromCache());
    EXPECT_EQ(read.Width(), drawn.Width());
    EXPECT_EQ(read.Height(), drawn.Height());
    EXPECT_EQ(read.Pixels(), drawn.Pixels());
    EXPECT_EQ(read.Names(), drawn.Names());
    for (const std::string& name : drawn.Names()) {
        const AtlasSprite &a = *drawn.Find(name), &b = *read.Find(name);
        EXPECT_EQ(std::tie(a.x, a.y, a.width, a.height), std::tie(b.x, b.y, b.width, b.height)) << name;
        EXPECT_EQ(a.designSize, b.designSize) << name;
        EXPECT_EQ(a.slice, b.slice) << name;
    }

    // Another scale, then changed bytes in one picture: drawn again, not read.
    SvgAtlas rescaled;
    // The cache folder already holds the atlas for scale 2, which must not be served for scale 3.
    // The height of 20 units becomes 60 pixels.
    ASSERT_TRUE(rescaled.BuildCached(pictures.Path(), 3.0f, cache.Path(), error)) << error;
    EXPECT_FALSE(rescaled.FromCache());
    EXPECT_EQ(rescaled.Find("square")->height, 60);
    WriteSquare(pictures / "square.svg", "blue");
    SvgAtlas changed;
    // Back at scale 2, where a cache file was written earlier, so the changed picture is what must
    // rule that file out.
    ASSERT_TRUE(changed.BuildCached(pictures.Path(), 2.0f, cache.Path(), error)) << error;
    EXPECT_FALSE(changed.FromCache());
    EXPECT_NE(changed.Pixels(), drawn.Pixels());
}

TEST(SvgAtlasTest, ADamagedCacheFileIsDrawnAgainAndOnlyTheNewestFewAreKept) {
    test::TempDir pictures, cache;
    WriteSquare(pictures / "square.svg", "red");
    std::string error;
    SvgAtlas first;
    ASSERT_TRUE(first.BuildCached(pictures.Path(), 1.0f, cache.Path(), error)) << error;
    const std::filesystem::path file = CacheFiles(cache.Path()).at(0);
    // The list is evaluated before the loop starts, so the last size is one byte less than the
    // intact file. Together they try an empty file, a stub and a nearly whole one. resize_file
    // throws if the file is absent, so every redraw has to leave a file at this path.
    for (const auto size : {std::uintmax_t{0}, std::uintmax_t{12}, std::filesystem::file_size(file) - 1}) {
        std::filesystem::resize_file(file, size);
        SvgAtlas again;
        ASSERT_TRUE(again.BuildCached(pictures.Path(), 1.0f, cache.Path(), error)) << error;
        EXPECT_FALSE(again.FromCache()) << size;
        EXPECT_EQ(again.Pixels(), first.Pixels()) << size;
    }
    // Scale 1 is already cached, so this brings the number of different atlases to three more than
    // the limit. With a limit of 4, scales 1 to 7 would be built and four files would remain.
    for (int scale = 2; scale <= SvgAtlas::kCachedAtlases + 3; ++scale) {
        SvgAtlas atlas;
        ASSERT_TRUE(atlas.BuildCached(pictures.Path(), static_cast<float>(scale), cache.Path(), error)) << error;
    }
    EXPECT_EQ(CacheFiles(cache.Path()).size(), static_cast<std::size_t>(SvgAtlas::kCachedAtlases));
}

// Large pictures lie below the shared band, and their pixels can still be had once the atlas has
// let its pixels go: from memory, from the cache file it wrote or read, even after the file is
// removed, and from the browser's files.
TEST(SvgAtlasTest, LargePicturesLieBelowTheSharedBandAndStayReadable) {
    test::TempDir pictures, cache, image;
    WriteSquare(pictures / "small.svg", "red");
    std::ofstream(pictures / "large.svg")
        << R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="150"><rect width="200" height="150" fill="blue"/><rect width="20" height="10" fill="yellow"/></svg>)";
    std::string error;
    SvgAtlas drawn;
    ASSERT_TRUE(drawn.Build(pictures.Path(), 1.0f, error)) << error;
    // These references point into drawn, which must stay alive and not be rebuilt while the cases
    // below compare against it.
    const AtlasSprite &small = *drawn.Find("small"), &large = *drawn.Find("large");
    EXPECT_FALSE(small.separate);
    EXPECT_TRUE(large.separate);
    // The shared band is the rows from 0 up to SharedHeight. The small picture must end within it
    // and the large one start at or after its end.
    EXPECT_LE(small.y + small.height, drawn.SharedHeight());
    EXPECT_GE(large.y, drawn.SharedHeight());
    EXPECT_EQ(drawn.Height(), large.y + large.height + SvgAtlas::kPadding);
    // A copy of the picture's own rows without the atlas around them: 200 * 150 * 4 = 120000
    // bytes. It is the reference for every case below.
    const std::vector<std::uint8_t> want = drawn.PicturePixels(large);
    ASSERT_EQ(want.size(), 200u * 150u * 4u);
    // The first pixel is the yellow corner, the last the blue.
    EXPECT_EQ(std::vector<std::uint8_t>(want.begin(), want.begin() + 4), (std::vector<std::uint8_t>{255, 255, 0, 255}));
    EXPECT_EQ(std::vector<std::uint8_t>(want.end() - 4, want.end()), (std::vector<std::uint8_t>{0, 0, 255, 255}));
    ASSERT_TRUE(drawn.SaveImage(image.Path(), error)) << error;

    // The cases run in order and share the folders: the second fills the cache, the third and
    // fourth read it, and the fourth then deletes it. The last uses the image saved just above.
    // The lambdas capture nothing, which lets them convert to plain function pointers.
    const struct {
        const char* how;
        bool (*build)(SvgAtlas&, const std::filesystem::path&, const std::filesystem::path&, const std::filesystem::path&,
                      std::string&);
        bool fromCache;
    } cases[] = {
        {"drawn without a cache",
         [](SvgAtlas& a, const auto& p, const auto&, const auto&, std::string& e) { return a.Build(p, 1.0f, e); }, false},
        {"drawn into the cache",
         [](SvgAtlas& a, const auto& p, const auto& c, const auto&, std::string& e) {
             // Clearing the folder first guarantees a real draw. The next case expects to read
             // from the cache, so BuildCached has to create the folder again and write its file.
             std::filesystem::remove_all(c);
             return a.BuildCached(p, 1.0f, c, e);
         },
         false},
        {"read from the cache",
         [](SvgAtlas& a, const auto& p, const auto& c, const auto&, std::string& e) { return a.BuildCached(p, 1.0f, c, e); },
         true},
        {"read from the cache, which is then removed",
         [](SvgAtlas& a, const auto& p, const auto& c, const auto&, std::string& e) {
             // The result is kept before the folder goes, so later pixel requests must be met
             // without the file.
             const bool built = a.BuildCached(p, 1.0f, c, e);
             std::filesystem::remove_all(c);
             return built;
         },
         true},
        {"loaded from the browser's files",
         [](SvgAtlas& a, const auto&, const auto&, const auto& i, std::string& e) { return a.LoadImage(i, 1.0f, e); }, false},
    };
    for (const auto& c : cases) {
        SvgAtlas atlas;
        ASSERT_TRUE(c.build(atlas, pictures.Path(), cache.Path(), image.Path(), error)) << c.how << ": " << error;
        EXPECT_EQ(atlas.FromCache(), c.fromCache) << c.how;
        EXPECT_EQ(atlas.SharedHeight(), drawn.SharedHeight()) << c.how;
        // The small picture is compared before the release, because it lives in the shared band
        // that is then let go.
        EXPECT_EQ(atlas.PicturePixels(*atlas.Find("small")), drawn.PicturePixels(small)) << c.how;
        atlas.ReleasePixels();
        EXPECT_EQ(atlas.PicturePixels(*atlas.Find("large")), want) << c.how << ", after the pixels were let go";
        // At most the rows below the band may stay in memory. With a height of 300, a band of 100
        // and a width of 256, that is 200 * 256 * 4 = 204800 bytes.
        EXPECT_LE(atlas.Pixels().size(),
                  static_cast<std::size_t>(atlas.Height() - atlas.SharedHeight()) * atlas.Width() * 4)
            << c.how << ": the shared band is let go";
    }
}

// The files the browser build draws from: pixels, places, sizes and slices come back exactly.
TEST(SvgAtlasTest, TheSavedImageLoadsBackAsTheSameAtlas) {
    test::TempDir out;
    SvgAtlas drawn;
    std::string error;
    ASSERT_TRUE(drawn.Build(kAtlasPictures, 1.5f, error)) << error;
    ASSERT_TRUE(drawn.SaveImage(out.Path(), error)) << error;
    SvgAtlas loaded;
    // Loading asks for scale 2 although the image was drawn at 1.5. The saved pixels and places
    // must come back unscaled, which the comparisons below confirm.
    ASSERT_TRUE(loaded.LoadImage(out.Path(), 2.0f, error)) << error;
    EXPECT_EQ(loaded.Width(), drawn.Width());
    EXPECT_EQ(loaded.Height(), drawn.Height());
    EXPECT_EQ(loaded.Pixels(), drawn.Pixels());
    // Stops the test on a difference, since the loop dereferences each name in both atlases.
    ASSERT_EQ(loaded.Names(), drawn.Names());
    for (const std::string& name : drawn.Names()) {
        const AtlasSprite &a = *drawn.Find(name), &b = *loaded.Find(name);
        EXPECT_EQ(std::tie(a.x, a.y, a.width, a.height), std::tie(b.x, b.y, b.width, b.height)) << name;
        EXPECT_EQ(a.designSize, b.designSize) << name;
        EXPECT_EQ(a.slice, b.slice) << name;
    }
    // The scale asked for is kept, so a painter asks again only when the window's scale moves.
    EXPECT_FLOAT_EQ(loaded.PixelsPerUnit(), 2.0f);
}

TEST(SvgAtlasTest, ASavedImageThatDoesNotAgreeWithItsLayoutIsRefused) {
    test::TempDir source;
    WriteSquare(source / "square.svg", "red");
    SvgAtlas drawn;
    std::string error;
    ASSERT_TRUE(drawn.Build(source.Path(), 1.0f, error)) << error;
    ASSERT_TRUE(drawn.SaveImage(source / "atlas", error)) << error;
    std::ifstream in(source / "atlas" / SvgAtlas::kLayoutName);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string layout((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t firstLineEnd = layout.find('\n');
    // The first line describes the atlas and the rest holds a row per picture. Splitting them lets
    // each case spoil one part and keep the other valid.
    const std::string header = layout.substr(0, firstLineEnd + 1), rows = layout.substr(firstLineEnd + 1);
    const std::string width = std::to_string(drawn.Width()), height = std::to_string(drawn.Height());
    // Doubling the height in the last case keeps every row inside the stated bounds, so the
    // mismatch with the image itself is what must be noticed. The picture outside the atlas is
    // just one pixel too wide.
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"no layout", ""},
        {"another format", "other-atlas 1 " + width + " " + height + " 1\n" + rows},
        {"no pictures", header},
        {"a picture outside the atlas", header + "square 0 0 " + std::to_string(drawn.Width() + 1) + " 4 1 1 0\n"},
        {"a row cut short", header + rows + "square 0 0 4\n"},
        {"a size the image does not have", "quorvale-atlas 1 " + width + " " + std::to_string(drawn.Height() * 2) +
                                               " 1\n" + rows},
    };
    for (const auto& c : cases) {
        std::ofstream(source / "atlas" / SvgAtlas::kLayoutName, std::ios::trunc) << c.text;
        SvgAtlas loaded;
        // Cleared so that a message left by an earlier case cannot satisfy the check for a new
        // one.
        error.clear();
        EXPECT_FALSE(loaded.LoadImage(source / "atlas", 1.0f, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
    // The valid layout is put back first, so the image is the sole cause of the failure that
    // follows.
    std::ofstream(source / "atlas" / SvgAtlas::kLayoutName, std::ios::trunc) << layout;
    // A PNG's signature and header chunk take 8 + 25 = 33 bytes, so a cut at 40 leaves the
    // dimensions readable but the pixel data missing.
    std::filesystem::resize_file(source / "atlas" / SvgAtlas::kImageName, 40);
    SvgAtlas truncated;
    EXPECT_FALSE(truncated.LoadImage(source / "atlas", 1.0f, error)) << "a cut PNG";
}

}  // namespace
}  // namespace quorvale
