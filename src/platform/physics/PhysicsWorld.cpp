/*
 * Keeps colliders filed in a grid of unit cells and answers line casts and contact tests from it.
 * A collider joins the registry first and is filed at the next grid query, which also refiles the
 * boxes noted as moved. A step packs the registry, moves the bodies, brings the grid up to date,
 * gathers the touching pairs, compares them with the previous step's and then calls the handlers.
 * Casts and pair tests share one stamp counter, so a box filed in many cells is tested once per
 * query. Slots, cell ranges and move notes live in the collider itself and must agree with the
 * lists here.
 */
#include "platform/physics/PhysicsWorld.h"

#include "platform/log/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Contact.h"
#include "platform/physics/RigidBody.h"
#include "platform/runtime/Behaviour.h"
#include "platform/runtime/SceneObject.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cassert>
#include <exception>
#include <limits>

namespace quorvale {

// Every bit is set before the early return, so a world built without an engine still allows all
// layer pairs. Components that already have a world are skipped.
PhysicsWorld::PhysicsWorld() {
    _layerCollision.fill(~std::uint32_t{0});
    Engine* engine = Engine::Current();
    if (!engine) return;
    for (Scene* scene : {&engine->PersistentScene(), &engine->ActiveScene()})
        for (const auto& object : scene->Objects())
            for (const auto& component : object->Components()) {
                if (auto* collider = dynamic_cast<BoxCollider*>(component.get()); collider && !collider->_world)
                    Join(*collider);
                if (auto* body = dynamic_cast<RigidBody*>(component.get()); body && !body->_world) Join(*body);
            }
    // Ties go by creation order, so the registry keeps it.
    std::sort(_colliders.begin(), _colliders.end(),
              [](const BoxCollider* a, const BoxCollider* b) { return a->_creationIndex < b->_creationIndex; });
    // Sorting moved the pointers, and Leave finds a collider by its slot, so the slots are written
    // again.
    for (std::size_t i = 0; i < _colliders.size(); ++i) _colliders[i]->_slot = i;
}

// Components may outlive the world; with the pointer cleared, a body's destructor does not call
// Leave on a world that is gone.
PhysicsWorld::~PhysicsWorld() {
    for (BoxCollider* collider : _colliders)
        if (collider) collider->_world = nullptr;
    for (RigidBody* body : _bodies)
        if (body) body->_world = nullptr;
}

PhysicsWorld* PhysicsWorld::Current() {
    Engine* engine = Engine::Current();
    return engine ? engine->GetSystem<PhysicsWorld>() : nullptr;
}

// ---- registry ----

void PhysicsWorld::Join(BoxCollider& collider) {
    collider._world = this;
    collider._slot = _colliders.size();
    _colliders.push_back(&collider);
    // Filed at the next query: its size and place are usually set just after it is made.
    _unfiled.push_back(&collider);
}

// Removes each reference the registry, grid, move list and contact list hold to this collider. The
// slot is set to null instead of erased, so the slots of the others stay right until Compact.
void PhysicsWorld::Leave(BoxCollider& collider) {
    _colliders[collider._slot] = nullptr;
    _collidersHaveGaps = true;
    collider._world = nullptr;
    // The stored cell range has a meaning only once the collider was filed; before that it waits
    // in _unfiled, which the next line covers.
    if (collider._indexed) Unfile(collider);
    std::erase(_unfiled, &collider);
    // The place in _moved is kept as null, since erasing it would shift the _movedAt of later
    // entries; Refresh skips nulls.
    if (collider._moveNoted) _moved[collider._movedAt] = nullptr;
    collider._moveNoted = false;
    // CollectEvents dereferences the colliders of old pairs, so those of a leaving collider must
    // go now. This is also why no end event follows.
    std::erase_if(_contacts, [&](const Pair& pair) { return pair.first == &collider || pair.second == &collider; });
}

void PhysicsWorld::Join(RigidBody& body) {
    body._world = this;
    body._slot = _bodies.size();
    _bodies.push_back(&body);
}

void PhysicsWorld::Leave(RigidBody& body) {
    _bodies[body._slot] = nullptr;
    _bodiesHaveGaps = true;
    body._world = nullptr;
}

// Closes the gaps left by Leave and renumbers the slots: with A, null, C the list becomes A, C and
// the slot of C goes from 2 to 1. Erasing keeps the order of the rest.
void PhysicsWorld::Compact() {
    if (_collidersHaveGaps) {
        std::erase(_colliders, nullptr);
        for (std::size_t i = 0; i < _colliders.size(); ++i) _colliders[i]->_slot = i;
        _collidersHaveGaps = false;
    }
    if (_bodiesHaveGaps) {
        std::erase(_bodies, nullptr);
        for (std::size_t i = 0; i < _bodies.size(); ++i) _bodies[i]->_slot = i;
        _bodiesHaveGaps = false;
    }
}

// ---- grid ----

namespace {

// The cells (inclusive) that bounds on x and z cover, widened by `widen` on every side; false
// when they are not finite or span more than `limit` cells.
bool CellRange(float minX, float minZ, float maxX, float maxZ, float widen, int& lowX, int& lowZ, int& highX,
               int& highZ, int limit) {
    const float values[] = {minX - widen, minZ - widen, maxX + widen, maxZ + widen};
    // The bound also keeps the casts to int and the differences below within range.
    for (const float v : values)
        if (!std::isfinite(v) || std::abs(v) > 1e8f) return false;
    // Floor, not truncation, so -0.5 falls in cell -1. A face at x = 1 widened by 0.01 starts at
    // floor(0.99) = 0, so the box is also found from the cell it merely touches.
    lowX = static_cast<int>(std::floor(values[0]));
    lowZ = static_cast<int>(std::floor(values[1]));
    highX = static_cast<int>(std::floor(values[2]));
    highZ = static_cast<int>(std::floor(values[3]));
    // The count is inclusive: x from 0.5 to 2.5 and z from 0.1 to 0.9, unwidened, cover 3 * 1 = 3
    // cells. The product is taken in 64 bits because two wide spans would overflow an int.
    return static_cast<long long>(highX - lowX + 1) * (highZ - lowZ + 1) <= limit;
}

// The cells a box covers, touching within the contact slop included.
bool CellRange(const OrientedBox& box, int& lowX, int& lowZ, int& highX, int& highZ, int limit) {
    return CellRange(box.min.x, box.min.z, box.max.x, box.max.z, OrientedBox::kContactSlop, lowX, lowZ, highX, highZ,
                     limit);
}

}  // namespace

// A collider counts as seen when its _stamp equals the current one, so starting a query needs no
// clearing pass over the colliders.
std::uint32_t PhysicsWorld::NextStamp() const {
    if (++_stamp == 0) {
        // Wrapped: clear every mark so an old one cannot pass for the new stamp.
        for (BoxCollider* collider : _colliders)
            if (collider) collider->_stamp = 0;
        _stamp = 1;
    }
    return _stamp;
}

// Expects a collider that is not filed. The range stored here is the one Unfile walks later, so it
// must not change while the collider stays in the grid.
void PhysicsWorld::File(BoxCollider& collider) const {
    const OrientedBox& box = collider.WorldBox();
    collider._indexed = true;
    collider._large = !CellRange(box, collider._cellLowX, collider._cellLowZ, collider._cellHighX,
                                 collider._cellHighZ, kLargeCells);
    if (collider._large) {
        _largeColliders.push_back(&collider);
        return;
    }
    for (int x = collider._cellLowX; x <= collider._cellHighX; ++x)
        for (int z = collider._cellLowZ; z <= collider._cellHighZ; ++z) _grid[CellKey(x, z)].push_back(&collider);
}

// Works from the stored range, not the current box, which may have moved on since filing.
void PhysicsWorld::Unfile(BoxCollider& collider) const {
    collider._indexed = false;
    if (collider._large) {
        std::erase(_largeColliders, &collider);
        return;
    }
    for (int x = collider._cellLowX; x <= collider._cellHighX; ++x)
        for (int z = collider._cellLowZ; z <= collider._cellHighZ; ++z) {
            const auto cell = _grid.find(CellKey(x, z));
            if (cell == _grid.end()) continue;
            auto& list = cell->second;
            // The last entry fills the hole, which changes the order within the cell. That is
            // harmless because casts settle ties by creation index and the touching pairs are
            // sorted.
            if (const auto at = std::find(list.begin(), list.end(), &collider); at != list.end()) {
                *at = list.back();
                list.pop_back();
            }
            // Dropping empty cells keeps the map from growing along the path of a moving box.
            if (list.empty()) _grid.erase(cell);
        }
}

void PhysicsWorld::Refile(BoxCollider& collider) const {
    int lowX = 0, lowZ = 0, highX = 0, highZ = 0;
    const auto filedThere = [&] {
        return lowX == collider._cellLowX && lowZ == collider._cellLowZ && highX == collider._cellHighX &&
               highZ == collider._cellHighZ;
    };
    if (!collider._large) {
        // Most moves leave a box in its cells (a tile rising in place): bounds from the transform,
        // taken a little wider and a little narrower than their rounding could make them, both
        // giving the filed cells show that the box's own would too. The box itself is built when
        // a query first tests it.
        float minX = 0, minZ = 0, maxX = 0, maxZ = 0;
        collider.FloorBounds(minX, minZ, maxX, maxZ);
        // The margin grows with the coordinates as float rounding does: with a largest bound of 99
        // it is 1e-5 * 100 = 0.001.
        const float margin = 1e-5f * (1.0f + std::max({std::abs(minX), std::abs(minZ), std::abs(maxX), std::abs(maxZ)}));
        const auto filed = [&](float widen) {
            return CellRange(minX, minZ, maxX, maxZ, widen, lowX, lowZ, highX, highZ, kLargeCells) && filedThere();
        };
        const float slop = OrientedBox::kContactSlop;
        // Floor does not decrease as its input grows, so when the wider and the narrower bounds
        // give the same cells, any bounds between them do too.
        if (filed(slop + margin) && filed(slop - margin)) return;
    }
    const bool small = CellRange(collider.WorldBox(), lowX, lowZ, highX, highZ, kLargeCells);
    // Nothing to do when a large box is still large, or a small one still covers its filed cells.
    // A change between small and large falls through.
    if (small == !collider._large && (collider._large || filedThere())) return;
    // Unfile must come first, since File overwrites the range it needs.
    Unfile(collider);
    File(collider);
}

// Files the newcomers first; with `all` it then goes through the noted moves as well.
void PhysicsWorld::Refresh(bool all) const {
    for (BoxCollider* collider : _unfiled)
        if (!collider->_indexed) File(*collider);
    _unfiled.clear();
    if (!all) return;
    // Only boxes whose transforms changed can have left their cells.
    _movedNow.swap(_moved);
    for (BoxCollider* collider : _movedNow) {
        if (!collider) continue;  // left the world since it moved
        // The flag says that the collider stands in _moved at _movedAt, which stopped being true
        // with the swap.
        collider->_moveNoted = false;
        // Not filed yet: filing places it.
        if (collider->_indexed) Refile(*collider);
    }
    _movedNow.clear();
}

void PhysicsWorld::RefreshForQuery() const {
    const Engine* engine = Engine::Current();
    const std::uint64_t phase = engine ? engine->Phase() : ~std::uint64_t{0};
    // Moves are taken in once per phase, so many casts in one phase share the work. Without an
    // engine there is no phase to compare and each query refreshes fully.
    if (!engine || phase != _filedPhase) {
        Refresh(true);
        _filedPhase = engine ? phase : ~std::uint64_t{0};
    } else if (!_unfiled.empty()) {
        Refresh(false);
    }
}

// Decides whether a collider takes part in casts and contacts. A live collider also has a valid
// layer, so FindTouchingPairs can use the layer of its body colliders as an index into
// _layerCollision.
bool PhysicsWorld::IsLive(const BoxCollider& collider) {
    if (collider.IsDestroyed() || !collider.IsEnabled()) return false;
    const SceneObject& object = collider.Object();
    return LayerMask::IsValidLayer(object.layer) && object.GetScene().IsLoaded() && object.ActiveInHierarchy();
}

// ---- layers ----

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
    assert(LayerMask::IsValidLayer(a) && LayerMask::IsValidLayer(b));
    // With asserts compiled out, an invalid layer leaves the matrix unchanged.
    if (!LayerMask::IsValidLayer(a) || !LayerMask::IsValidLayer(b)) return;
    const auto bitA = static_cast<std::uint32_t>(LayerMask::Of(a));
    const auto bitB = static_cast<std::uint32_t>(LayerMask::Of(b));
    // Both rows change together to keep the matrix symmetric: for layers 2 and 5, row 2 gets the
    // bit of 5 and row 5 the bit of 2.
    if (collide) {
        _layerCollision[a] |= bitB;
        _layerCollision[b] |= bitA;
    } else {
        _layerCollision[a] &= ~bitB;
        _layerCollision[b] &= ~bitA;
    }
}

