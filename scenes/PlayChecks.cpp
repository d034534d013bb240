// Scenario expectation for the play scenes, used after long random play:
//   expect things-in-reach
// holds when every character and every item the child can drag (a body with an enabled box
// collider under the drag controller's item parent) is still where a finger can reach it: inside
// the camera's view: at least a finger's width (kFinger) of its picture shows on screen (the
// character list may scroll its characters out of view; they count as reached). Items and
// characters are drawn above the panel, so one lying on it is still in reach.

#include <algorithm>
#include <cmath>
#include <string>

#include "characters/CobbleCharacters.h"
#include "characters/DragAndDropTarvo.h"
#include "characters/PlayerSittingController.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/script/ScriptApi.h"

namespace hv {

namespace {

constexpr float kFinger = 0.3f;  // world units, a small fingertip at the reference size

bool Draggable(const GameObject* go) {
  auto* box = go->GetComponent<BoxCollider2D>();
  return go->GetComponent<Rigidbody2D>() && box && box->enabled();
}

void ThingsInReach(ScriptContext& ctx, const Args& a) {
  if (!a.empty()) throw ScriptError("usage: expect things-in-reach");
  World& w = ctx.world();
  Camera* cam = Camera::Main(w);
  auto* drag = w.FindObjectOfType<DragAndDropTarvo>();
  if (!cam || !drag || !drag->ItemParent) throw ScriptError("things-in-reach: not a play scene");
  float halfH = cam->orthographicSize;
  float halfW = halfH * cam->screen().aspect();
  Vector3 c = cam->transform()->position();
  const Transform* list = nullptr;
  if (auto* scroll = drag->CurrentScroll.get()) list = scroll->content.get();
  std::string trouble;
  auto check = [&](GameObject* go) {
    if (!go->activeInHierarchy() || !trouble.empty()) return;
    if (list && go->transform()->IsChildOf(list)) return;  // reached by scrolling the list
    Vector3 p = go->transform()->position();
    // Half the picture's extent in world units (its rectangle, or nothing for a plain transform).
    Vector2 half;
    if (auto* rt = dynamic_cast<RectTransform*>(go->transform())) {
      Vector3 s = go->transform()->lossyScale();
      half = {std::fabs(rt->sizeDelta.x * s.x) * 0.5f, std::fabs(rt->sizeDelta.y * s.y) * 0.5f};
    }
    float showX = std::min(p.x + half.x, c.x + halfW) - std::max(p.x - half.x, c.x - halfW);
    float showY = std::min(p.y + half.y, c.y + halfH) - std::max(p.y - half.y, c.y - halfH);
    if (showX < std::min(kFinger, 2 * half.x) || showY < std::min(kFinger, 2 * half.y) ||
        std::isnan(p.x) || std::isnan(p.y)) {
      // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on "'" + string.
      trouble = "'";
      trouble += go->Path();
      trouble += "' out of view at (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
    }
  };
  w.ForEachObject([&](GameObject* go) {
    bool character =
        go->GetComponent<CobbleCharacters>() || go->GetComponent<PlayerSittingController>();
    bool item = go->transform()->IsChildOf(drag->ItemParent->transform()) &&
                go != drag->ItemParent.get() && Draggable(go);
    if (character || item) check(go);
  });
  ctx.Expect(trouble.empty(), "every draggable thing within reach", trouble);
}

[[maybe_unused]] const bool kRegistered = [] {
  RegisterGlobalExpectation("things-in-reach", ThingsInReach);
  return true;
}();

}  // namespace

}  // namespace hv
