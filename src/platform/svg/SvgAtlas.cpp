/*
 * Turns a folder of SVG files into one premultiplied RGBA atlas and a map from file stem to place
 * in it. BuildCached hashes the inputs to a file name and tries Load; on a miss Build rasterises,
 * packs and copies the pictures, and Save writes the result. Load, Build and LoadImage replace the
 * members only after their last check, so a failed call leaves the earlier atlas usable. _pixels
 * with _firstHeldRow, and _file with _filePixelsAt, say where rows can be had: PicturePixels looks
 * in memory first, then in the cache file. Under Emscripten, Build reads what SaveImage wrote
 * instead.
 */
#include "platform/svg/SvgAtlas.h"

#include "platform/log/Log.h"

#ifndef __EMSCRIPTEN__
#include <cairo.h>
#include <librsvg/rsvg.h>
#endif
#include <png.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <iterator>
#include <sstream>

#include <cerrno>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvale {

namespace {

#ifndef __EMSCRIPTEN__
// One rasterised file before packing. The rgba rows are tightly packed, width * 4 bytes each,
// without the padding that the atlas puts around them.
struct Picture {
    std::string name;
    glm::vec2 designSize{0.0f};
    float slice = 0.0f;
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;  // premultiplied
};

// The number of the first data-slice="N" attribute; 0 when there is none or N is no number.
// Read by hand: a regular expression over a whole file held megabytes while it searched.
float SliceOf(const std::string& text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    // A hit that is not followed by an equals sign and a quoted run of digits and dots is skipped
    // and the search goes on, so data-slice-x="3" does not count. White space around the equals
    // sign is allowed: data-slice = "12.5" gives 12.5.
    for (std::size_t at = text.find("data-slice"); at != std::string::npos; at = text.find("data-slice", at + 1)) {
        std::size_t i = at + std::strlen("data-slice");
        while (i < text.size() && blank(text[i])) ++i;
        if (i >= text.size() || text[i] != '=') continue;
        ++i;
        while (i < text.size() && blank(text[i])) ++i;
        if (i >= text.size() || text[i] != '"') continue;
        const std::size_t first = ++i;
        while (i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '.')) ++i;
        if (i == first || i >= text.size() || text[i] != '"') continue;
        float value = 0.0f;
        const auto [end, problem] = std::from_chars(text.data() + first, text.data() + i, value);
        // The scan lets several dots through, so the parse must also consume the whole run:
        // "1.2.3" stops after 1.2 and gives 0 rather than 1.2.
        if (problem != std::errc() || end != text.data() + i) return 0.0f;
        return value;
    }
    return 0.0f;
}

// The SVG library, cairo and GLib are loaded when a picture is first rasterised: a run whose atlas
// comes from the cache never maps them.
struct SvgLibrary {
    // Each pointer has the type its library's header declares, and Bind casts the looked-up symbol
    // to exactly that type. The symbol's name is only a string, so a field and the name bound to
    // it must be kept in step by hand.
    RsvgHandle* (*handle_new_from_data)(const guint8*, gsize, GError**);
    gboolean (*handle_get_intrinsic_size_in_pixels)(RsvgHandle*, gdouble*, gdouble*);
    gboolean (*handle_render_document)(RsvgHandle*, cairo_t*, const RsvgRectangle*, GError**);
    void (*object_unref)(gpointer);
    void (*error_free)(GError*);
    cairo_surface_t* (*image_surface_create)(cairo_format_t, int, int);
    cairo_t* (*create)(cairo_surface_t*);
    void (*destroy)(cairo_t*);
    void (*surface_flush)(cairo_surface_t*);
    unsigned char* (*image_surface_get_data)(cairo_surface_t*);
    int (*image_surface_get_stride)(cairo_surface_t*);
    void (*surface_destroy)(cairo_surface_t*);
};
// Filled by LoadSvgLibrary. Rasterise calls through it without a check, so it may run only after
// LoadSvgLibrary has returned true.
SvgLibrary svg;

template <typename F>
bool Bind(void* library, const char* name, F& function) {
    // F is deduced from the field passed in, so the caller never spells out the function type. A
    // missing symbol leaves the field null.
    function = reinterpret_cast<F>(dlsym(library, name));
    return function != nullptr;
}

