#pragma once
// A character test on one of the game's own scenes, loaded by its build-order name, with
// helpers that drag things through the real pointer: press, carry, release.

#include <string>
#include <vector>

#include "tests/characters/CharacterSceneFixture.h"

namespace hv::testing {

class RealScene : public CharacterScene {
 protected:
  void LoadScene(const std::string& name) {
    engine = std::make_unique<Engine>(Engine::Options{});
    LoadErrors errors = engine->scenes().LoadNow(name);
    ASSERT_TRUE(errors.ok()) << errors;
    Frames(2);
  }
  /// Presses on an object's collider, carries it so that its collider centre comes over the
  /// target point, and holds it there for a few frames.
  void PressAndCarry(GameObject* go, Vector2 to) {
    Vector2 c = ColliderCentre(go);
    Finger(c.x, c.y, true);
    Frames(1);
    // The controller keeps the press point's offset, so the finger leads the collider centre.
    Finger(to.x, to.y, true);
    Frames(3);
  }
  /// Lifts the finger where it is and lets the release be seen.
  void LetGo(Vector2 at) {
    Finger(at.x, at.y, false);
    Frames(2);
  }
  /// Drags an object over a point and lets go there.
  void DropAt(GameObject* go, Vector2 to) {
    PressAndCarry(go, to);
    LetGo(to);
  }
  /// Takes a character out of its panel onto a spot and waits until it has settled.
  void TakeOut(GameObject* character, Vector2 to) {
    DropAt(character, to);
    Frames(90);
  }
};

}  // namespace hv::testing
