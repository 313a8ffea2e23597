#pragma once
// Which parts of the window a frame has to draw again. Each frame lists what it draws as items: a
// signature of everything that sets the item's pixels and the window rectangle it covers. Items
// of the last frame that are not in this one (moved, changed or gone) damage their old rectangle,
// and items of this frame that were not in the last one damage their new one; a change of the
// frame's own key (size, camera, sky, pictures) or an invalidation damages the whole frame. The
// damage is kept for a few frames, so a buffer that shows the picture of N frames ago is brought
// up to date with the damage of the last N; a frame that changed nothing is not one of them (it
// is not presented).
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string_view>
#include <vector>

namespace quorvale {

// A rectangle of whole pixels, x0, y0 included and x1, y1 not, origin bottom-left.
struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;

    bool Empty() const { return x1 <= x0 || y1 <= y0; }
    long long Area() const { return Empty() ? 0 : static_cast<long long>(x1 - x0) * (y1 - y0); }
    bool Intersects(const PixelRect& other) const {
        return !Empty() && !other.Empty() && x0 < other.x1 && other.x0 < x1 && y0 < other.y1 && other.y0 < y1;
    }
    PixelRect Union(const PixelRect& other) const;
    PixelRect Intersection(const PixelRect& other) const;
    // The smallest rectangle of whole pixels around a box of fractional pixels, grown by `margin`.
    static PixelRect Around(float x0, float y0, float x1, float y1, int margin);
    bool operator==(const PixelRect& other) const = default;
};

// Signatures of item state: FNV-1a over bytes, chained.
class Signature {
public:
    static constexpr std::uint64_t kStart = 14695981039346656037ull;
    static std::uint64_t Of(const void* bytes, std::size_t size, std::uint64_t seed = kStart);
    static std::uint64_t Of(std::string_view text, std::uint64_t seed = kStart) {
        return Of(text.data(), text.size(), seed);
    }
    template <typename T>
    static std::uint64_t OfValue(const T& value, std::uint64_t seed = kStart) {
        return Of(&value, sizeof(T), seed);
    }
};

class FrameDamage {
public:
    // At most this many separate rectangles; closer ones are merged beyond it.
    static constexpr std::size_t kMaximumRects = 8;
    // Damage covering more than this share of the frame draws the whole frame.
    static constexpr double kWholeShare = 0.6;
    // Frames of damage kept for buffers that show an older picture.
    static constexpr std::size_t kHistory = 4;

    // Starts a frame of that size. A key other than the last frame's damages all of it.
    void Begin(int width, int height, std::uint64_t key);
    // One drawn item of the frame: the signature of its state and the pixels it may touch.
    void Add(std::uint64_t signature, const PixelRect& bounds);
    // Something the items do not describe changed: the whole frame is drawn.
    void Invalidate() { _whole = true; }
    // Ends the frame: what a buffer showing the picture of `age` frames ago (0 for unknown
    // contents) must draw again, clipped to the frame. Empty when nothing changed; the whole
    // frame as one rectangle when most of it did.
    std::vector<PixelRect> End(int age);
    // Whether the last End asked for the whole frame.
    bool WasWhole() const { return _lastWhole; }
    // Forgets the last frames: the next frame is drawn whole.
    void Reset();

private:
    struct Item {
        std::uint64_t signature;
        PixelRect bounds;
        bool operator<(const Item& other) const;
        bool operator==(const Item& other) const = default;
    };
    // The frame's own damage: the rectangles of the items that differ.
    std::vector<PixelRect> Changed();
    static void Merge(std::vector<PixelRect>& rects);

    std::vector<Item> _last, _current;
    std::deque<std::vector<PixelRect>> _history;  // newest first; a whole frame as one full rectangle
    int _width = 0, _height = 0;
    std::uint64_t _key = 0;
    bool _started = false;
    bool _whole = true;
    bool _lastWhole = true;
};

}  // namespace quorvale