// Loads the libraries once; false with the reason when they cannot be.
bool LoadSvgLibrary(std::string& error) {
    // The outcome is kept for the life of the process: after a failure later calls report the same
    // reason and do not try again.
    static bool loaded = false;
    static std::string failure;
    static std::once_flag once;
    std::call_once(once, [] {
        // Its dependencies, cairo and GLib among them, come with it and are searched by dlsym.
        void* library = dlopen("librsvg-2.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            // dlerror may give null and clears its message once read, so it is fetched a single
            // time and tested before it joins the string.
            const char* why = dlerror();
            failure = std::string("the SVG library cannot be loaded: ") + (why ? why : "librsvg-2.so.2");
            return;
        }
        // The chain stops at the first symbol that is missing, leaving the later pointers null.
        // The library is not closed again, so the bound pointers stay valid.
        loaded = Bind(library, "rsvg_handle_new_from_data", svg.handle_new_from_data) &&
                 Bind(library, "rsvg_handle_get_intrinsic_size_in_pixels", svg.handle_get_intrinsic_size_in_pixels) &&
                 Bind(library, "rsvg_handle_render_document", svg.handle_render_document) &&
                 Bind(library, "g_object_unref", svg.object_unref) && Bind(library, "g_error_free", svg.error_free) &&
                 Bind(library, "cairo_image_surface_create", svg.image_surface_create) &&
                 Bind(library, "cairo_create", svg.create) && Bind(library, "cairo_destroy", svg.destroy) &&
                 Bind(library, "cairo_surface_flush", svg.surface_flush) &&
                 Bind(library, "cairo_image_surface_get_data", svg.image_surface_get_data) &&
                 Bind(library, "cairo_image_surface_get_stride", svg.image_surface_get_stride) &&
                 Bind(library, "cairo_surface_destroy", svg.surface_destroy);
        if (!loaded) failure = "the SVG library lacks a function the game uses";
    });
    // The reason is copied out on every failing call, not just the first, because the lambda runs
    // once and the caller's string differs each time.
    if (!loaded) error = failure;
    return loaded;
}

// GLib messages may end in a newline; a log line should not.
std::string Message(const GError* failure, const char* otherwise) {
    // The failure may be null, and then the fallback text is used. The GError is only read here;
    // the caller still has to free it.
    std::string text = failure ? failure->message : otherwise;
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

// Draws one file at the scale; false with the reason in `error`.
bool Rasterise(const std::filesystem::path& file, float pixelsPerUnit, Picture& picture, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const std::string source = text.str();
    // Both conditions are needed: a file that opens but is empty leaves the stream good and goes
    // on to the parser, while one that cannot be opened ends here.
    if (!in && source.empty()) {
        error = "cannot be read";
        return false;
    }
    GError* failure = nullptr;
    // The handle is released on every return below by g_object_unref, which a null handle never
    // reaches. The source string must outlive the parse and is used again for SliceOf.
    std::unique_ptr<RsvgHandle, void (*)(gpointer)> handle(
        svg.handle_new_from_data(reinterpret_cast<const guint8*>(source.data()), source.size(), &failure),
        svg.object_unref);
    if (!handle) {
        error = Message(failure, "not an SVG picture");
        if (failure) svg.error_free(failure);
        return false;
    }
    gdouble width = 0.0, height = 0.0;
    // A size is required because both the design size and the pixel size are derived from it; zero
    // or negative values would give an empty picture.
    if (!svg.handle_get_intrinsic_size_in_pixels(handle.get(), &width, &height) || width <= 0.0 || height <= 0.0) {
        error = "gives no width and height";
        return false;
    }
    picture.designSize = {static_cast<float>(width), static_cast<float>(height)};
    picture.slice = SliceOf(source);
    // Rounded up so that no fraction of a pixel is cut off, and at least 1 so that a tiny picture
    // still has a place: 33 units at 1.5 pixels a unit are 49.5, hence 50 pixels.
    picture.width = std::max(1, static_cast<int>(std::ceil(width * pixelsPerUnit)));
    picture.height = std::max(1, static_cast<int>(std::ceil(height * pixelsPerUnit)));
    cairo_surface_t* surface = svg.image_surface_create(CAIRO_FORMAT_ARGB32, picture.width, picture.height);
    cairo_t* cr = svg.create(surface);
    const RsvgRectangle viewport{0.0, 0.0, static_cast<double>(picture.width), static_cast<double>(picture.height)};
    const bool drawn = svg.handle_render_document(handle.get(), cr, &viewport, &failure);
    svg.destroy(cr);
    // The surface has no owning wrapper, so each way out from here must destroy it by hand. The
    // cairo context is already gone by now, on success and failure alike.
    if (!drawn) {
        error = Message(failure, "cannot be drawn");
        if (failure) svg.error_free(failure);
        svg.surface_destroy(surface);
        return false;
    }
    // Cairo may still hold pending drawing; it must be flushed before the pixel memory is read
    // directly.
    svg.surface_flush(surface);
    const unsigned char* data = svg.image_surface_get_data(surface);
    const int stride = svg.image_surface_get_stride(surface);
    picture.rgba.resize(static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height) * 4);
    for (int y = 0; y < picture.height; ++y) {
        // Rows are found by the stride, which cairo chooses and which may exceed width * 4,
        // whereas the output rows follow each other without a gap.
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < picture.width; ++x) {
            // Cairo's pixels are native-endian ARGB words, already premultiplied.
            const std::uint32_t argb = row[x];
            std::uint8_t* out = &picture.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width) +
                                               static_cast<std::size_t>(x)) * 4];
            // Shifting the word instead of reading its bytes gives the same result on any byte
            // order: 0x80402010 becomes 0x40, 0x20, 0x10 and alpha 0x80.
            out[0] = static_cast<std::uint8_t>(argb >> 16);
            out[1] = static_cast<std::uint8_t>(argb >> 8);
            out[2] = static_cast<std::uint8_t>(argb);
            out[3] = static_cast<std::uint8_t>(argb >> 24);
        }
    }
    svg.surface_destroy(surface);
    return true;
}

