// The character panel of every play scene, as built from the shipped scene files: each
// character in it can be brought fully into view by scrolling, clear of the buttons that
// stand over the panel, and nothing of a character reaches above the panel's top (a tap
// there belongs to the room).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "characters/CobbleCharacters.h"
#include "characters/PlayerController.h"
#include "characters/PlayerSittingController.h"
#include "engine/Engine.h"
#include "engine/physics/Collider2D.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollRect.h"
#include "tests/characters/RealSceneFixture.h"

namespace hv {
namespace {

struct Box {
  float left = INFINITY, bottom = INFINITY, right = -INFINITY, top = -INFINITY;
  void Add(Vector3 p) {
    left = std::min(left, p.x);
    right = std::max(right, p.x);
    bottom = std::min(bottom, p.y);
    top = std::max(top, p.y);
  }
  bool Overlaps(const Box& o) const {
    return left < o.right && o.left < right && bottom < o.top && o.bottom < top;
  }
};

Box WorldBox(const RectTransform* rt) {
  Box b;
  Rect r = rt->rect();
  Matrix4x4 m = rt->localToWorldMatrix();
  for (Vector2 c : {Vector2{r.x, r.y}, Vector2{r.x + r.width, r.y}, Vector2{r.x, r.y + r.height},
                    Vector2{r.x + r.width, r.y + r.height}})
    b.Add(m.MultiplyPoint({c.x, c.y, 0}));
  return b;
}

bool IsCharacter(const GameObject* go) {
  return go->GetComponent<CobbleCharacters>() || go->GetComponent<PlayerSittingController>() ||
         go->GetComponent<PlayerController>();
}

class PanelTest : public hv::testing::RealScene {
 public:
  // The scroll view whose content holds the characters, or nullptr.
  ScrollRect* Panel() {
    for (ScrollRect* scroll : world().FindObjectsOfType<ScrollRect>()) {
      RectTransform* content = scroll->content.get();
      if (!content) continue;
      for (Transform* child : content->children())
        if (IsCharacter(child->gameObject())) return scroll;
    }
    return nullptr;
  }

  // Buttons outside the panel that are drawn over it (the character pickers' icons).
  std::vector<Box> ButtonsOver(const Box& panel, const ScrollRect* scroll) {
    std::vector<Box> out;
    for (Button* button : world().FindObjectsOfType<Button>()) {
      GameObject* go = button->gameObject();
      RectTransform* rt = go->rectTransform();
      if (!rt || !go->activeInHierarchy() || go->transform()->IsChildOf(scroll->transform()))
        continue;
      Box b = WorldBox(rt);
      if (b.Overlaps(panel)) out.push_back(b);
    }
    return out;
  }
};

// A character shows whole when its picture lies inside the panel's view (off its rounded
// frame) and no button stands over it.
constexpr float kFrame = 0.15f;

TEST_F(PanelTest, EveryPanelCharacterCanBeScrolledWhollyIntoView) {
  Engine probe(Engine::Options{});
  std::vector<std::string> scenes;
  for (const BuildEntry& e : probe.scenes().buildOrder().entries()) scenes.push_back(e.name);
  int panels = 0;
  for (const std::string& name : scenes) {
    SCOPED_TRACE(name);
    LoadScene(name);
    ScrollRect* scroll = Panel();
    if (!scroll) continue;
    ++panels;
    Box view = WorldBox(scroll->gameObject()->rectTransform());
    std::vector<Box> buttons = ButtonsOver(view, scroll);
    std::vector<GameObject*> characters;
    for (Transform* child : scroll->content->children())
      if (IsCharacter(child->gameObject()) && child->gameObject()->activeInHierarchy())
        characters.push_back(child->gameObject());
    std::vector<bool> seen(characters.size(), false);
    for (int step = 0; step <= 20; ++step) {
      scroll->SetHorizontalNormalizedPosition(static_cast<float>(step) / 20);
      for (size_t i = 0; i < characters.size(); ++i) {
        Box body = WorldBox(characters[i]->rectTransform());
        bool inside = body.left >= view.left + kFrame && body.right <= view.right - kFrame;
        bool covered = std::any_of(buttons.begin(), buttons.end(),
                                   [&](const Box& b) { return b.Overlaps(body); });
        if (inside && !covered) seen[i] = true;
      }
    }
    for (size_t i = 0; i < characters.size(); ++i)
      EXPECT_TRUE(seen[i]) << characters[i]->name << " is never wholly in view";
  }
  // The kitchen, the bedroom and the other play scenes each have one.
  EXPECT_GE(panels, 10);
}

TEST_F(PanelTest, NothingOfAPanelCharacterReachesAboveThePanel) {
  Engine probe(Engine::Options{});
  for (const BuildEntry& e : probe.scenes().buildOrder().entries()) {
    SCOPED_TRACE(e.name);
    LoadScene(e.name);
    ScrollRect* scroll = Panel();
    if (!scroll) continue;
    float top = WorldBox(scroll->gameObject()->rectTransform()).top;
    int checked = 0;
    for (Transform* child : scroll->content->children()) {
      GameObject* go = child->gameObject();
      if (!IsCharacter(go)) continue;
      for (BoxCollider2D* box : go->GetComponentsInChildren<BoxCollider2D>(false)) {
        ++checked;
        EXPECT_LE(box->bounds().y + box->bounds().height, top) << box->gameObject()->Path();
      }
      EXPECT_LE(WorldBox(go->rectTransform()).top, top) << go->name << "'s picture";
    }
    EXPECT_GT(checked, 0);
  }
}

}  // namespace
}  // namespace hv