bool PhysicsWorld::GetLayerCollision(int a, int b) const {
    if (!LayerMask::IsValidLayer(a) || !LayerMask::IsValidLayer(b)) return false;
    return (_layerCollision[a] >> b) & 1u;
}

// ---- casts ----

bool PhysicsWorld::LineCast(const glm::vec3& start, const glm::vec3& end, RaycastHit& hit, int layerMask) const {
    hit = RaycastHit{};
    // Not normalised, so entries are fractions of the segment: 0 at start, 1 at end.
    const glm::vec3 delta = end - start;
    const glm::vec3 low = glm::min(start, end);
    const glm::vec3 high = glm::max(start, end);
    BoxCollider* best = nullptr;
    float bestEntry = std::numeric_limits<float>::infinity();
    auto consider = [&](BoxCollider* collider) {
        if (!LayerMask::Contains(layerMask, collider->Object().layer) || !IsLive(*collider)) return;
        const OrientedBox& box = collider->WorldBox();
        // A cheap reject on axis-aligned bounds before the exact test against the oriented box.
        if (box.max.x < low.x || box.max.y < low.y || box.max.z < low.z || box.min.x > high.x ||
            box.min.y > high.y || box.min.z > high.z)
            return;
        float entry = 0.0f;
        // On a tie the collider made first wins.
        if (box.SegmentEntry(start, delta, entry) &&
            (entry < bestEntry || (entry == bestEntry && best && collider->_creationIndex < best->_creationIndex))) {
            bestEntry = entry;
            best = collider;
        }
    };

    const bool finite = std::isfinite(start.x) && std::isfinite(start.z) && std::isfinite(end.x) && std::isfinite(end.z);
    const float span = finite ? std::abs(delta.x) + std::abs(delta.z) : 0.0f;
    // This path needs no refresh, as it reads the registry and each collider's own box instead of
    // the grid.
    if (!finite || span > 8192.0f) {
        // Too long for the grid to help (or not a line at all): every collider is looked at.
        for (BoxCollider* collider : _colliders)
            if (collider) consider(collider);
    } else {
        RefreshForQuery();
        const std::uint32_t stamp = NextStamp();
        auto once = [&](BoxCollider* collider) {
            if (collider->_stamp == stamp) return;
            collider->_stamp = stamp;
            consider(collider);
        };
        // Large boxes are in no cell, so the walk below would miss them.
        for (BoxCollider* collider : _largeColliders) once(collider);
        // The cells the line crosses over x and z, in order; a box is filed in every cell its
        // closed bounds reach, so the cell where the line enters it is among them.
        int x = static_cast<int>(std::floor(start.x));
        int z = static_cast<int>(std::floor(start.z));
        const int endX = static_cast<int>(std::floor(end.x));
        const int endZ = static_cast<int>(std::floor(end.z));
        // With no movement on an axis the step is -1 but its tMax is infinite, so the walk does
        // not step along that axis.
        const int stepX = delta.x > 0.0f ? 1 : -1;
        const int stepZ = delta.z > 0.0f ? 1 : -1;
        const float inf = std::numeric_limits<float>::infinity();
        const float tDeltaX = delta.x != 0.0f ? 1.0f / std::abs(delta.x) : inf;
        const float tDeltaZ = delta.z != 0.0f ? 1.0f / std::abs(delta.z) : inf;
        // tMax is the fraction at which the line leaves the current cell on that axis, tDelta the
        // fraction per cell. From x = 0.25 to 2.25, delta is 2, so tMaxX = (1 - 0.25) / 2 = 0.375
        // and tDeltaX = 0.5; the next border, x = 2, comes at 0.875. Going down, the border is the
        // cell's own lower edge, hence no + 1.
        float tMaxX = delta.x != 0.0f ? (static_cast<float>(x + (stepX > 0 ? 1 : 0)) - start.x) / delta.x : inf;
        float tMaxZ = delta.z != 0.0f ? (static_cast<float>(z + (stepZ > 0 ? 1 : 0)) - start.z) / delta.z : inf;
        // The number of cell borders between the two end cells. It bounds the loop even if
        // rounding leads the walk past the end cell and the equality test below does not succeed.
        const int steps = std::abs(endX - x) + std::abs(endZ - z);
        for (int i = 0; i <= steps; ++i) {
            if (const auto cell = _grid.find(CellKey(x, z)); cell != _grid.end())
                for (BoxCollider* collider : cell->second) once(collider);
            // Every later cell starts beyond the nearest entry found: nothing there is nearer.
            const float next = std::min(tMaxX, tMaxZ);
            // The tolerance keeps the walk going when the next cell starts right at the best
            // entry, so an older collider with an equal entry can still win the tie.
            if (best && next > bestEntry + 1e-6f) break;
            if (x == endX && z == endZ) break;
            if (tMaxX < tMaxZ) {
                x += stepX;
                tMaxX += tDeltaX;
            } else {
                z += stepZ;
                tMaxZ += tDeltaZ;
            }
        }
    }
    if (!best) return false;
    hit.collider = best;
    hit.object = &best->Object();
    hit.tag = hit.object->tag;
    // The entry is a fraction: 0.25 on a segment 8 units long gives a distance of 2.
    hit.point = start + delta * bestEntry;
    hit.distance = bestEntry * glm::length(delta);
    return true;
}