#endif

}  // namespace

namespace {

// The folder's SVG files in name order; false with the reason when it cannot be listed.
bool ListPictures(const std::filesystem::path& folder, std::vector<std::filesystem::path>& files, std::string& error) {
    // The error_code overload makes an unreadable folder an empty walk with `failure` set, which
    // is tested after the loop. Files are appended to the caller's list, and the extension must
    // match in lower case.
    std::error_code failure;
    for (const auto& entry : std::filesystem::directory_iterator(folder, failure))
        if (entry.is_regular_file() && entry.path().extension() == ".svg") files.push_back(entry.path());
    if (failure) {
        error = "cannot list " + folder.string() + ": " + failure.message();
        return false;
    }
    // Directory order is unspecified. CacheName hashes the files in list order and equally tall
    // pictures are packed in it, so without sorting an unchanged folder could miss its cache.
    std::sort(files.begin(), files.end());
    return true;
}

// Shared by BuildCached, Build and LoadImage, so that the scale hashed, stored and compared is the
// same number: 0.01 becomes 0.05 and 12 becomes 8.
float ClampedScale(float pixelsPerUnit) { return std::clamp(pixelsPerUnit, 0.05f, 8.0f); }

// What a cache file starts with; the digit changes with the layout of the file or of the atlas.
constexpr char kCacheMagic[8] = {'Q', 'V', 'A', 'T', 'L', 'A', 'S', '3'};

// 64-bit FNV-1a, continued from `hash`.
std::uint64_t Fnv(std::uint64_t hash, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    // The product wraps modulo 2^64, which unsigned arithmetic defines and the hash relies on. An
    // empty block leaves the hash as it was.
    for (std::size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 0x100000001b3ULL;
    return hash;
}

// The cache file's name for these files at this scale: their names and bytes, the scale's bits
// and the file layout, hashed.
std::string CacheName(const std::vector<std::filesystem::path>& files, float scale) {
    // The magic takes part too, so raising its digit changes every name as well as making Load
    // refuse the old content.
    std::uint64_t hash = Fnv(0xcbf29ce484222325ULL, kCacheMagic, sizeof kCacheMagic);
    hash = Fnv(hash, &scale, sizeof scale);
    for (const auto& file : files) {
        const std::string name = file.filename().string();
        std::ifstream in(file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The lengths go in ahead of the data to keep the boundaries distinct: without them a name
        // "ab" with bytes "c" would hash the same as a name "a" with bytes "bc".
        const std::uint64_t sizes[2] = {name.size(), bytes.size()};
        hash = Fnv(hash, sizes, sizeof sizes);
        hash = Fnv(hash, name.data(), name.size());
        hash = Fnv(hash, bytes.data(), bytes.size());
    }
    // Sixteen hexadecimal digits, padded with zeros, and the terminator.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    // Save recognises cache files for pruning by this prefix and extension, so change them
    // together.
    return std::string("ui-atlas-") + text + ".bin";
}

// Writes the value's bytes as they lie in memory, in native order and without a tag. It suits only
// plain types of fixed size, and Load must read the same types in the same order as Save puts
// them.
template <typename T>
void Put(std::ostream& out, const T& value) {
    out.write(reinterpret_cast<const char*>(&value), sizeof value);
}
// The counterpart of Put. A short read gives false, and the value must then not be used.
template <typename T>
bool Get(std::istream& in, T& value) {
    return static_cast<bool>(in.read(reinterpret_cast<char*>(&value), sizeof value));
}

}  // namespace

// An empty cache folder turns the cache off. When listing fails, Build is still called and reports
// the reason itself. Finding the cache name reads every SVG in full, but a hit spares the parsing
// and drawing.
bool SvgAtlas::BuildCached(const std::filesystem::path& folder, float pixelsPerUnit,
                           const std::filesystem::path& cacheFolder, std::string& error) {
    std::vector<std::filesystem::path> files;
    if (cacheFolder.empty() || !ListPictures(folder, files, error)) return Build(folder, pixelsPerUnit, error);
    const float scale = ClampedScale(pixelsPerUnit);
    const std::filesystem::path file = cacheFolder / CacheName(files, scale);
    if (Load(file, scale)) return true;
    if (!Build(folder, pixelsPerUnit, error)) return false;
    // Failure to save is not reported to the caller: the atlas in memory is complete either way.
    Save(file);
    return true;
}

// Gives false for anything unexpected, without a reason, since the caller then simply builds. The
// scale must already be clamped, as it is compared with the stored one for exact equality.
bool SvgAtlas::Load(const std::filesystem::path& file, float scale) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    char magic[sizeof kCacheMagic];
    std::uint32_t width = 0, height = 0, sharedHeight = 0, count = 0;
    float built = 0.0f;
    // The limits are tested before any size is used to allocate. At most 4096 pixels by 65536 rows
    // by 4 bytes makes 1 GiB, so the products below stay in range.
    if (!in.read(magic, sizeof magic) || std::memcmp(magic, kCacheMagic, sizeof magic) != 0 || !Get(in, width) ||
        !Get(in, height) || !Get(in, sharedHeight) || !Get(in, built) || !Get(in, count) || built != scale ||
        width == 0 || height == 0 || width > static_cast<std::uint32_t>(kMaximumWidth) || height > 65536 ||
        sharedHeight == 0 || sharedHeight > height || count > 65536)
        return false;
    std::map<std::string, AtlasSprite, std::less<>> sprites;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint16_t length = 0;
        if (!Get(in, length)) return false;
        std::string name(length, '\0');
        AtlasSprite sprite;
        std::int32_t box[4];
        std::uint8_t separate = 0;
        if (!in.read(name.data(), length) || !Get(in, box) || !Get(in, sprite.designSize.x) ||
            !Get(in, sprite.designSize.y) || !Get(in, sprite.slice) || !Get(in, separate) || separate > 1)
            return false;
        sprite.x = box[0], sprite.y = box[1], sprite.width = box[2], sprite.height = box[3];
        sprite.separate = separate == 1;
        // A shared picture lies in the shared band, a separate one below it.
        const int top = sprite.separate ? static_cast<int>(sharedHeight) : 0;
        const int bottom = sprite.separate ? static_cast<int>(height) : static_cast<int>(sharedHeight);
        if (sprite.x < 0 || sprite.y < top || sprite.width <= 0 || sprite.height <= 0 ||
            sprite.x + sprite.width > static_cast<int>(width) || sprite.y + sprite.height > bottom)
            return false;
        sprites.emplace(std::move(name), sprite);
    }
    // The shared band is read now; the rest of the file must hold the other rows, and is read from
    // when a large picture is first drawn.
    const std::uint64_t pixelsAt = static_cast<std::uint64_t>(in.tellg());
    // The header has no fixed length, so the pixels begin wherever the last sprite record ended;
    // that position is also what KeepFile needs.
    const std::uint64_t rowBytes = static_cast<std::uint64_t>(width) * 4;
    std::error_code failure;
    // The exact length is demanded because the large pictures' rows are not read here. With pixels
    // at byte 1000, width 512 and 700 rows, the file must have 1000 + 2048 * 700 = 1434600 bytes.
    // A failed size query is refused as well.
    if (std::filesystem::file_size(file, failure) != pixelsAt + rowBytes * height || failure) return false;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(rowBytes * sharedHeight));
    if (!in.read(reinterpret_cast<char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()))) return false;
    // Opened before any member changes, as it is the last step that can fail. A second, plain
    // descriptor is needed because PicturePixels reads with pread, which the stream does not
    // offer.
    const int descriptor = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return false;
    _sprites = std::move(sprites);
    _pixels = std::move(pixels);
    // Only the shared band is in memory now, so _pixels is shorter than _height rows whenever
    // there are separate pictures; code that needs the whole atlas must check its size.
    _firstHeldRow = 0;
    _width = static_cast<int>(width);
    _height = static_cast<int>(height);
    _sharedHeight = static_cast<int>(sharedHeight);
    _pixelsPerUnit = scale;
    _fromCache = true;
    KeepFile(descriptor, pixelsAt);
    return true;
}

