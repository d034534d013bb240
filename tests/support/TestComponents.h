#pragma once
// Components used only by tests: they record what the engine calls on them and
// hold a field of every kind that scene data can carry.

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"

namespace hv::test {

/// Appends "label:Handler" (label defaults to the object's name) to a shared journal for every
/// lifecycle call.
class Recorder : public Component {
 public:
  static std::vector<std::string>& Journal();
  std::string label;
  bool throwInUpdate = false;

  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void Update() override;
  void FixedUpdate() override { Note("FixedUpdate"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
  void Note(const std::string& what);
};

enum class Mood { Calm, Happy, Sleepy };

/// A field of each kind, plus operations of each argument kind.
class Everything : public Component {
 public:
  bool flag = false;
  int count = 0;
  float amount = 0;
  std::string text;
  Vector2 v2;
  Vector3 v3;
  Color color = Color::white();
  Mood mood = Mood::Calm;
  std::vector<int> numbers;
  std::vector<Ref<GameObject>> objects;
  Ref<GameObject> target;
  Ref<Everything> peer;
  SpritePtr sprite;
  OperationCall onPoke;
  std::vector<std::string> calls;

  void Poke() { calls.push_back("Poke"); }
  void Add(int n) {
    count += n;
    calls.push_back("Add " + std::to_string(n));
  }
  void Scale(float f) {
    amount *= f;
    calls.push_back("Scale");
  }
  void Say(const std::string& s) {
    text = s;
    Log("Everything says " + s);
  }
  void Grab(GameObject* go) { target = go; }
  void Fail() { throw std::runtime_error("poked the wrong way"); }
  void Fire() { onPoke.Invoke(); }
};

}  // namespace hv::test