// ---- step ----

void PhysicsWorld::PhysicsStep(float fixedDeltaTime) {
    // The order matters: bodies move before they are tested, and handlers run last, when the pairs
    // of this step are settled. The refresh may skip moves within a phase already filed, so
    // FindTouchingPairs refiles the body colliders itself.
    Compact();
    IntegrateBodies(fixedDeltaTime);
    RefreshForQuery();
    FindTouchingPairs();
    CollectEvents();
    Dispatch();
}

// One active dynamic body is enough to make the step due at once, even one at rest; kinematic
// bodies do not count.
double PhysicsWorld::SecondsUntilDue() const {
    for (const RigidBody* body : _bodies) {
        if (!body || body->IsDestroyed() || body->isKinematic) continue;
        const SceneObject& object = body->Object();
        if (object.GetScene().IsLoaded() && object.ActiveInHierarchy()) return 0.0;
    }
    return std::numeric_limits<double>::infinity();
}

void PhysicsWorld::IntegrateBodies(float deltaTime) {
    for (RigidBody* body : _bodies) {
        if (!body || body->IsDestroyed()) continue;
        const SceneObject& object = body->Object();
        // An inactive body keeps its pending force and torque until it is active again.
        if (!object.GetScene().IsLoaded() || !object.ActiveInHierarchy()) continue;
        // Pushes on a kinematic body are dropped each step, so they do not pile up and act at once
        // when it turns dynamic.
        if (body->isKinematic)
            body->ClearPending();
        else
            body->Integrate(deltaTime, gravity);
    }
}