// Expects the state Build leaves, with _pixels holding the whole atlas from row 0. The order of
// the fields is the file format: a change here needs the same change in Load and a new digit in
// kCacheMagic.
void SvgAtlas::Save(const std::filesystem::path& file) {
    std::error_code failure;
    // A failure here is not tested, because it shows up as a failed write below.
    std::filesystem::create_directories(file.parent_path(), failure);
    // Written aside and renamed into place, so a game starting meanwhile never reads half a file.
    const std::filesystem::path partial = file.string() + "." + std::to_string(getpid()) + ".partial";
    std::uint64_t pixelsAt = 0;
    {
        // The stream lives in a block of its own so that it is closed before the file is renamed.
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(kCacheMagic, sizeof kCacheMagic);
        Put(out, static_cast<std::uint32_t>(_width));
        Put(out, static_cast<std::uint32_t>(_height));
        Put(out, static_cast<std::uint32_t>(_sharedHeight));
        Put(out, _pixelsPerUnit);
        Put(out, static_cast<std::uint32_t>(_sprites.size()));
        for (const auto& [name, sprite] : _sprites) {
            Put(out, static_cast<std::uint16_t>(name.size()));
            out.write(name.data(), static_cast<std::streamsize>(name.size()));
            const std::int32_t box[4] = {sprite.x, sprite.y, sprite.width, sprite.height};
            Put(out, box);
            Put(out, sprite.designSize.x);
            Put(out, sprite.designSize.y);
            Put(out, sprite.slice);
            Put(out, static_cast<std::uint8_t>(sprite.separate ? 1 : 0));
        }
        // Taken after the last sprite record and before the pixels, so it equals the position Load
        // finds with tellg.
        pixelsAt = static_cast<std::uint64_t>(out.tellp());
        out.write(reinterpret_cast<const char*>(_pixels.data()), static_cast<std::streamsize>(_pixels.size()));
        // Stream errors stick, so this one test covers the open and every write above it.
        if (!out.flush()) {
            out.close();
            std::filesystem::remove(partial, failure);
            Log::Info("The UI pictures are not cached: {} cannot be written", partial.string());
            return;
        }
    }
    std::filesystem::rename(partial, file, failure);
    if (failure) {
        std::filesystem::remove(partial, failure);
        return;
    }
    // Open from now on, if it holds every pixel: a pruning by another start or a removed cache
    // leaves what it holds readable.
    if (const int descriptor = open(file.c_str(), O_RDONLY | O_CLOEXEC); descriptor >= 0) {
        // The opened file must be exactly the header plus all pixels. If not, it is closed and
        // _pixels remains the only source of the large pictures, which ReleasePixels then keeps in
        // memory.
        struct stat status {};
        if (fstat(descriptor, &status) == 0 &&
            static_cast<std::uint64_t>(status.st_size) == pixelsAt + static_cast<std::uint64_t>(_pixels.size()))
            KeepFile(descriptor, pixelsAt);
        else
            close(descriptor);
    }
    // The newest few stay: one for each scale the window was lately drawn at.
    std::vector<std::pair<std::filesystem::file_time_type, std::filesystem::path>> cached;
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path(), failure)) {
        const std::string name = entry.path().filename().string();
        // Partial files end in .partial, so another process's unfinished write is not counted or
        // removed.
        if (name.rfind("ui-atlas-", 0) == 0 && entry.path().extension() == ".bin")
            cached.emplace_back(entry.last_write_time(failure), entry.path());
    }
    std::sort(cached.begin(), cached.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    // The list is sorted newest write first, so with six files those at index 4 and 5 go.
    for (std::size_t i = kCachedAtlases; i < cached.size(); ++i) std::filesystem::remove(cached[i].second, failure);
}

