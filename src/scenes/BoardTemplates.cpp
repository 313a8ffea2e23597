#include "scenes/BoardTemplates.h"

#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Animator.h"
#include "platform/render/ParticleSystem.h"
#include "platform/runtime/Engine.h"
#include "puzzle/Block.h"
#include "puzzle/BlockType.h"
#include "puzzle/Coin.h"
#include "puzzle/Layers.h"
#include "puzzle/Player.h"
#include "puzzle/Portal.h"
#include "puzzle/Rock.h"
#include "puzzle/Tile.h"
#include "screens/SelfDeactiveParticle.h"
#include "screens/SimpleRotator.h"

#include <string>

namespace quorvale {

namespace {

SceneObject& Child(SceneObject& parent, const std::string& name) {
    return Engine::Current()->CreateObject(name, &parent.GetTransform());
}

BoxCollider& AddBox(SceneObject& object, const glm::vec3& size, const glm::vec3& center = glm::vec3(0.0f)) {
    auto& box = object.AddComponent<BoxCollider>();
    box.size = size;
    box.center = center;
    return box;
}

ParticleSystem& AddEffect(SceneObject& object, float duration, const glm::vec4& color) {
    auto& effect = object.AddComponent<ParticleSystem>();
    effect.duration = duration;
    effect.color = color;
    return effect;
}

// A floor tile variant: the root is what the piece touches and probes, the first child the block that falls.
Template FloorVariant(BlockType type, int variant) {
    return {"Floor" + std::to_string(variant), [type](SceneObject& root) {
                root.tag = "TileFloor";
                root.layer = Layers::Floor;
                AddBox(root, glm::vec3(1.0f));
                root.AddComponent<Tile>().Type = type;
                SceneObject& block = Child(root, "Platform");
                block.layer = Layers::Debris;
                block.AddComponent<Block>();
            }};
}

Template RockVariant(int variant) {
    return {"Rock" + std::to_string(variant), [](SceneObject& root) {
                root.tag = "Rock";
                root.layer = Layers::Rock;
                AddBox(root, glm::vec3(1.0f));
                auto& tile = root.AddComponent<Tile>();
                tile.Type = BlockType::Tile_Wall;
                tile.Mask = Layers::RockMask;
                SceneObject& block = Child(root, "Platform");
                block.layer = Layers::Debris;
                block.AddComponent<Rock>();
            }};
}

}  // namespace

Template BoardTemplates::Piece() {
    return {"Player", [](SceneObject& root) {
                root.tag = "Player";
                root.layer = Layers::Player;
                // 0.8 wide and one unit tall, so that at rest it touches the tile beneath it.
                AddBox(root, glm::vec3(0.8f, 1.0f, 0.8f));
                root.AddComponent<RigidBody>().isKinematic = true;
                auto& player = root.AddComponent<Player>();
                player.Mask = Layers::PlayerMask;
                SceneObject& model = Child(root, "Model");
                model.AddComponent<Animator>();
            }};
}

Template BoardTemplates::Wall() {
    return {"Wall", [](SceneObject& root) {
                root.tag = "Wall";
                root.layer = Layers::Wall;
                AddBox(root, glm::vec3(1.0f));
            }};
}

Template BoardTemplates::Coin() {
    return {"Coin", [](SceneObject& root) {
                root.layer = Layers::Coin;
                AddBox(root, glm::vec3(0.5f));
                auto& coin = root.AddComponent<quorvale::Coin>();
                coin.Model = &Child(root, "Model");
                coin.Model->AddComponent<SimpleRotator>().speed = 120.0f;
                SceneObject& fx = Child(root, "PickupFx");
                AddEffect(fx, 0.8f, {1.0f, 0.85f, 0.3f, 1.0f});
                fx.AddComponent<SelfDeactiveParticle>();
                fx.SetActive(false);
                coin.Fx = &fx;
            }};
}

Template BoardTemplates::Portal() {
    return {"Portal", [](SceneObject& root) {
                root.tag = "Portal";
                root.layer = Layers::Portal;
                // Narrower than a wall, so a wall on the same cell is met first; tall enough to meet
                // the piece's casts at height 1 while it rises from two units below.
                AddBox(root, glm::vec3(0.8f, 5.0f, 0.8f), glm::vec3(0.0f, 1.5f, 0.0f));
                auto& portal = root.AddComponent<quorvale::Portal>();
                SceneObject& beam = Child(root, "BeamUp");
                portal.BeamUp = &AddEffect(beam, 0.6f, {0.5f, 0.8f, 1.0f, 1.0f});
                beam.AddComponent<SelfDeactiveParticle>();
                beam.SetActive(false);
            }};
}

std::vector<Template> BoardTemplates::Floors() {
    return {FloorVariant(BlockType::Tile_1, 1), FloorVariant(BlockType::Tile_2, 2), FloorVariant(BlockType::Tile_3, 3)};
}

std::vector<Template> BoardTemplates::Rocks() { return {RockVariant(1), RockVariant(2)}; }

Template BoardTemplates::DestroyTrigger() {
    return {"DestroyTrigger", [](SceneObject& root) {
                root.tag = "DestroyTrigger";
                root.layer = Layers::Trigger;
                root.GetTransform().localPosition = {0.0f, -12.0f, 0.0f};
                AddBox(root, glm::vec3(400.0f, 1.0f, 400.0f));
            }};
}

void BoardTemplates::ConfigureLayers(PhysicsWorld& world) {
    for (int a = 0; a < 32; ++a)
        for (int b = a; b < 32; ++b) world.SetLayerCollision(a, b, false);
    world.SetLayerCollision(Layers::Player, Layers::Floor, true);
    world.SetLayerCollision(Layers::Player, Layers::Coin, true);
    world.SetLayerCollision(Layers::Debris, Layers::Trigger, true);
}

}  // namespace quorvale
