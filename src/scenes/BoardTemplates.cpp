/*
 * Builds the board's objects in code: each template pairs a name with a build function that fills
 * in a root object. The root carries the tag, layer and collider that the game works with, while
 * the looks of everything but the wall sit on child objects, so they can spin, fall or animate
 * without moving that collider. Small helpers add one child, box, mesh or effect at a time.
 * ConfigureLayers decides which of the layers assigned here make contact; no template calls it, so
 * it has to be run on the physics world separately.
 */
#include "scenes/BoardTemplates.h"

#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Animator.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/runtime/Engine.h"
#include "puzzle/Block.h"
#include "puzzle/BlockType.h"
#include "puzzle/Coin.h"
#include "puzzle/Layers.h"
#include "puzzle/Player.h"
#include "puzzle/Portal.h"
#include "puzzle/Rock.h"
#include "puzzle/Rules.h"
#include "puzzle/Tags.h"
#include "puzzle/Tile.h"
#include "screens/PieceMotion.h"
#include "screens/SelfDeactiveParticle.h"
#include "screens/SimpleRotator.h"

#include <string>

namespace quorvale {

namespace {

// The child is parented as it is created, so it follows the root and its meshes are placed
// relative to it.
SceneObject& BlockChild(SceneObject& parent, const std::string& name) {
    return Engine::Current()->CreateObject(name, &parent.GetTransform());
}

BoxCollider& AddBox(SceneObject& object, const glm::vec3& size, const glm::vec3& center = glm::vec3(0.0f)) {
    auto& box = object.AddComponent<BoxCollider>();
    box.size = size;
    box.center = center;
    return box;
}

// Each call adds another MeshRenderer, so a shape of several parts is made by repeated calls on
// one object, set apart by their offsets. The offset shifts only what is drawn, not the object or
// its collider.
MeshRenderer& AddMesh(SceneObject& object, MeshKind kind, const glm::vec3& size, const glm::vec4& color,
                      const glm::vec3& offset = glm::vec3(0.0f)) {
    auto& mesh = object.AddComponent<MeshRenderer>();
    mesh.mesh = kind;
    mesh.size = size;
    mesh.offset = offset;
    mesh.material.color = color;
    return mesh;
}

// The floor's three looks: a soft colour each, and a different top so they also differ in shape:
// a square, a diamond (a square turned by 45 degrees) and a raised tablet. None is round, so the
// round coin stands apart from every floor by shape, not only by its gold.
struct FloorLook {
    glm::vec4 color;
    glm::vec4 inlay;
    MeshKind inlayShape;
    float inlayTurn = 0.0f;  // degrees about the vertical
};
const FloorLook kFloorLooks[] = {
    {{0.74f, 0.86f, 0.80f, 1.0f}, {0.82f, 0.92f, 0.86f, 1.0f}, MeshKind::Quad},
    {{0.93f, 0.86f, 0.72f, 1.0f}, {0.98f, 0.92f, 0.80f, 1.0f}, MeshKind::Quad, 45.0f},
    {{0.80f, 0.79f, 0.92f, 1.0f}, {0.88f, 0.87f, 0.97f, 1.0f}, MeshKind::RoundedBox},
};

ParticleSystem& AddEffect(SceneObject& object, float duration, const glm::vec4& color) {
    auto& effect = object.AddComponent<ParticleSystem>();
    effect.duration = duration;
    effect.color = color;
    return effect;
}

// A floor tile variant: the root is what the piece touches and probes, the first child the block that falls.
Template FloorVariant(BlockType type, int variant) {
    // type and variant are captured by value, because the build function can run after this call
    // has returned.
    return {"Floor" + std::to_string(variant), [type, variant](SceneObject& root) {
                root.tag = Tags::TileFloor;
                root.layer = Layers::Floor;
                AddBox(root, glm::vec3(1.0f));
                root.AddComponent<Tile>().Type = type;
                SceneObject& block = BlockChild(root, "Platform");
                // On Debris, not on the root's Floor layer, because ConfigureLayers lets only
                // Debris meet the destroy zone.
                block.layer = Layers::Debris;
                block.AddComponent<Block>();
                // Variants count from 1: variant 2 takes entry 1, the diamond, and variant 4 would
                // start again at entry 0. A variant of 0 would index before the array.
                const FloorLook& look = kFloorLooks[(variant - 1) % 3];
                AddMesh(block, MeshKind::RoundedBox, {0.94f, 0.96f, 0.94f}, look.color).bevel = 0.1f;
                glm::vec3 inlaySize = look.inlayShape == MeshKind::RoundedBox ? glm::vec3(0.5f, 0.04f, 0.5f)
                                                                               : glm::vec3(0.62f, 1.0f, 0.62f);
                // Turned by 45 degrees, a side of 0.5 reaches 0.35 from the centre, within the
                // 0.37 that the bevel leaves flat; a side of 0.62 would reach 0.44.
                if (look.inlayTurn != 0.0f) inlaySize = {0.5f, 1.0f, 0.5f};  // the diamond's corners stay on the top
                // The block is 0.96 tall, so its top is at 0.48. At 0.485 a quad lies just above
                // that surface instead of flickering against it, and the tablet, 0.04 thick, rises
                // to 0.505.
                AddMesh(block, look.inlayShape, inlaySize, look.inlay, {0.0f, 0.485f, 0.0f}).rotation =
                    Transform::Euler({0.0f, look.inlayTurn, 0.0f});
            }};
}

// Variant 1 is a stone of two spheres; any other number gives the boulder. Both have the same full
// unit box on the root, so the look does not change what a cast hits.
Template RockVariant(int variant) {
    return {"Rock" + std::to_string(variant), [variant](SceneObject& root) {
                root.tag = Tags::Rock;
                root.layer = Layers::Rock;
                AddBox(root, glm::vec3(1.0f));
                auto& tile = root.AddComponent<Tile>();
                // Code that reads the tile's type sees a wall here; the tag and the layer still
                // tell a rock from a real wall.
                tile.Type = BlockType::Tile_Wall;
                tile.Mask = Layers::RockMask;
                SceneObject& block = BlockChild(root, "Platform");
                block.layer = Layers::Debris;
                block.AddComponent<Rock>();
                if (variant == 1) {
                    AddMesh(block, MeshKind::Sphere, {0.86f, 0.72f, 0.82f}, {0.58f, 0.52f, 0.48f, 1.0f}).castsShadow =
                        true;
                    // A smaller, lighter sphere half sunk into the first, so that it shows as a
                    // bump.
                    AddMesh(block, MeshKind::Sphere, {0.36f, 0.3f, 0.34f}, {0.66f, 0.6f, 0.55f, 1.0f},
                            {0.18f, 0.22f, 0.12f});
                } else {
                    auto& boulder = AddMesh(block, MeshKind::RoundedBox, {0.8f, 0.74f, 0.78f}, {0.47f, 0.44f, 0.42f, 1.0f});
                    boulder.bevel = 0.22f;
                    boulder.castsShadow = true;
                    // Turns the mesh alone; the box on the root stays square to the grid.
                    boulder.rotation = Transform::Euler({0.0f, 18.0f, 0.0f});
                }
            }};
}

}  // namespace

Template BoardTemplates::Piece() {
    return {"Player", [](SceneObject& root) {
                root.tag = Tags::Player;
                root.layer = Layers::Player;
                // 0.8 wide and one unit tall, so that at rest it touches the tile beneath it.
                AddBox(root, glm::vec3(Rules::PIECE_SIZE, 1.0f, Rules::PIECE_SIZE));
                // Kinematic, so gravity and contacts do not push the piece; its position is set
                // from code.
                root.AddComponent<RigidBody>().isKinematic = true;
                auto& player = root.AddComponent<Player>();
                player.Mask = Layers::PlayerMask;
                // Model and Body hang below the root, so animation can move them while the
                // collider stays where the root is.
                SceneObject& model = BlockChild(root, "Model");
                model.AddComponent<Animator>();
                SceneObject& body = BlockChild(model, "Body");
                model.AddComponent<PieceMotion>();
                const glm::vec4 skin{1.0f, 0.56f, 0.26f, 1.0f};
                // Half of 0.86 below the offset of -0.06 puts the lower end at -0.49, just inside
                // the box, whose bottom is at -0.5.
                auto& torso = AddMesh(body, MeshKind::Capsule, {0.74f, 0.86f, 0.74f}, skin, {0.0f, -0.06f, 0.0f});
                torso.castsShadow = true;
                torso.material.shininess = 48.0f;
                // Eyes and a little sprout on top; the model faces +z, the way it moves.
                for (float side : {-1.0f, 1.0f}) {
                    AddMesh(body, MeshKind::Sphere, glm::vec3(0.2f), {1, 1, 1, 1}, {0.14f * side, 0.14f, 0.31f});
                    // The pupils are smaller but sit further forward: they reach z 0.45 and the
                    // whites only 0.41, so they are not swallowed.
                    AddMesh(body, MeshKind::Sphere, glm::vec3(0.1f), {0.1f, 0.1f, 0.14f, 1.0f},
                            {0.14f * side, 0.15f, 0.4f});
                }
                // The stalk runs from 0.36 to 0.54, starting just inside the torso, which ends at
                // 0.37, so no gap shows between them.
                AddMesh(body, MeshKind::Cylinder, {0.05f, 0.18f, 0.05f}, {0.36f, 0.62f, 0.3f, 1.0f}, {0.0f, 0.45f, 0.0f});
                AddMesh(body, MeshKind::Sphere, {0.2f, 0.09f, 0.12f}, {0.45f, 0.78f, 0.36f, 1.0f}, {0.07f, 0.55f, 0.0f});
            }};
}

Template BoardTemplates::Wall() {
    return {"Wall", [](SceneObject& root) {
                root.tag = Tags::Wall;
                root.layer = Layers::Wall;
                AddBox(root, glm::vec3(1.0f));
                // Drawn from -0.5 up to 0.2 only, while the collider still fills the cell up to
                // 0.5.
                AddMesh(root, MeshKind::RoundedBox, {0.96f, 0.7f, 0.96f}, {0.42f, 0.48f, 0.6f, 1.0f},
                        {0.0f, -0.15f, 0.0f})
                    .bevel = 0.12f;
            }};
}

Template BoardTemplates::Coin() {
    return {"Coin", [](SceneObject& root) {
                root.layer = Layers::Coin;
                AddBox(root, glm::vec3(Rules::COIN_SIZE));
                // Qualified because inside BoardTemplates the plain name Coin means this static
                // function.
                auto& coin = root.AddComponent<quorvale::Coin>();
                // The spin is on this child, so the pickup box on the root does not turn with it.
                coin.Model = &BlockChild(root, "Model");
                coin.Model->AddComponent<SimpleRotator>().speed = 120.0f;
                auto& face = AddMesh(*coin.Model, MeshKind::Cylinder, {0.46f, 0.08f, 0.46f}, {1.0f, 0.8f, 0.22f, 1.0f});
                // The cylinder's axis is vertical, so a quarter turn about x stands the coin on
                // its edge.
                face.rotation = Transform::Euler({90.0f, 0.0f, 0.0f});
                face.material.emission = {0.25f, 0.18f, 0.02f};
                face.material.shininess = 90.0f;
                face.castsShadow = true;
                // At 0.1 thick against the face's 0.08 it stands out by 0.01 on both sides, and so
                // shows from either as the coin spins.
                auto& star = AddMesh(*coin.Model, MeshKind::Cylinder, {0.22f, 0.1f, 0.22f}, {1.0f, 0.92f, 0.55f, 1.0f});
                star.rotation = Transform::Euler({90.0f, 0.0f, 0.0f});
                // Hangs from the root and not from Model, so the burst does not spin and does not
                // depend on Model being active. It starts inactive and shows nothing until it is
                // switched on.
                SceneObject& fx = BlockChild(root, "PickupFx");
                AddEffect(fx, 0.8f, {1.0f, 0.85f, 0.3f, 1.0f});
                fx.AddComponent<SelfDeactiveParticle>();
                fx.SetActive(false);
                coin.Fx = &fx;
            }};
}

Template BoardTemplates::Portal() {
    return {"Portal", [](SceneObject& root) {
                root.tag = Tags::Portal;
                root.layer = Layers::Portal;
                // Narrower than a wall, so a wall on the same cell is met first; tall enough to meet
                // the piece's casts at height 1 while it rises from two units below.
                AddBox(root, glm::vec3(0.8f, 5.0f, 0.8f), glm::vec3(0.0f, 1.5f, 0.0f));
                auto& portal = root.AddComponent<quorvale::Portal>();
                // The pad spins on a child: turning the root would turn the collider the casts meet.
                SceneObject& padObject = BlockChild(root, "Pad");
                padObject.AddComponent<SimpleRotator>().speed = 45.0f;
                auto& pad = AddMesh(padObject, MeshKind::Cylinder, {0.86f, 0.12f, 0.86f}, {0.32f, 0.56f, 0.95f, 1.0f},
                                    {0.0f, 0.53f, 0.0f});
                pad.material.emission = {0.1f, 0.25f, 0.5f};
                // The pad's top is at 0.59, the glow at 0.6 and the glyphs at 0.615. Keep these
                // steps apart, as surfaces at one height would flicker.
                auto& glow = AddMesh(padObject, MeshKind::Disc, {0.6f, 1.0f, 0.6f}, {0.7f, 0.95f, 1.0f, 0.9f},
                                     {0.0f, 0.6f, 0.0f});
                glow.material.emission = {0.5f, 0.8f, 1.0f};
                glow.material.unlit = true;
                // The pair's glyph in deep blue on the pale glow: a dot, a cross, two bars.
                const glm::vec4 ink{0.08f, 0.16f, 0.42f, 1.0f};
                const glm::vec3 top{0.0f, 0.615f, 0.0f};
                SceneObject& dot = BlockChild(padObject, "Glyph0");
                AddMesh(dot, MeshKind::Disc, {0.26f, 1.0f, 0.26f}, ink, top).material.unlit = true;
                SceneObject& cross = BlockChild(padObject, "Glyph1");
                AddMesh(cross, MeshKind::Quad, {0.44f, 1.0f, 0.1f}, ink, top).material.unlit = true;
                AddMesh(cross, MeshKind::Quad, {0.1f, 1.0f, 0.44f}, ink, top).material.unlit = true;
                SceneObject& bars = BlockChild(padObject, "Glyph2");
                // Moved 0.1 either way and 0.09 deep, the two bars leave a gap of 0.11 between
                // them.
                AddMesh(bars, MeshKind::Quad, {0.44f, 1.0f, 0.09f}, ink, top + glm::vec3(0.0f, 0.0f, 0.1f)).material.unlit = true;
                AddMesh(bars, MeshKind::Quad, {0.44f, 1.0f, 0.09f}, ink, top - glm::vec3(0.0f, 0.0f, 0.1f)).material.unlit = true;
                // The pointers go to children made in this same run, so a portal holds its own
                // glyphs. All three are left active here.
                portal.Glyphs = {&dot, &cross, &bars};
                portal.BeamColors = {{0.5f, 0.8f, 1.0f, 1.0f}, {1.0f, 0.95f, 0.6f, 1.0f}, {0.85f, 0.7f, 1.0f, 1.0f}};
                SceneObject& beam = BlockChild(root, "BeamUp");
                // BeamUp points at the effect component, whereas a coin's Fx points at the object
                // that carries it.
                portal.BeamUp = &AddEffect(beam, 0.6f, {0.5f, 0.8f, 1.0f, 1.0f});
                beam.AddComponent<SelfDeactiveParticle>();
                beam.SetActive(false);
            }};
}

std::vector<Template> BoardTemplates::Floors() {
    // The number in the name and the tile type go together, and index 0 holds variant 1.
    return {FloorVariant(BlockType::Tile_1, 1), FloorVariant(BlockType::Tile_2, 2), FloorVariant(BlockType::Tile_3, 3)};
}

std::vector<Template> BoardTemplates::Rocks() { return {RockVariant(1), RockVariant(2)}; }

Template BoardTemplates::DestroyTrigger() {
    return {"DestroyTrigger", [](SceneObject& root) {
                root.tag = Tags::DestroyTrigger;
                root.layer = Layers::Trigger;
                // The top of the box is at -11.5, so a block has a long fall before it gets there,
                // and the width of 400 catches blocks far from the middle.
                root.GetTransform().SetLocalPosition({0.0f, -12.0f, 0.0f});
                AddBox(root, glm::vec3(400.0f, 1.0f, 400.0f));
            }};
}

void BoardTemplates::ConfigureLayers(PhysicsWorld& world) {
    // Turns off each pair once, a layer with itself included, since b starts at a. This must come
    // before the three calls below, which it would otherwise undo. Walls, rocks and portals are
    // left without any contact pair.
    for (int a = 0; a < 32; ++a)
        for (int b = a; b < 32; ++b) world.SetLayerCollision(a, b, false);
    world.SetLayerCollision(Layers::Player, Layers::Floor, true);
    world.SetLayerCollision(Layers::Player, Layers::Coin, true);
    world.SetLayerCollision(Layers::Debris, Layers::Trigger, true);
}

}  // namespace quorvale
