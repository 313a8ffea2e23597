#pragma once
// The page arrows of the stage selection.
#include "screens/ButtonAssisstant.h"

namespace quorvale {

class PageSelectButton : public ButtonAssisstant {
public:
    enum class Direction : int { Left = 0, Right = 1 };

    Direction Type = Direction::Left;

    void LateUpdate() override;

protected:
    void OnClickButton() override;
};

}  // namespace quorvale
