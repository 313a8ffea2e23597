#pragma once
// A small board built through the real engine with a physics world, and a behaviour that writes
// every contact event it gets into a journal.
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Contact.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/runtime/Engine.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace quorvale::physics_test {

enum Layer { kFloor = 8, kWall = 9, kPlayer = 10, kPortal = 11, kDebris = 12, kTrigger = 13, kCoin = 14 };

// Writes "<label>.Begin:<other object>" or "<label>.End:<other object>".
class ContactLog : public Behaviour {
public:
    std::vector<std::string>* journal = nullptr;
    std::string label;
    std::vector<Contact> begins;
    std::function<void(ContactLog&, const Contact&)> onBegin;

    void OnContactBegin(const Contact& contact) override {
        begins.push_back(contact);
        Note("Begin", contact);
        if (onBegin) onBegin(*this, contact);
    }
    void OnContactEnd(const Contact& contact) override { Note("End", contact); }

private:
    void Note(const char* what, const Contact& contact) {
        if (journal) journal->push_back(label + "." + what + ":" + contact.other->name);
    }
};

class PhysicsBoard : public ::testing::Test {
protected:
    std::vector<std::string> journal;
    Engine engine;
    PhysicsWorld& world = engine.AddSystem<PhysicsWorld>();
    SceneObject& root = engine.CreateObject("Board");

    SceneObject& Box(const std::string& name, const std::string& tag, int layer, const glm::vec3& position,
                     const glm::vec3& size = glm::vec3(1.0f), Transform* parent = nullptr) {
        SceneObject& object = engine.CreateObject(name, parent ? parent : &root.GetTransform());
        object.tag = tag;
        object.layer = layer;
        object.GetTransform().SetLocalPosition(position);
        object.AddComponent<BoxCollider>().size = size;
        return object;
    }
    SceneObject& Tile(const std::string& name, float x, float z = 0.0f) {
        return Box(name, "TileFloor", kFloor, {x, 0.0f, z});
    }
    SceneObject& Wall(const std::string& name, float x, float z = 0.0f) {
        return Box(name, "Wall", kWall, {x, 1.0f, z});
    }
    // The piece: a kinematic body whose box reaches down to the top of the tile under it.
    SceneObject& Piece(const std::string& name, const glm::vec3& position) {
        SceneObject& piece = Box(name, "Player", kPlayer, position, {0.8f, 1.0f, 0.8f});
        piece.AddComponent<RigidBody>().isKinematic = true;
        return piece;
    }
    ContactLog& Listen(SceneObject& object, const std::string& label = {}) {
        auto& log = object.AddComponent<ContactLog>();
        log.journal = &journal;
        log.label = label.empty() ? object.name : label;
        return log;
    }
    // One frame per fixed step.
    void Steps(int count) {
        for (int i = 0; i < count; ++i) engine.Frame(Engine::kFixedDeltaTime);
    }
    // Journal entries written by one label.
    std::vector<std::string> Of(const std::string& label) const {
        std::vector<std::string> picked;
        for (const auto& entry : journal)
            if (entry.starts_with(label + ".")) picked.push_back(entry);
        return picked;
    }
};

}  // namespace quorvale::physics_test
