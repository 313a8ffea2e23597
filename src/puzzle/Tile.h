#pragma once
// A floor tile or a rock. A visited floor tile retires when the piece leaves it: a wall takes its
// cell and its block drops away tumbling. A rock is pushed along one axis to the first wall on its
// line and falls there, and only then is the piece released.
#include "platform/physics/RaycastHit.h"
#include "platform/runtime/Behaviour.h"
#include "puzzle/BlockType.h"
#include "puzzle/Layers.h"

namespace quorvale {

class BoxCollider;
class Transform;

class Tile : public Behaviour {
public:
    BlockType Type = BlockType::Tile_1;
    // Layers a rock's slide cast meets.
    int Mask = Layers::RockMask;

    bool Visited() const { return _visited; }
    void SetVisited(bool visited) { _visited = visited; }
    BlockType TileType() const { return Type; }
    bool IsRetired() const { return _destroyed; }
    // True from the moment this rock is pushed: it is on its way off the board and is never pushed again.
    bool IsPushed() const { return _pushed; }

    void OnEnable() override;
    void OnContactEnd(const Contact& contact) override;

    // Pushes this rock after `delay` seconds: 0 left, 1 right, 2 up, anything else down. A rock is
    // pushed once; a second call is refused.
    void MoveRock(int direction, float delay);
    void ChangeStatus() { _visited = true; }

private:
    void Push(int direction);
    void Fall();
    // Ends a push that cannot happen, so the piece is not held for the rest of the stage.
    void ReleaseStuckPush(const char* why);
    static void Tumble(SceneObject& block);

    bool _visited = false;
    BoxCollider* _collider = nullptr;
    Transform* _platform = nullptr;
    bool _destroyed = false;
    bool _pushed = false;
    Transform* _transform = nullptr;
    RaycastHit _hit;
};

}  // namespace quorvale