void PhysicsWorld::FindTouchingPairs() {
    // The colliders on objects with a rigid body, each against the colliders in its cells.
    _bodyColliders.clear();
    // Two bodies on one object would list the same colliders; the stamp lets each in once.
    const std::uint32_t seen = NextStamp();
    for (RigidBody* body : _bodies) {
        if (!body || body->IsDestroyed()) continue;
        for (BoxCollider* collider : body->Colliders()) {
            if (collider->_stamp == seen || !IsLive(*collider) || !collider->AttachedRigidBody()) continue;
            collider->_stamp = seen;
            _bodyColliders.push_back(collider);
        }
    }
    // Bodies moved in this step: they go to their new cells before anything is looked up.
    for (BoxCollider* collider : _bodyColliders) Refile(*collider);
    _touching.clear();
    for (BoxCollider* own : _bodyColliders) {
        const SceneObject& object = own->Object();
        const OrientedBox& box = own->WorldBox();
        const std::uint32_t mayTouch = _layerCollision[object.layer];
        // A fresh stamp for each collider, since the same neighbour may have to be tested against
        // several of them.
        const std::uint32_t stamp = NextStamp();
        auto test = [&](BoxCollider* other) {
            if (other->_stamp == stamp) return;
            other->_stamp = stamp;
            if (other == own || &other->Object() == &object || !((mayTouch >> other->Object().layer) & 1u)) return;
            // A pair of two bodies is taken once, from the one made first.
            if (other->_creationIndex < own->_creationIndex && other->AttachedRigidBody()) return;
            if (!IsLive(*other) || !OrientedBox::Touch(box, other->WorldBox())) return;
            // The older collider always goes first, so a pair has the same key in every step and
            // CollectEvents can match it.
            BoxCollider* first = other->_creationIndex < own->_creationIndex ? other : own;
            BoxCollider* second = first == own ? other : own;
            _touching.push_back({first->_creationIndex, second->_creationIndex, first, second});
        };
        for (BoxCollider* other : _largeColliders) test(other);
        int lowX = 0, lowZ = 0, highX = 0, highZ = 0;
        // A box too wide for the grid has no cells to look in, so it is tested against the whole
        // registry. The large ones already tested are passed over by their stamp.
        if (!CellRange(box, lowX, lowZ, highX, highZ, kLargeCells)) {
            for (BoxCollider* other : _colliders)
                if (other) test(other);
            continue;
        }
        for (int x = lowX; x <= highX; ++x)
            for (int z = lowZ; z <= highZ; ++z)
                if (const auto cell = _grid.find(CellKey(x, z)); cell != _grid.end())
                    for (BoxCollider* other : cell->second) test(other);
    }
    // CollectEvents walks this list beside the previous one and needs both in the same order.
    std::sort(_touching.begin(), _touching.end());
}

