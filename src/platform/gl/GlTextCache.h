#pragma once
// Text rendered once through SDL2_ttf into GL textures and kept while it is drawn. Text is drawn
// white and tinted when used, so one texture serves every colour. A text not drawn in the last
// frame is kept a while in case it comes back (a panel shown again), within a small budget, so a
// ticking timer does not pile up textures.
#include "platform/render/Label.h"

#include "platform/gl/GlApi.h"

#include <map>
#include <string>
#include <tuple>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace quorvale {

struct TextTexture {
    GLuint texture = 0;
    int width = 0;   // pixels
    int height = 0;  // pixels
    int lastUsed = 0;
};

class GlTextCache {
public:
    // Frames a text may go undrawn before its texture is dropped.
    static constexpr int kKeepFrames = 120;
    // Texture bytes the texts not drawn in the last frame may keep together; past it the ones
    // undrawn longest are dropped first. A clock that changes every frame would otherwise keep
    // kKeepFrames textures of values never shown again.
    static constexpr std::size_t kUndrawnBytes = 256 * 1024;

    GlTextCache() = default;
    ~GlTextCache();
    GlTextCache(const GlTextCache&) = delete;
    GlTextCache& operator=(const GlTextCache&) = delete;

    // Starts the font library and finds the family's regular and bold faces.
    bool Open(const std::string& family, std::string& error);
    // Starts finding the family's files on a worker thread, for an Open that comes later.
    static void Prefetch(const std::string& family);
    // The texture of the text, or nullptr when it cannot be drawn. Rows of the texture run top-down.
    const TextTexture* Get(const std::string& text, int pixelSize, bool bold, int wrapPixels, TextAlignment alignment);
    // Width in pixels of one line of the text at the size, or 0 when it cannot be measured.
    int Measure(const std::string& text, int pixelSize, bool bold);
    // Ages the entries and drops those not drawn for kKeepFrames frames or past kUndrawnBytes.
    void EndFrame();
    // Deletes every text texture in the current context (the fonts stay open).
    void ReleaseTextures();
    std::size_t Size() const { return _entries.size(); }
    // Bytes of texture (4 a pixel) that the texts not drawn in the frame last ended hold.
    std::size_t UndrawnBytes() const;

private:
    using Key = std::tuple<std::string, int, bool, int, int>;
    TTF_Font* Font(int pixelSize, bool bold);

    // The face files are read once and every size is opened from these bytes, which a font
    // opened from its file would read again, a few bytes at a time, for each size.
    struct Face {
        std::string file;
        std::vector<unsigned char> bytes;
    };
    // Reads the face's file when it is first needed; false (logged once) when it cannot be read.
    static bool Load(Face& face);
    Face _regular, _bold;
    std::map<std::pair<int, bool>, TTF_Font*> _fonts;
    std::map<Key, TextTexture> _entries;
    int _frame = 0;
    bool _open = false;
};

}  // namespace quorvale
