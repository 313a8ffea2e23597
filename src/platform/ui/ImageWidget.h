#pragma once
// A picture given as RGBA pixels at run time (a downloaded banner, a preview), drawn to fill the
// widget's box. Each SetPixels raises the revision, so the renderer uploads the new picture once.
#include "platform/ui/Widget.h"

#include <cstdint>
#include <vector>

namespace quorvale {

class ImageWidget : public Widget {
public:
    // Rows top to bottom, 4 bytes a pixel, straight (not premultiplied) alpha. Pixels of the wrong
    // count leave the picture empty.
    void SetPixels(int width, int height, std::vector<std::uint8_t> rgba);
    void Clear() { SetPixels(0, 0, {}); }

    bool HasPixels() const { return _width > 0 && _height > 0; }
    int PixelWidth() const { return _width; }
    int PixelHeight() const { return _height; }
    const std::vector<std::uint8_t>& Pixels() const { return _rgba; }
    int Revision() const { return _revision; }

private:
    int _width = 0;
    int _height = 0;
    std::vector<std::uint8_t> _rgba;
    int _revision = 0;
};

}  // namespace quorvale
