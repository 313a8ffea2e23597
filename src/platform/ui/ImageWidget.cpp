/*
 * Stores a picture only when its byte count matches its size, and otherwise holds an empty one.
 */
#include "platform/ui/ImageWidget.h"

#include <utility>

namespace quorvale {

void ImageWidget::SetPixels(int width, int height, std::vector<std::uint8_t> rgba) {
    const bool valid = width > 0 && height > 0 &&
                       rgba.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    _width = valid ? width : 0;
    _height = valid ? height : 0;
    _rgba = valid ? std::move(rgba) : std::vector<std::uint8_t>{};
    // Raised for an empty picture too.
    ++_revision;
}

}  // namespace quorvale
