// Scenario checks for the play scenes:
//   fill-random-spots
// puts a heart in every heart slot and a standing star on every star spot still empty, and a
// copy of the flying star where each of its flights ends (it rests there until the next), so
// that one touch check sees every place the random spawns and the flights may use on some visit;
// and, used after long random play,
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
#include "engine/core/Log.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/script/ScriptApi.h"
#include "engine/tween/Tween.h"
#include "progress/Stars.h"
#include "shell/SceneFlow.h"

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

// The flying star picks one of the paths "star_path1".."star_path4" for each flight.
constexpr int kFlightPaths = 4;

// A copy of original on every spot that holds nothing yet, at the spot's centre.
int FillSpots(World& w, const GameObject* original, const std::vector<Ref<Transform>>& spots) {
  int added = 0;
  if (!original) return 0;
  for (const Ref<Transform>& spot : spots) {
    if (!spot || spot->childCount() > 0) continue;
    GameObject* copy = w.Instantiate(original, spot.get());
    copy->transform()->SetLocalPosition({0, 0, 0});
    ++added;
  }
  return added;
}

void FillRandomSpots(ScriptContext& ctx, const Args& a) {
  if (!a.empty()) throw ScriptError("usage: fill-random-spots");
  World& w = ctx.world();
  int hearts = 0, stars = 0;
  if (auto* ui = w.FindObjectOfType<UiController>())
    hearts = FillSpots(w, ui->heartPrefab.get(), ui->HearthPositions);
  if (auto* spawn = w.FindObjectOfType<star_random_spawn>(); spawn && spawn->stars.size() == 2) {
    stars = FillSpots(w, spawn->stars[0].get(), spawn->poses1) +
            FillSpots(w, spawn->stars[1].get(), spawn->poses2);
  }
  // The flying star rests for a while at the end of whichever path it flew last.
  int rests = 0;
  if (auto* flying = w.FindObjectOfType<flying_star>()) {
    GameObject* star = flying->gameObject();
    for (int i = 1; i <= kFlightPaths; ++i) {
      GameObject* path = w.Find("star_path" + std::to_string(i));
      auto* route = path ? path->GetComponent<TweenPath>() : nullptr;
      std::vector<Vector3> points = route ? route->WorldPoints() : std::vector<Vector3>{};
      if (points.empty()) continue;
      GameObject* copy = w.Instantiate(star, star->transform()->parent());
      copy->transform()->SetPosition(points.back());
      ++rests;
    }
  }
  Log("Filled random spots: " + std::to_string(hearts) + " hearts, " + std::to_string(stars) +
      " stars, " + std::to_string(rests) + " flying-star rests");
  ctx.Frames(1);
}

[[maybe_unused]] const bool kRegistered = [] {
  RegisterScriptCommand("fill-random-spots", {"fill-random-spots", 0, 0}, FillRandomSpots);
  RegisterGlobalExpectation("things-in-reach", ThingsInReach);
  return true;
}();

}  // namespace

}  // namespace hv
