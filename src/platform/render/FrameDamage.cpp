#include "platform/render/FrameDamage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>

namespace quorvale {

namespace {

// More changed items than this are drawn as the one rectangle around them all.
constexpr std::size_t kMaximumToMerge = 256;

long long ExtraArea(const PixelRect& a, const PixelRect& b) { return a.Union(b).Area() - a.Area() - b.Area(); }

// Two rectangles are drawn as one when that costs few pixels more than drawing both: every pass
// over a rectangle walks the frame's items again.
bool WorthMerging(const PixelRect& a, const PixelRect& b) {
    const long long extra = ExtraArea(a, b);
    return extra <= std::max(2048LL, (a.Area() + b.Area()) / 4);
}

}  // namespace

PixelRect PixelRect::Union(const PixelRect& other) const {
    if (Empty()) return other;
    if (other.Empty()) return *this;
    return {std::min(x0, other.x0), std::min(y0, other.y0), std::max(x1, other.x1), std::max(y1, other.y1)};
}

PixelRect PixelRect::Intersection(const PixelRect& other) const {
    const PixelRect cut{std::max(x0, other.x0), std::max(y0, other.y0), std::min(x1, other.x1), std::min(y1, other.y1)};
    return cut.Empty() ? PixelRect{} : cut;
}

PixelRect PixelRect::Around(float x0, float y0, float x1, float y1, int margin) {
    // Far outside any window: held to a range whole pixels can take.
    const auto whole = [](float value) { return static_cast<int>(std::clamp(value, -1.0e8f, 1.0e8f)); };
    if (!(x0 <= x1) || !(y0 <= y1)) return {};  // empty, or not a number
    return {whole(std::floor(x0)) - margin, whole(std::floor(y0)) - margin, whole(std::ceil(x1)) + margin,
            whole(std::ceil(y1)) + margin};
}

std::uint64_t Signature::Of(const void* bytes, std::size_t size, std::uint64_t seed) {
    // Eight bytes a step: a frame signs a few hundred kilobytes of instances and vertices.
    constexpr std::uint64_t kPrime = 1099511628211ull;
    const auto* at = static_cast<const unsigned char*>(bytes);
    std::uint64_t hash = seed;
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, at + i, 8);
        hash = (hash ^ word) * kPrime;
        hash ^= hash >> 29;
    }
    for (; i < size; ++i) hash = (hash ^ at[i]) * kPrime;
    return hash;
}

bool FrameDamage::Item::operator<(const Item& other) const {
    return std::tie(signature, bounds.x0, bounds.y0, bounds.x1, bounds.y1) <
           std::tie(other.signature, other.bounds.x0, other.bounds.y0, other.bounds.x1, other.bounds.y1);
}

void FrameDamage::Reset() {
    _last.clear();
    _current.clear();
    _history.clear();
    _started = false;
    _whole = true;
}

void FrameDamage::Begin(int width, int height, std::uint64_t key) {
    _current.clear();
    _whole = !_started || width != _width || height != _height || key != _key;
    _width = width;
    _height = height;
    _key = key;
    _started = true;
}

void FrameDamage::Add(std::uint64_t signature, const PixelRect& bounds) {
    const PixelRect frame{0, 0, _width, _height};
    // What lies wholly outside the frame draws nothing and damages nothing.
    const PixelRect seen = bounds.Intersection(frame);
    if (!seen.Empty()) _current.push_back({signature, seen});
}

std::vector<PixelRect> FrameDamage::Changed() {
    std::sort(_current.begin(), _current.end());
    std::sort(_last.begin(), _last.end());
    std::vector<PixelRect> changed;
    // Both lists sorted: what is in only one of them changed (a multiset difference).
    std::size_t a = 0, b = 0;
    while (a < _last.size() || b < _current.size()) {
        if (b == _current.size() || (a < _last.size() && _last[a] < _current[b])) {
            changed.push_back(_last[a++].bounds);
        } else if (a == _last.size() || _current[b] < _last[a]) {
            changed.push_back(_current[b++].bounds);
        } else {
            ++a;
            ++b;
        }
    }
    return changed;
}

void FrameDamage::Merge(std::vector<PixelRect>& rects) {
    rects.erase(std::remove_if(rects.begin(), rects.end(), [](const PixelRect& r) { return r.Empty(); }), rects.end());
    // An item that changed in place damages the same rectangle twice.
    std::sort(rects.begin(), rects.end(), [](const PixelRect& a, const PixelRect& b) {
        return std::tie(a.x0, a.y0, a.x1, a.y1) < std::tie(b.x0, b.y0, b.x1, b.y1);
    });
    rects.erase(std::unique(rects.begin(), rects.end()), rects.end());
    if (rects.size() > kMaximumToMerge) {
        PixelRect all;
        for (const PixelRect& r : rects) all = all.Union(r);
        rects.assign(1, all);
        return;
    }
    // First every pair worth drawing as one (a grown rectangle is checked against the rest
    // again), then the cheapest pairs until few enough are left.
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < rects.size(); ++i)
            for (std::size_t j = i + 1; j < rects.size();) {
                if (!WorthMerging(rects[i], rects[j])) {
                    ++j;
                    continue;
                }
                rects[i] = rects[i].Union(rects[j]);
                rects[j] = rects.back();
                rects.pop_back();
                merged = true;
                j = i + 1;
            }
    }
    while (rects.size() > kMaximumRects) {
        std::size_t bestI = 0, bestJ = 1;
        long long best = ExtraArea(rects[0], rects[1]);
        for (std::size_t i = 0; i < rects.size(); ++i)
            for (std::size_t j = i + 1; j < rects.size(); ++j)
                if (const long long extra = ExtraArea(rects[i], rects[j]); extra < best) {
                    best = extra;
                    bestI = i;
                    bestJ = j;
                }
        rects[bestI] = rects[bestI].Union(rects[bestJ]);
        rects[bestJ] = rects.back();
        rects.pop_back();
    }
}

std::vector<PixelRect> FrameDamage::End(int age) {
    const PixelRect frame{0, 0, _width, _height};
    std::vector<PixelRect> own;
    if (_whole) {
        own.assign(1, frame);
    } else {
        own = Changed();
        Merge(own);
    }
    // A frame that changed nothing is the picture before it again: it takes no place in the
    // history, so the history keeps step with the pictures a buffer can show (such a frame is
    // not presented), and an older buffer is brought up to date with at most more than it needs.
    if (!own.empty()) {
        _history.push_front(own);
        if (_history.size() > kHistory) _history.pop_back();
    }
    _last.swap(_current);
    _current.clear();

    // A buffer `age` pictures old lacks this frame's damage (first in the history unless empty)
    // and that of the pictures presented after its own.
    std::vector<PixelRect> due;
    const std::size_t entries = static_cast<std::size_t>(std::max(age, 0)) - (own.empty() && age > 0 ? 1 : 0);
    if (age <= 0 || entries > _history.size()) {
        due.assign(1, frame);
    } else {
        for (std::size_t back = 0; back < entries; ++back)
            due.insert(due.end(), _history[back].begin(), _history[back].end());
        Merge(due);
    }
    long long area = 0;
    for (const PixelRect& r : due) area += r.Area();
    if (area > static_cast<long long>(kWholeShare * static_cast<double>(frame.Area()))) due.assign(1, frame);
    _lastWhole = due.size() == 1 && due.front() == frame;
    return due;
}

}  // namespace quorvale