SvgAtlas::~SvgAtlas() { KeepFile(-1, 0); }

// Takes ownership of the descriptor and closes the one held before, so never pass the descriptor
// already held. The offset is that of atlas row 0, not of the first large picture's row.
void SvgAtlas::KeepFile(int descriptor, std::uint64_t pixelsAt) {
    if (_file >= 0) close(_file);
    _file = descriptor;
    _filePixelsAt = pixelsAt;
}

void SvgAtlas::ReleasePixels() {
    const std::size_t rowBytes = static_cast<std::size_t>(_width) * 4;
    const int heldRows = rowBytes ? static_cast<int>(_pixels.size() / rowBytes) : 0;
    // Everything can go when a file backs the rows, or when no held row lies below the shared
    // band. Swapping with an empty vector gives the memory back, which clear() would not.
    if (_file >= 0 || _firstHeldRow + heldRows <= _sharedHeight) {
        std::vector<std::uint8_t>().swap(_pixels);
        _firstHeldRow = 0;
        return;
    }
    // No file to read them from: the large pictures' band stays.
    if (_firstHeldRow >= _sharedHeight) return;
    // For a width of 512, 300 shared rows and 700 in all, the first 300 * 2048 = 614400 bytes are
    // dropped and 400 rows are kept. _firstHeldRow then becomes 300, and a second call returns
    // early.
    const auto from = _pixels.begin() + static_cast<std::ptrdiff_t>((_sharedHeight - _firstHeldRow) * rowBytes);
    std::vector<std::uint8_t>(from, _pixels.end()).swap(_pixels);
    _firstHeldRow = _sharedHeight;
}

