/*
 * Loads scenes by name, noting the one left and the one asked for, and puts the exit question to
 * the native alert, whose answer arrives in ShowAlertAction.
 */
#include "screens/SceneNavigator.h"
#include "platform/i18n/Translation.h"

#include "platform/native/NativeServices.h"
#include "screens/SceneNames.h"

namespace quorvale {

void SceneNavigator::Awake() {
    if (KeepOnlyTheFirst(*this)) return;
    _currentScene = SceneNames::Title;
}

void SceneNavigator::AskExit() {
    Native::Services().ShowAlert(Tr("Exit"), Tr("Are you sure you want to exit ?"), Tr("Cancel"), Tr("Exit"), "",
                                 [](int w) { ShowAlertAction(w); });
}

void SceneNavigator::LoadScene(const std::string& sceneName) {
    Engine& engine = *Engine::Current();
    m_lastScene = engine.ActiveScene().Name();
    // Names the new scene at once, although the switch itself waits for the next frame.
    _currentScene = sceneName;
    engine.LoadScene(sceneName);
}

void SceneNavigator::ShowAlertAction(int w) {
    if (w == static_cast<int>(AlertButton::Negative)) Native::Services().Quit();
}

}  // namespace quorvale
