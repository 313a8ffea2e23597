#pragma once
// The "Title" scene: the first scene of a run. It creates the scene navigator and hands over to
// "Game", whose title panels greet the player.
#include "screens/SceneNames.h"

namespace quorvale {

class Scene;

struct TitleScene {
    static constexpr const char* Name = SceneNames::Title;
    static void Build(Scene& scene);
};

}  // namespace quorvale
