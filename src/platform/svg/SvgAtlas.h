#pragma once
// The UI pictures: every SVG file of a folder rasterised with librsvg and cairo at a given number
// of pixels per canvas unit and packed into one RGBA atlas. Each file's width and height are its
// size in canvas units; a root attribute data-slice="N" marks a picture drawn in nine parts, its
// corners N units square. Build again at a new scale when the window's pixel scale changes, so the
// pictures stay crisp. A file that cannot be read is left out with one error line.
//
// Large pictures (the ads, the help pages, the ratings) are shown one or two at a time, yet held
// together they were most of the atlas. They are packed in a band of their own below the shared
// one: the painter keeps the shared band in one texture and gives a large picture a texture of its
// own only while it is drawn.
#include <glm/vec2.hpp>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace quorvale {

struct AtlasSprite {
    // The picture's pixels in the atlas (rows top-down, from the atlas's top-left).
    int x = 0, y = 0, width = 0, height = 0;
    // Size in canvas units, as the file gives it.
    glm::vec2 designSize{0.0f};
    // Corner size of a nine-part picture in canvas units; 0 for a picture drawn whole.
    float slice = 0.0f;
    // A large picture, placed in the band below SharedHeight() and drawn from a texture of its own.
    bool separate = false;
};

class SvgAtlas {
public:
    // Transparent pixels around each picture, so filtering never bleeds a neighbour in.
    static constexpr int kPadding = 2;
    // The atlas grows in width up to this before its pictures are drawn smaller.
    static constexpr int kMaximumWidth = 4096;
    // Pictures of at least this many square canvas units are separate (a large picture's band).
    static constexpr float kSeparateArea = 28000.0f;

    // Rasterises every .svg in the folder. False with a reason when the folder holds no picture
    // that could be drawn.
    bool Build(const std::filesystem::path& folder, float pixelsPerUnit, std::string& error);

    // As Build, through a cache of built atlases in cacheFolder: a file named by a hash of every
    // SVG's name and bytes and of the scale holds the pictures' places and the atlas's pixels, so
    // an unchanged set at a scale seen before is read back instead of rasterised. A missing,
    // damaged or unwritable cache only costs the rasterising; the newest few files are kept.
    bool BuildCached(const std::filesystem::path& folder, float pixelsPerUnit, const std::filesystem::path& cacheFolder,
                     std::string& error);
    // Whether the last build was read from the cache.
    bool FromCache() const { return _fromCache; }
    // Built atlases kept in a cache folder.
    static constexpr int kCachedAtlases = 4;

    // The built atlas as files for a program that cannot rasterise SVG (the browser build): its
    // pixels as a PNG (alpha premultiplied, as kept) and a text layout of the pictures' places.
    static constexpr const char* kImageName = "atlas.png";
    static constexpr const char* kLayoutName = "atlas.txt";
    bool SaveImage(const std::filesystem::path& folder, std::string& error) const;
    // Reads what SaveImage wrote. False with the reason when the files are missing or do not agree.
    bool LoadImage(const std::filesystem::path& folder, float pixelsPerUnit, std::string& error);

    const AtlasSprite* Find(std::string_view name) const;
    std::vector<std::string> Names() const;
    int Width() const { return _width; }
    int Height() const { return _height; }
    // Rows of the shared band, from the top; the large pictures' band lies below.
    int SharedHeight() const { return _sharedHeight; }
    float PixelsPerUnit() const { return _pixelsPerUnit; }
    // RGBA with premultiplied alpha, rows top-down from the top: the whole atlas after Build and
    // LoadImage, the shared band after a read from the cache, nothing after ReleasePixels.
    const std::vector<std::uint8_t>& Pixels() const { return _pixels; }
    // A picture's own pixels, RGBA rows top-down; empty when they cannot be had (its cache file
    // became unreadable). Large pictures stay readable after ReleasePixels.
    std::vector<std::uint8_t> PicturePixels(const AtlasSprite& sprite) const;
    // Lets the pixels go once the shared band has been copied where it is drawn from; the
    // pictures' places stay. The large pictures are read again from the cache file when one is
    // open, else their band stays held.
    void ReleasePixels();

    SvgAtlas() = default;
    SvgAtlas(const SvgAtlas&) = delete;
    SvgAtlas& operator=(const SvgAtlas&) = delete;
    ~SvgAtlas();

private:
    bool Load(const std::filesystem::path& file, float scale);
    void Save(const std::filesystem::path& file);
    // Keeps the cache file open to read the large pictures from, or forgets it (-1).
    void KeepFile(int descriptor, std::uint64_t pixelsAt);

    std::map<std::string, AtlasSprite, std::less<>> _sprites;
    bool _fromCache = false;
    std::vector<std::uint8_t> _pixels;
    // The atlas row _pixels starts at.
    int _firstHeldRow = 0;
    int _width = 0, _height = 0, _sharedHeight = 0;
    float _pixelsPerUnit = 0.0f;
    // The cache file holding these pixels, open for reading, and where in it the pixels start.
    int _file = -1;
    std::uint64_t _filePixelsAt = 0;
};

}  // namespace quorvale
