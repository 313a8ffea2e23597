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
#include <cassert>
#include <exception>
#include <limits>

namespace quorvale {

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
    for (std::size_t i = 0; i < _colliders.size(); ++i) _colliders[i]->_slot = i;
}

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
}

void PhysicsWorld::Leave(BoxCollider& collider) {
    _colliders[collider._slot] = nullptr;
    _collidersHaveGaps = true;
    collider._world = nullptr;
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

bool PhysicsWorld::IsLive(const BoxCollider& collider) {
    if (collider.IsDestroyed() || !collider.IsEnabled()) return false;
    const SceneObject& object = collider.Object();
    return LayerMask::IsValidLayer(object.layer) && object.GetScene().IsLoaded() && object.ActiveInHierarchy();
}

// ---- layers ----

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
    assert(LayerMask::IsValidLayer(a) && LayerMask::IsValidLayer(b));
    if (!LayerMask::IsValidLayer(a) || !LayerMask::IsValidLayer(b)) return;
    const auto bitA = static_cast<std::uint32_t>(LayerMask::Of(a));
    const auto bitB = static_cast<std::uint32_t>(LayerMask::Of(b));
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
    const glm::vec3 delta = end - start;
    const glm::vec3 low = glm::min(start, end);
    const glm::vec3 high = glm::max(start, end);
    BoxCollider* best = nullptr;
    float bestEntry = std::numeric_limits<float>::infinity();
    for (BoxCollider* collider : _colliders) {
        if (!collider || !LayerMask::Contains(layerMask, collider->Object().layer) || !IsLive(*collider)) continue;
        const OrientedBox& box = collider->WorldBox();
        if (box.max.x < low.x || box.max.y < low.y || box.max.z < low.z || box.min.x > high.x ||
            box.min.y > high.y || box.min.z > high.z)
            continue;
        float entry = 0.0f;
        // Strictly nearer: on a tie the collider met first in creation order stays.
        if (box.SegmentEntry(start, delta, entry) && entry < bestEntry) {
            bestEntry = entry;
            best = collider;
        }
    }
    if (!best) return false;
    hit.collider = best;
    hit.object = &best->Object();
    hit.tag = hit.object->tag;
    hit.point = start + delta * bestEntry;
    hit.distance = bestEntry * glm::length(delta);
    return true;
}

// ---- step ----

void PhysicsWorld::PhysicsStep(float fixedDeltaTime) {
    Compact();
    IntegrateBodies(fixedDeltaTime);
    FindTouchingPairs();
    CollectEvents();
    Dispatch();
}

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
        if (!object.GetScene().IsLoaded() || !object.ActiveInHierarchy()) continue;
        if (body->isKinematic)
            body->ClearPending();
        else
            body->Integrate(deltaTime, gravity);
    }
}

void PhysicsWorld::FindTouchingPairs() {
    _live.clear();
    _bodyCandidates.clear();
    for (auto& bucket : _liveByLayer) bucket.clear();
    std::uint32_t occupiedLayers = 0;
    for (BoxCollider* collider : _colliders) {
        if (!collider || !IsLive(*collider)) continue;
        const SceneObject& object = collider->Object();
        const bool hasBody = collider->AttachedRigidBody() != nullptr;
        if (hasBody) _bodyCandidates.push_back(_live.size());
        _liveByLayer[object.layer].push_back(_live.size());
        occupiedLayers |= std::uint32_t{1} << object.layer;
        _live.push_back({collider, &collider->WorldBox(), &object, object.layer, hasBody});
    }

    _touching.clear();
    for (const std::size_t b : _bodyCandidates) {
        const Candidate& body = _live[b];
        // Only the layers this one may touch are visited.
        for (std::uint32_t layers = _layerCollision[body.layer] & occupiedLayers; layers != 0; layers &= layers - 1) {
            for (const std::size_t j : _liveByLayer[std::countr_zero(layers)]) {
                const Candidate& other = _live[j];
                // A pair of two bodies is taken once, from the earlier one.
                if (j == b || (other.hasBody && j < b) || other.object == body.object) continue;
                if (!OrientedBox::Touch(*body.box, *other.box)) continue;
                // _live is in creation order, so the lower index is the earlier collider.
                const Candidate& first = j < b ? other : body;
                const Candidate& second = j < b ? body : other;
                _touching.push_back({first.collider->_creationIndex, second.collider->_creationIndex,
                                     first.collider, second.collider});
            }
        }
    }
    std::sort(_touching.begin(), _touching.end());
}

void PhysicsWorld::CollectEvents() {
    _events.clear();
    _begins.clear();
    // Both lists are sorted; walk them side by side.
    std::size_t was = 0;
    std::size_t now = 0;
    while (was < _contacts.size() || now < _touching.size()) {
        if (now == _touching.size() || (was < _contacts.size() && _contacts[was] < _touching[now])) {
            const Pair& ended = _contacts[was++];
            // A side switched off, deactivated or destroyed leaves without an event.
            if (IsLive(*ended.first) && IsLive(*ended.second)) _events.push_back({ended.first, ended.second, false});
        } else if (was == _contacts.size() || _touching[now] < _contacts[was]) {
            const Pair& begun = _touching[now++];
            _begins.push_back({begun.first, begun.second, true});
        } else {
            ++was;
            ++now;
        }
    }
    _events.insert(_events.end(), _begins.begin(), _begins.end());
    _contacts.swap(_touching);
}

void PhysicsWorld::Dispatch() {
    // Handlers may cast, add objects or switch colliders; none of that touches the event list.
    for (const Event& event : _events) {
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
    for (std::size_t i = 0; i < count && !receiver.IsDestroyed() && !sender.IsDestroyed(); ++i) {
        auto* behaviour = dynamic_cast<Behaviour*>(receiver.Components()[i].get());
        if (!behaviour || !behaviour->IsActiveAndEnabled()) continue;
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