void PhysicsWorld::CollectEvents() {
    _events.clear();
    _begins.clear();
    // Both lists are sorted; walk them side by side.
    std::size_t was = 0;
    std::size_t now = 0;
    // With old pairs 1-2, 1-3 and new pairs 1-3, 2-4: 1-2 is smaller than 1-3 and has ended, 1-3
    // stands in both and gives no event, and 2-4 is left over and begins.
    while (was < _contacts.size() || now < _touching.size()) {
        // The end-of-list tests come first so that neither list is read past its end.
        if (now == _touching.size() || (was < _contacts.size() && _contacts[was] < _touching[now])) {
            const Pair& ended = _contacts[was++];
            // A side switched off, deactivated or destroyed leaves without an event.
            if (IsLive(*ended.first) && IsLive(*ended.second)) _events.push_back({ended.first, ended.second, false});
        } else if (was == _contacts.size() || _touching[now] < _contacts[was]) {
            const Pair& begun = _touching[now++];
            // Begins are held apart and appended after the walk, so that all ends are sent before
            // them.
            _begins.push_back({begun.first, begun.second, true});
        } else {
            ++was;
            ++now;
        }
    }
    _events.insert(_events.end(), _begins.begin(), _begins.end());
    // Done before Dispatch, so a collider that leaves during a handler is removed from the new
    // contacts. The old list becomes the buffer for the next step.
    _contacts.swap(_touching);
}

