#pragma once
// The "Editor" scene: the stage editor's canvas (the palette, the grid with its cursor, the live
// proof and the buttons) on the 750 × 1334 canvas, worked by EditorController.
namespace quorvale {

class Scene;

struct EditorScene {
    static constexpr const char* Name = "Editor";
    static void Build(Scene& scene);
};

}  // namespace quorvale
