/*
 * Keeps rendered strings as GL textures, so that a string drawn again costs a map lookup. Open
 * finds the two font files, Load reads a file's bytes on first need, Font opens one size from
 * those bytes, and Get renders, uploads and stores a string under its text, size, weight, wrap
 * width and alignment. Get stamps entries with the frame counter; EndFrame advances it and drops
 * entries by age and byte budget. Textures are created and deleted here, so their GL context must
 * be current for Get, EndFrame, ReleaseTextures and the destructor.
 */
#include "platform/gl/GlTextCache.h"

#include "platform/log/Log.h"
#include "platform/gl/FontLocator.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace quorvale {

// Fonts close before TTF_Quit, and while their face bytes, members destroyed after this body,
// still exist. A null font is a remembered failure with nothing to close.
GlTextCache::~GlTextCache() {
    for (auto& [key, entry] : _entries) glDeleteTextures(1, &entry.texture);
    for (auto& [key, font] : _fonts)
        if (font) TTF_CloseFont(font);
    if (_open) TTF_Quit();
}

void GlTextCache::Prefetch(const std::string& family) { FontLocator::Prefetch({family, family + ":bold"}); }

bool GlTextCache::Open(const std::string& family, std::string& error) {
    if (TTF_Init() != 0) {
        error = std::string("the font library did not start: ") + TTF_GetError();
        return false;
    }
    // Set before the font search, so the destructor calls TTF_Quit even when no font is found.
    _open = true;
    const auto regular = FontLocator::Find(family);
    const auto bold = FontLocator::Find(family + ":bold");
    if (!regular && !bold) {
        error = "no font found for \"" + family + "\"";
        return false;
    }
    _regular.file = regular ? *regular : *bold;
    _bold.file = bold ? *bold : *regular;
    return true;
}

bool GlTextCache::Load(Face& face) {
    if (!face.bytes.empty()) return true;
    if (face.file.empty()) return false;
    std::ifstream in(face.file, std::ios::binary);
    face.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!face.bytes.empty()) return true;
    Log::Error("Cannot read the font {}", face.file);
    // An empty path makes later calls stop at the check above, so the failure is logged once.
    face.file.clear();
    return false;
}

TTF_Font* GlTextCache::Font(int pixelSize, bool bold) {
    const auto key = std::make_pair(pixelSize, bold);
    auto it = _fonts.find(key);
    if (it != _fonts.end()) return it->second;
    Face& face = bold ? _bold : _regular;
    TTF_Font* font = nullptr;
    if (Load(face)) {
        // SDL reads these bytes in place without copying, so they must not change while a font is
        // open. The 1 below hands the stream to SDL_ttf to close.
        SDL_RWops* bytes = SDL_RWFromConstMem(face.bytes.data(), static_cast<int>(face.bytes.size()));
        font = bytes ? TTF_OpenFontRW(bytes, 1, pixelSize) : nullptr;
        if (!font) Log::Error("Cannot open the font {} at size {}: {}", face.file, pixelSize, TTF_GetError());
    }
    _fonts.emplace(key, font);  // a failed size is remembered, so it is reported once
    return font;
}

const TextTexture* GlTextCache::Get(const std::string& text, int pixelSize, bool bold, int wrapPixels,
                                    TextAlignment alignment) {
    if (!_open || text.empty() || pixelSize <= 0) return nullptr;
    // Negative wrap widths become 0, so they share one entry.
    Key key{text, pixelSize, bold, std::max(wrapPixels, 0), static_cast<int>(alignment)};
    if (auto it = _entries.find(key); it != _entries.end()) {
        it->second.lastUsed = _frame;
        return &it->second;
    }
    TTF_Font* font = Font(pixelSize, bold);
    if (!font) return nullptr;
    // Alignment is state of the font, which strings of several alignments share, so it is set
    // before each rendering.
    TTF_SetFontWrappedAlign(font, alignment == TextAlignment::Left     ? TTF_WRAPPED_ALIGN_LEFT
                                  : alignment == TextAlignment::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                      : TTF_WRAPPED_ALIGN_CENTER);
    const SDL_Color white{255, 255, 255, 255};
    SDL_Surface* rendered =
        TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), white, static_cast<Uint32>(std::max(wrapPixels, 0)));
    if (!rendered) return nullptr;