std::vector<std::uint8_t> SvgAtlas::PicturePixels(const AtlasSprite& sprite) const {
    const std::size_t rowBytes = static_cast<std::size_t>(_width) * 4;
    const std::size_t pictureRow = static_cast<std::size_t>(sprite.width) * 4;
    // The sprite is checked against the present atlas, since a copy kept from an earlier one could
    // reach outside it.
    if (sprite.width <= 0 || sprite.height <= 0 || sprite.x < 0 || sprite.y < 0 || sprite.x + sprite.width > _width ||
        sprite.y + sprite.height > _height)
        return {};
    std::vector<std::uint8_t> pixels(pictureRow * static_cast<std::size_t>(sprite.height));
    const int heldRows = rowBytes ? static_cast<int>(_pixels.size() / rowBytes) : 0;
    // Memory serves only when the picture's rows are all held; otherwise they are all read from
    // the file. Atlas rows are shifted by _firstHeldRow because _pixels may start at the large
    // pictures' band.
    if (sprite.y >= _firstHeldRow && sprite.y + sprite.height <= _firstHeldRow + heldRows) {
        for (int row = 0; row < sprite.height; ++row) {
            const auto from = _pixels.begin() + static_cast<std::ptrdiff_t>(
                                                    (sprite.y - _firstHeldRow + row) * rowBytes + sprite.x * 4ULL);
            std::copy(from, from + static_cast<std::ptrdiff_t>(pictureRow), pixels.begin() + row * pictureRow);
        }
        return pixels;
    }
    if (_file < 0) return {};
    for (int row = 0; row < sprite.height; ++row) {
        // A picture's rows lie a whole atlas row apart, so each needs its own read. With pixels at
        // byte 1000 and width 512, row 300 at x 2 starts at 1000 + 300 * 2048 + 8 = 615408.
        const std::uint64_t at = _filePixelsAt + (static_cast<std::uint64_t>(sprite.y + row)) * rowBytes + sprite.x * 4ULL;
        std::size_t done = 0;
        while (done < pictureRow) {
            // pread takes its own offset and leaves the descriptor's position alone, so this
            // method can be const. It may return fewer bytes than asked, hence the loop; 0 means
            // the end of the file.
            const ssize_t got = pread(_file, pixels.data() + row * pictureRow + done, pictureRow - done,
                                      static_cast<off_t>(at + done));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) {
                Log::Error("UI picture cannot be read back from its cache file: {}",
                           got < 0 ? std::strerror(errno) : "the file is shorter than it was");
                return {};
            }
            done += static_cast<std::size_t>(got);
        }
    }
    return pixels;
}

