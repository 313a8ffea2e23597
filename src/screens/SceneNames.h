#pragma once
// The names the scenes are loaded by.
namespace quorvale {

struct SceneNames {
    static constexpr const char* Title = "Title";
    static constexpr const char* Game = "Game";
    static constexpr const char* Editor = "Editor";
};

}  // namespace quorvale
