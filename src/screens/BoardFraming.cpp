/*
 * Keeps the camera's view area on the free band of the window and, once at the start, moves the
 * rig to face the board's middle. LateUpdate recomputes the band from the current screen size, so
 * a resized window is followed, while the rig's position is not touched again.
 */
#include "screens/BoardFraming.h"

#include "platform/input/Camera.h"
#include "platform/input/Input.h"
#include "platform/render/CanvasLayout.h"
#include "puzzle/GameController.h"

#include <algorithm>
#include <limits>

namespace quorvale {

// The result is x, y, width and height as fractions of the screen. A screen without area gives the
// full view, which also avoids dividing by zero.
glm::vec4 BoardFraming::PlayArea(float screenWidth, float screenHeight) {
    if (screenWidth <= 0.0f || screenHeight <= 0.0f) return {0.0f, 0.0f, 1.0f, 1.0f};
    const CanvasLayout layout(screenWidth, screenHeight);
    const float bottom = layout.ToScreen({0.0f, kBandBottom}).y / screenHeight;
    const float top = layout.ToScreen({0.0f, kBandTop}).y / screenHeight;
    return {0.0f, bottom, 1.0f, top - bottom};
}

void BoardFraming::LateUpdate() {
    if (Camera* camera = Object().GetComponentInChildren<Camera>())
        camera->viewArea = PlayArea(static_cast<float>(Input::screenWidth()), static_cast<float>(Input::screenHeight()));
}

void BoardFraming::Start() {
    // Sets the view area at once instead of leaving it to the first later update.
    LateUpdate();
    const Camera* camera = Object().GetComponentInChildren<Camera>();
    const GameController* game = FindAnyObjectOfType<GameController>();
    const StageDataObject* data = game ? game->Data() : nullptr;
    if (!camera) return;
    // The middle of the board's cells, walls included, so the camera frames all of it.
    glm::vec3 centre(0.0f);
    // Without stage data the centre stays at the origin.
    if (data) {
        // The limits start inverted, so the first cell replaces them all; with no cells minX stays
        // above maxX and the centre is kept. Cells from x = 0 to 4 give a middle of 2.
        float minX = std::numeric_limits<float>::max(), maxX = -minX, minZ = minX, maxZ = -minX;
        for (const auto* cells : {&data->Path, &data->Wall})
            for (const Position& cell : *cells) {
                minX = std::min(minX, cell.x);
                maxX = std::max(maxX, cell.x);
                minZ = std::min(minZ, cell.z);
                maxZ = std::max(maxZ, cell.z);
            }
        if (minX <= maxX) centre = {(minX + maxX) * 0.5f, 0.0f, (minZ + maxZ) * 0.5f};
    }
    const glm::vec3 lookAt = centre + glm::vec3(0.0f, 0.5f, 0.0f);
    GetTransform().SetPosition(lookAt - camera->GetTransform().Forward() * Distance);
}

}  // namespace quorvale
