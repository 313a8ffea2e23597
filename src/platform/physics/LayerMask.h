#pragma once
// Layer numbers and masks: an object's layer is 0..31, and bit i of a mask stands for layer i.
#include <cstdint>

namespace quorvale {

struct LayerMask {
    static constexpr int kLayerCount = 32;
    // Colliders on this layer are left out of casts that use the default mask.
    static constexpr int kIgnoreRaycastLayer = 2;
    static constexpr int kAllLayers = -1;
    // Every layer except kIgnoreRaycastLayer: what a cast without a filter sees.
    static constexpr int kDefaultRaycastLayers = ~(1 << kIgnoreRaycastLayer);

    static constexpr bool IsValidLayer(int layer) { return layer >= 0 && layer < kLayerCount; }
    // The mask of one layer; 0 for a number outside 0..31.
    static constexpr int Of(int layer) {
        return IsValidLayer(layer) ? static_cast<int>(std::uint32_t{1} << layer) : 0;
    }
    // True when the mask includes the layer; a layer outside 0..31 is in no mask.
    static constexpr bool Contains(int mask, int layer) {
        return IsValidLayer(layer) && ((static_cast<std::uint32_t>(mask) >> layer) & 1u) != 0;
    }
};

}  // namespace quorvale
