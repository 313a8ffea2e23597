/*
 * Handles a coin's pickup on contact: it is counted with the controller, its model gives way to
 * the effect, and a timed sequence retires the object.
 */
#include "puzzle/Coin.h"

#include "audio/SoundController.h"
#include "platform/physics/BoxCollider.h"
#include "platform/runtime/Engine.h"
#include "puzzle/GameController.h"

namespace quorvale {

void Coin::OnContactBegin(const Contact&) {
    // Comes first so that further contacts cannot count the coin twice; ReadBoard also takes a
    // disabled collider as collected.
    if (auto* collider = Object().GetComponent<BoxCollider>()) collider->SetEnabled(false);
    Vibrate(50);
    if (GameController* game = GameController::Instance()) game->UpdateCoinLeft();
    if (Model) Model->SetActive(false);
    if (Fx) Fx->SetActive(true);
    if (SoundController* sound = SoundController::Instance()) sound->PlayPickup();
    Sequence retire;
    retire.AppendInterval(1.0f).AppendCallback([this] {
        if (!Object().IsDestroyed()) Object().SetActive(false);
    });
    Engine::Current()->Tweens().StartSequence(std::move(retire), this);
}

void Coin::OnDestroy() {
    if (Engine* engine = Engine::Current()) engine->Tweens().KillAll();
}

}  // namespace quorvale
