#pragma once
// A picture from the sprite atlas by name, drawn to fill the widget's box. Pictures cut into nine
// parts (panel and button backgrounds) keep their corners and stretch their edges to any box.
#include "platform/ui/Widget.h"

#include <string>

namespace quorvale {

class Sprite : public Widget {
public:
    std::string spriteName;
};

}  // namespace quorvale
