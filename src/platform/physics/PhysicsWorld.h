#pragma once
// The physics of one engine: the colliders and bodies of its scenes, the layer collision matrix,
// exact line casts, dynamic bodies and contact events.
//
// Contacts, every fixed step: dynamic bodies move first; then every enabled collider whose object
// carries a RigidBody is tested against every other enabled collider (on another object) whose
// layer may touch it. Boxes that overlap or only touch (faces meeting exactly) are in contact.
// The touching pairs are compared with those of the previous step, and OnContactBegin /
// OnContactEnd go to every enabled behaviour of both objects, after all pairs are known: ends
// first, then begins, each in the creation order of the pair's colliders (earlier collider's
// object first). A pair is one collider pair: an object with two colliders touching another can
// get two begins. A collider switched off, or an object deactivated or destroyed, leaves its
// contacts without an end event; if it comes back while still touching, a new begin follows.
// Two objects without rigid bodies never produce contacts.
//
// Cost follows the work, not the board: colliders are filed in a grid of unit cells over x and z
// (boxes spanning more than kLargeCells cells are kept apart and always looked at), so contacts
// look only at the cells around each body and a line cast only at the cells along its line. The
// grid follows the transforms at the first query of each frame and again after the tweens have
// run (Engine::Phase): then the boxes whose transforms told them of a move are looked at again
// (a change of a collider's centre or size alone waits for its next move). Colliders of rigid
// bodies are filed again after every step, and a collider made since the last query is filed at
// once. A
// collider without a body moved by other code is found at its new cells from the next of those
// points on; until then a query meets it only where it was (and tests it at its real box).
#include "platform/physics/LayerMask.h"
#include "platform/physics/OrientedBox.h"
#include "platform/physics/RaycastHit.h"
#include "platform/runtime/Engine.h"

#include <glm/vec3.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <limits>
#include <vector>

namespace quorvale {

class BoxCollider;
class RigidBody;

class PhysicsWorld : public EngineSystem {
public:
    // Takes in the colliders and bodies already present in the current engine's scenes; those
    // made afterwards join on construction.
    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The world of the current engine, or nullptr.
    static PhysicsWorld* Current();

    // Acceleration of dynamic bodies that use gravity.
    glm::vec3 gravity{0.0f, -9.81f, 0.0f};

    // Whether colliders on layers a and b may touch; symmetric, all pairs by default.
    void SetLayerCollision(int a, int b, bool collide);
    bool GetLayerCollision(int a, int b) const;

    // The first collider on a layer of layerMask that the segment from start to end crosses: the
    // nearest entry wins, equal entries go to the earlier collider. A collider whose box contains
    // start (boundary included) is passed over. Colliders switched off, on inactive or destroyed
    // objects, or in a scene not yet running are never hit. On a miss, hit is reset.
    bool LineCast(const glm::vec3& start, const glm::vec3& end, RaycastHit& hit,
                  int layerMask = LayerMask::kDefaultRaycastLayers) const;

    void PhysicsStep(float fixedDeltaTime) override;
    // 0 while a dynamic body of a running scene moves under the physics, infinity otherwise.
    double SecondsUntilDue() const override;
    // Bodies falling under gravity are the board's debris (tiles left behind, rocks pushed off):
    // nothing a player does waits for them.
    double SecondsUntilSettled() const override { return std::numeric_limits<double>::infinity(); }

    // Collider pairs touching as of the last step.
    std::size_t ContactCount() const { return _contacts.size(); }

    // A box over more cells than this is kept out of the grid.
    static constexpr int kLargeCells = 256;

private:
    friend class BoxCollider;
    friend class RigidBody;

    struct Pair {
        std::uint64_t firstIndex;
        std::uint64_t secondIndex;
        BoxCollider* first;
        BoxCollider* second;
        bool operator<(const Pair& other) const {
            return firstIndex != other.firstIndex ? firstIndex < other.firstIndex : secondIndex < other.secondIndex;
        }
        bool SameAs(const Pair& other) const {
            return firstIndex == other.firstIndex && secondIndex == other.secondIndex;
        }
    };
    struct Event {
        BoxCollider* first;
        BoxCollider* second;
        bool begin;
    };
    void Join(BoxCollider& collider);
    void Leave(BoxCollider& collider);
    void Join(RigidBody& body);
    void Leave(RigidBody& body);
    void Compact();

    // Files every collider whose box moved to other cells (all of them when `all`, otherwise only
    // those never filed).
    void Refresh(bool all) const;
    void RefreshForQuery() const;
    void File(BoxCollider& collider) const;
    // Files a filed collider again if its box now reaches other cells than those it is under.
    void Refile(BoxCollider& collider) const;
    void Unfile(BoxCollider& collider) const;
    static std::int64_t CellKey(int x, int z) {
        return (static_cast<std::int64_t>(x) << 32) ^ static_cast<std::int64_t>(static_cast<std::uint32_t>(z));
    }
    // A new stamp for marking colliders already looked at in one query.
    std::uint32_t NextStamp() const;

    static bool IsLive(const BoxCollider& collider);
    void IntegrateBodies(float deltaTime);
    void FindTouchingPairs();
    void CollectEvents();
    void Dispatch();
    void Send(BoxCollider& own, BoxCollider& other, bool begin);

    std::vector<BoxCollider*> _colliders;  // creation order; nullptr where one has left
    mutable std::unordered_map<std::int64_t, std::vector<BoxCollider*>> _grid;
    mutable std::vector<BoxCollider*> _largeColliders;
    mutable std::vector<BoxCollider*> _unfiled;
    // Filed boxes whose transforms changed since the last refresh.
    mutable std::vector<BoxCollider*> _moved, _movedNow;
    mutable std::uint64_t _filedPhase = ~std::uint64_t{0};
    mutable std::uint32_t _stamp = 0;
    std::vector<RigidBody*> _bodies;
    bool _collidersHaveGaps = false;
    bool _bodiesHaveGaps = false;
    std::array<std::uint32_t, LayerMask::kLayerCount> _layerCollision;

    std::vector<BoxCollider*> _bodyColliders;
    std::vector<Pair> _touching;
    std::vector<Pair> _contacts;
    std::vector<Event> _events;
    std::vector<Event> _begins;
};

}  // namespace quorvale