bool SvgAtlas::Build(const std::filesystem::path& folder, float pixelsPerUnit, std::string& error) {
#ifdef __EMSCRIPTEN__
    // The page has no SVG library: its pictures were drawn by the native build (SaveImage).
    return LoadImage(folder, pixelsPerUnit, error);
#else
    // One bad file is logged and skipped, while a folder that cannot be listed or a library that
    // cannot be loaded fails the whole build.
    std::vector<std::filesystem::path> files;
    if (!ListPictures(folder, files, error) || !LoadSvgLibrary(error)) return false;
    const float scale = ClampedScale(pixelsPerUnit);
    std::vector<Picture> pictures;
    for (const auto& file : files) {
        Picture picture;
        picture.name = file.stem().string();
        std::string why;
        if (Rasterise(file, scale, picture, why))
            pictures.push_back(std::move(picture));
        else
            Log::Error("UI picture {}: {}; it is left out", file.string(), why);
    }
    if (pictures.empty()) {
        error = "no UI picture could be drawn from " + folder.string();
        return false;
    }

    // Shelves: tallest pictures first, each row as high as its first picture; the large pictures
    // in shelves of their own below the shared ones.
    std::vector<const Picture*> shared, separate;
    // The area is in canvas units, so a picture stays in the same band at every scale: 200 by 140
    // is 28000 and separate, 200 by 139 is shared. The lists point into `pictures`, which must not
    // grow or move from here on.
    for (const Picture& picture : pictures)
        (picture.designSize.x * picture.designSize.y >= kSeparateArea ? separate : shared).push_back(&picture);
    const auto tallestFirst = [](const Picture* a, const Picture* b) { return a->height > b->height; };
    // Stable sorting keeps equally tall pictures in name order, so the same input gives the same
    // layout.
    std::stable_sort(shared.begin(), shared.end(), tallestFirst);
    std::stable_sort(separate.begin(), separate.end(), tallestFirst);
    int widest = 0;
    for (const Picture& picture : pictures) widest = std::max(widest, picture.width + 2 * kPadding);
    // Shelves of these pictures from row `top` in a band `width` wide; gives the row below them.
    const auto pack = [](const std::vector<const Picture*>& order, int width, int top,
                         std::map<std::string, AtlasSprite, std::less<>>* placed) {
        // At width 256, pictures of 100x50, 100x40 and 80x30 take 104, 104 and 84 columns with
        // padding. The third would end at 292, so it opens a shelf at row 54, and the result is 54
        // + 34 = 88.
        int x = 0, y = top, shelf = 0;
        for (const Picture* picture : order) {
            const int w = picture->width + 2 * kPadding, h = picture->height + 2 * kPadding;
            if (x + w > width) {
                x = 0;
                y += shelf;
                shelf = 0;
            }
            // Without a map the call only measures, so widths can be compared before any sprite is
            // placed.
            if (placed) {
                AtlasSprite sprite;
                sprite.x = x + kPadding;
                sprite.y = y + kPadding;
                sprite.width = picture->width;
                sprite.height = picture->height;
                sprite.designSize = picture->designSize;
                sprite.slice = picture->slice;
                // The starting row tells the bands apart: shared pictures are packed from 0,
                // separate ones from a shared height that is at least 1.
                sprite.separate = top > 0;
                (*placed)[picture->name] = sprite;
            }
            x += w;
            shelf = std::max(shelf, h);
        }
        return y + shelf;
    };
    // Every power-of-two width from the widest picture's up is tried, and the one whose shared
    // shelves cover the fewest pixels is kept (then the fewest in all). The atlas is as tall as its
    // shelves (GL 3.3 textures need no power-of-two side), so no texture memory holds rows nothing
    // is drawn from. The shared band has a row at least, so its texture is never empty.
    int width = 256;
    while (width < kMaximumWidth && width < widest) width *= 2;
    // Gives the pixels of the shared band, then those of the whole atlas. The pair compares in
    // that order, so the total only decides between equal shared bands.
    const auto bands = [&](int wide) {
        const int top = std::max(1, pack(shared, wide, 0, nullptr));
        return std::pair<long, long>(static_cast<long>(wide) * top,
                                     static_cast<long>(wide) * (separate.empty() ? top : pack(separate, wide, top, nullptr)));
    };
    std::pair<long, long> best = bands(width);
    // The comparison is strict, so on a tie the narrower width stays. The search starts from the
    // first width that fits: a widest picture of 300 columns starts it at 512.
    for (int wider = width * 2; wider <= kMaximumWidth; wider *= 2)
        if (const auto area = bands(wider); area < best) {
            best = area;
            width = wider;
        }
    std::map<std::string, AtlasSprite, std::less<>> placed;
    // Packs again at the chosen width, this time recording places. The band's height must be
    // computed just as in `bands`, or the separate pictures would start at a different row than
    // was measured.
    const int sharedHeight = std::max(1, pack(shared, width, 0, &placed));
    const int height = separate.empty() ? sharedHeight : pack(separate, width, sharedHeight, &placed);

    // A cache file still open belongs to the previous atlas, and PicturePixels would read that
    // atlas's rows for the new places.
    KeepFile(-1, 0);
    // Filled with zeros, which makes the padding and the unused ends of shelves transparent.
    _pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
    _firstHeldRow = 0;
    for (const Picture& picture : pictures) {
        const AtlasSprite& sprite = placed[picture.name];
        for (int row = 0; row < picture.height; ++row) {
            const auto from = picture.rgba.begin() + static_cast<std::ptrdiff_t>(row) * picture.width * 4;
            const auto to = _pixels.begin() +
                            (static_cast<std::ptrdiff_t>(sprite.y + row) * width + sprite.x) * 4;
            std::copy(from, from + static_cast<std::ptrdiff_t>(picture.width) * 4, to);
        }
    }
    _sprites = std::move(placed);
    _fromCache = false;
    _width = width;
    _height = height;
    _sharedHeight = sharedHeight;
    _pixelsPerUnit = scale;
    return true;
#endif
}

// Needs the whole atlas in memory, so it succeeds after Build but fails after a cache read that
// left the large pictures in the file, or after ReleasePixels.
bool SvgAtlas::SaveImage(const std::filesystem::path& folder, std::string& error) const {
    std::error_code failure;
    std::filesystem::create_directories(folder, failure);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(_width);
    image.height = static_cast<png_uint_32>(_height);
    image.format = PNG_FORMAT_RGBA;
    const std::string png = (folder / kImageName).string();
    if (_pixels.size() != static_cast<std::size_t>(_width) * _height * 4 || _firstHeldRow != 0 ||
        !png_image_write_to_file(&image, png.c_str(), 0, _pixels.data(), 0, nullptr)) {
        // The libpng message is empty when the size test failed before the call, and then only the
        // path is given.
        error = "cannot write " + png + (image.message[0] ? std::string(": ") + image.message : "");
        return false;
    }
    std::ofstream layout(folder / kLayoutName, std::ios::trunc);
    // The first word, the version and the order of the fields must match what LoadImage reads.
    layout << "quorvale-atlas 2 " << _width << ' ' << _height << ' ' << _sharedHeight << ' ' << _pixelsPerUnit << '\n';
    for (const auto& [name, sprite] : _sprites)
        layout << name << ' ' << sprite.x << ' ' << sprite.y << ' ' << sprite.width << ' ' << sprite.height << ' '
               << sprite.designSize.x << ' ' << sprite.designSize.y << ' ' << sprite.slice << ' '
               << (sprite.separate ? 1 : 0) << '\n';
    // Tested once at the end, since an earlier failure to open or write stays set in the stream.
    if (!layout.flush()) {
        error = "cannot write " + (folder / kLayoutName).string();
        return false;
    }
    return true;
}