#ifdef __EMSCRIPTEN__
    // GL ES reads only bytes in RGBA order (ABGR words on the browser's little-endian memory).
    SDL_Surface* surface = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ABGR8888, 0);
#else
    SDL_Surface* surface = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
#endif
    SDL_FreeSurface(rendered);
    if (!surface) return nullptr;

    TextTexture entry;
    entry.width = surface->w;
    entry.height = surface->h;
    entry.lastUsed = _frame;
    BindPictureTexture(entry.texture);
#ifdef __EMSCRIPTEN__
    glPixelStorei(GL_UNPACK_ROW_LENGTH, surface->pitch / 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, surface->w, surface->h, 0, GL_RGBA, GL_UNSIGNED_BYTE, surface->pixels);
#else
    glPixelStorei(GL_UNPACK_ROW_LENGTH, surface->pitch / 4);
    // Each pixel is one 32-bit ARGB word; the reversed packed type reads it as such on any byte order.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, surface->w, surface->h, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                 surface->pixels);
#endif
    // The row length is global GL state; a leftover value would skew later uploads of tightly
    // packed pixels, such as the widget painter's.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    SDL_FreeSurface(surface);
    // Map nodes do not move, so the pointer lasts until EndFrame or ReleaseTextures removes the
    // entry.
    return &_entries.emplace(std::move(key), entry).first->second;
}

int GlTextCache::Measure(const std::string& text, int pixelSize, bool bold) {
    if (!_open || text.empty() || pixelSize <= 0) return 0;
    TTF_Font* font = Font(pixelSize, bold);
    int width = 0, height = 0;
    if (!font || TTF_SizeUTF8(font, text.c_str(), &width, &height) != 0) return 0;
    return width;
}

void GlTextCache::ReleaseTextures() {
    for (auto& [key, entry] : _entries) glDeleteTextures(1, &entry.texture);
    _entries.clear();
}

namespace {
std::size_t BytesOf(const TextTexture& entry) { return static_cast<std::size_t>(entry.width) * entry.height * 4; }
}  // namespace

std::size_t GlTextCache::UndrawnBytes() const {
    std::size_t bytes = 0;
    // An entry drawn in frame 7 has lastUsed 7; once EndFrame makes the counter 8, 7 < 7 is false
    // and it counts as drawn.
    for (const auto& [key, entry] : _entries)
        if (entry.lastUsed < _frame - 1) bytes += BytesOf(entry);
    return bytes;
}

void GlTextCache::EndFrame() {
    ++_frame;
    // The texts not drawn in the frame just ended, the most recently drawn first: they keep their
    // textures while within kKeepFrames and, together, kUndrawnBytes.
    std::vector<std::map<Key, TextTexture>::iterator> undrawn;
    for (auto it = _entries.begin(); it != _entries.end(); ++it)
        if (it->second.lastUsed < _frame - 1) undrawn.push_back(it);
    std::stable_sort(undrawn.begin(), undrawn.end(),
                     [](const auto& a, const auto& b) { return a->second.lastUsed > b->second.lastUsed; });
    std::size_t kept = 0;
    for (const auto& it : undrawn) {
        // A dropped entry still counts, so once the budget is passed the older ones go too. Three
        // undrawn textures of 100000 bytes give 100000, 200000 and 300000 against 262144, and the
        // third is dropped.
        kept += BytesOf(it->second);
        if (_frame - it->second.lastUsed <= kKeepFrames && kept <= kUndrawnBytes) continue;
        glDeleteTextures(1, &it->second.texture);
        _entries.erase(it);
    }
}

}  // namespace quorvale
