#pragma once
// A bare world with the physics module, objects made in code, and a component that
// writes every contact and pointer call it gets into a shared journal.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"

namespace hv::testing {

/// Writes "Object: Handler Other" lines for each call it receives.
class Journal : public Component {
 public:
  std::vector<std::string>* lines = nullptr;
  void OnTriggerEnter2D(Collider2D* o) override { Write("enter " + o->gameObject()->name); }
  void OnTriggerStay2D(Collider2D* o) override { Write("stay " + o->gameObject()->name); }
  void OnTriggerExit2D(Collider2D* o) override { Write("exit " + o->gameObject()->name); }
  void OnCollisionEnter2D(const Collision2D& c) override {
    Write("collide " + c.gameObject->name);
    last = c;
  }
  void OnMouseDown() override { Write("down"); }
  void OnMouseDrag() override { Write("drag"); }
  void OnMouseUp() override { Write("up"); }
  Collision2D last;

 private:
  void Write(const std::string& s) {
    if (lines) lines->push_back(gameObject()->name + ": " + s);
  }
};

class PhysicsTest : public ::testing::Test {
 protected:
  PhysicsTest() : physics(std::make_unique<PhysicsWorld>(world)) {}

  /// An object with a box collider (and a journal) at a world position.
  GameObject* Box(const std::string& name, Vector2 pos, Vector2 size = {1, 1}, bool trigger = false,
                  Transform* parent = nullptr) {
    GameObject* go = world.CreateObject(name, parent);
    go->transform()->SetPosition({pos.x, pos.y, 0});
    auto* c = go->AddComponent<BoxCollider2D>();
    c->size = size;
    c->isTrigger = trigger;
    go->AddComponent<Journal>()->lines = &lines;
    return go;
  }

  /// Adds a dynamic body, gravity off unless asked.
  Rigidbody2D* Body(GameObject* go, float gravityScale = 0) {
    auto* rb = go->AddComponent<Rigidbody2D>();
    rb->gravityScale = gravityScale;
    return rb;
  }

  /// Runs frames of exactly one fixed step each.
  void Steps(int n) {
    for (int i = 0; i < n; ++i) world.Step(world.time().fixedDeltaTime);
  }

  /// The journal lines written since the last call.
  std::vector<std::string> Take() {
    auto out = std::move(lines);
    lines.clear();
    return out;
  }

  World world;
  std::unique_ptr<PhysicsWorld> physics;
  std::vector<std::string> lines;
};

}  // namespace hv::testing
