#pragma once
// The panel groups of the game scene, each filled by its own builder: the title and settings on
// the strip, the stage selection with its loading panel, and the panels of play (in-play line,
// clear, game over, tutorial).
namespace quorvale {

class SceneObject;
class UiController;
class CustomStagesScreen;

void BuildTitlePanels(UiController& ui, SceneObject& canvas);
void BuildLevelPanel(UiController& ui, SceneObject& canvas, CustomStagesScreen& yourStages);
void BuildPlayPanels(UiController& ui, SceneObject& canvas);
// The help page over all of them (F1, and the help buttons of the title and of play).
void BuildHelpPanel(SceneObject& canvas);
// "Your stages", over the stage grid: the player's own stages and the share-code import.
CustomStagesScreen& BuildCustomStagesPanel(SceneObject& canvas);
// The About and Privacy pages (the title's Info and Privacy buttons).
void BuildInfoPanels(SceneObject& canvas);

}  // namespace quorvale
