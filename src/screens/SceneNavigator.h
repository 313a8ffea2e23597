#pragma once
// Switches scenes by name for the buttons, survives scene changes, and asks the exit question.
#include "platform/runtime/Singleton.h"

#include <string>

namespace quorvale {

class SceneNavigator : public Singleton<SceneNavigator> {
public:
    const std::string& LastScene() const { return m_lastScene; }
    void SetLastScene(const std::string& name) { m_lastScene = name; }
    const std::string& CurrentScene() const { return _currentScene; }
    void SetCurrentScene(const std::string& name) { _currentScene = name; }

    void Awake() override;

    // The exit question: "Exit" quits at once, Cancel or Escape goes back to the title.
    void AskExit();

    // Replaces the current scene with sceneName at the start of the next frame.
    void LoadScene(const std::string& sceneName);

private:
    // The exit question's answer handler: "Exit" quits, anything else does nothing.
    static void ShowAlertAction(int w);

    std::string m_lastScene = "Title";
    std::string _currentScene = "Title";
};

}  // namespace quorvale