bool SvgAtlas::LoadImage(const std::filesystem::path& folder, float pixelsPerUnit, std::string& error) {
    const std::filesystem::path layoutFile = folder / kLayoutName, pngFile = folder / kImageName;
    std::ifstream layout(layoutFile);
    std::string magic;
    int version = 0, width = 0, height = 0, sharedHeight = 0;
    float built = 0.0f;
    // The scale the pictures were drawn at is only checked to be positive; it is not used further.
    if (!(layout >> magic >> version >> width >> height >> sharedHeight >> built) || magic != "quorvale-atlas" ||
        version != 2 || width <= 0 || height <= 0 || width > kMaximumWidth || height > 65536 || sharedHeight <= 0 ||
        sharedHeight > height || built <= 0.0f) {
        error = "no UI pictures in " + layoutFile.string();
        return false;
    }
    std::map<std::string, AtlasSprite, std::less<>> sprites;
    std::string line;
    // Formatted reading stops before the line's end, so the rest of the header line is taken here
    // and the loop starts at the first picture.
    std::getline(layout, line);
    // One picture a line, every field there: a line cut short is a damaged file, not a picture less.
    while (std::getline(layout, line)) {
        if (line.empty()) continue;
        std::istringstream fields(line);
        std::string name, rest;
        AtlasSprite sprite;
        // Neither 0 nor 1, so a value that was not read cannot pass for a flag.
        int separate = -1;
        if (!(fields >> name >> sprite.x >> sprite.y >> sprite.width >> sprite.height >> sprite.designSize.x >>
              sprite.designSize.y >> sprite.slice >> separate) ||
            (fields >> rest) || (separate != 0 && separate != 1)) {
            error = layoutFile.string() + ": the line \"" + line + "\" cannot be read";
            return false;
        }
        sprite.separate = separate == 1;
        const int top = sprite.separate ? sharedHeight : 0, bottom = sprite.separate ? height : sharedHeight;
        if (sprite.x < 0 || sprite.y < top || sprite.width <= 0 || sprite.height <= 0 ||
            sprite.x + sprite.width > width || sprite.y + sprite.height > bottom) {
            error = layoutFile.string() + ": picture " + name + " lies outside the atlas";
            return false;
        }
        sprites[name] = sprite;
    }
    // Unlike a cache file, a layout without pictures is refused, matching Build, which also fails
    // when nothing could be drawn.
    if (sprites.empty()) {
        error = layoutFile.string() + " lists no picture";
        return false;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    const std::string png = pngFile.string();
    if (!png_image_begin_read_from_file(&image, png.c_str())) {
        error = "cannot read " + png + ": " + image.message;
        return false;
    }
    if (image.width != static_cast<png_uint_32>(width) || image.height != static_cast<png_uint_32>(height)) {
        // Between a successful begin and finish, libpng holds memory for the image, so leaving
        // early must free it.
        png_image_free(&image);
        error = png + " is not the size its layout gives";
        return false;
    }
    // The pixels were written as they are kept, alpha already multiplied in.
    image.format = PNG_FORMAT_RGBA;
    // The format has to be set first, as the macro derives the bytes per pixel from it.
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        error = "cannot read " + png + ": " + image.message;
        return false;
    }
    // The whole atlas is in memory after this, so no file is needed to back it, and one from an
    // earlier atlas would have the wrong rows.
    KeepFile(-1, 0);
    _sprites = std::move(sprites);
    _pixels = std::move(pixels);
    _firstHeldRow = 0;
    _width = width;
    _height = height;
    _sharedHeight = sharedHeight;
    // The scale asked for, so the painter asks again only when the window's scale moves on; the
    // pictures themselves stay at the scale they were drawn at and are filtered to size.
    _pixelsPerUnit = ClampedScale(pixelsPerUnit);
    _fromCache = false;
    return true;
}

const AtlasSprite* SvgAtlas::Find(std::string_view name) const {
    // The map's transparent comparison lets a string_view be looked up without building a string.
    // The pointer returned is good until the next successful build or load replaces the map.
    const auto it = _sprites.find(name);
    return it == _sprites.end() ? nullptr : &it->second;
}

std::vector<std::string> SvgAtlas::Names() const {
    std::vector<std::string> names;
    // The names come out sorted, since the map is ordered by them.
    for (const auto& [name, sprite] : _sprites) names.push_back(name);
    return names;
}

}  // namespace quorvale