void PhysicsWorld::Dispatch() {
    // Handlers may cast, add objects or switch colliders; none of that touches the event list.
    for (const Event& event : _events) {
        // Each side gets the event from its own point of view, the object of the older collider
        // first.
        Send(*event.first, *event.second, event.begin);
        Send(*event.second, *event.first, event.begin);
    }
}

void PhysicsWorld::Send(BoxCollider& own, BoxCollider& other, bool begin) {
    SceneObject& receiver = own.Object();
    SceneObject& sender = other.Object();
    if (receiver.IsDestroyed() || sender.IsDestroyed()) return;
    const Contact contact{&sender, &other, &own, sender.tag};
    // Behaviours added by a handler wait for the next event.
    const std::size_t count = receiver.Components().size();
    // Either object can be destroyed by a handler, so both are checked before each call.
    // Components are fetched anew by index because a handler that adds one may make the container
    // move its elements.
    for (std::size_t i = 0; i < count && !receiver.IsDestroyed() && !sender.IsDestroyed(); ++i) {
        auto* behaviour = dynamic_cast<Behaviour*>(receiver.Components()[i].get());
        if (!behaviour || !behaviour->IsActiveAndEnabled()) continue;
        // An exception derived from std::exception is logged and the remaining behaviours still
        // get the event; other types pass through.
        try {
            if (begin)
                behaviour->OnContactBegin(contact);
            else
                behaviour->OnContactEnd(contact);
        } catch (const std::exception& error) {
            Log::Error("{} of '{}' failed: {}", begin ? "OnContactBegin" : "OnContactEnd", receiver.name, error.what());
        }
    }
}

}  // namespace quorvale
