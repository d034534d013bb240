#include "engine/input/TouchAnswers.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <stdexcept>

#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/DrawOrder.h"
#include "engine/tween/Tween.h"

namespace hv {

namespace {

std::vector<TouchPath>& Paths() {
  static std::vector<TouchPath> paths;
  return paths;
}

// A picture at least this opaque hides what lies under it.
constexpr float kOpaque = 0.5f;

Rect Intersect(const Rect& a, const Rect& b) {
  float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
  return {x0, y0, x1 - x0, y1 - y0};
}

std::string Describe(const std::vector<TouchAnswer>& answers, const GameObject* except) {
  std::string out;
  for (const TouchAnswer& a : answers) {
    if (a.thing == except) continue;
    if (!out.empty()) out += ", ";
    out += "'" + a.thing->Path() + "' (" + a.path + ")";
  }
  return out;
}

}  // namespace

bool RegisterTouchPath(TouchPath path) {
  Paths().push_back(std::move(path));
  return true;
}

std::vector<TouchAnswer> TouchAnswersAt(World& world, Vector2 screen) {
  std::vector<TouchAnswer> out;
  for (const TouchPath& path : Paths())
    if (GameObject* go = path.answerAt(world, screen)) out.push_back({path.name, go});
  return out;
}

std::vector<TouchPart> TouchParts(World& world) {
  std::vector<TouchPart> out;
  for (const TouchPath& path : Paths()) path.parts(world, out);
  return out;
}

TouchCheck CheckTouchables(World& world) {
  Camera* cam = Camera::Main(world);
  if (!cam) throw std::runtime_error("no main camera to press through");
  // Things on their way (a star in flight) rest nowhere yet: they are neither pressed nor
  // counted as answering for what they pass over.
  const TweenManager* tweens = world.Get<TweenManager>();
  auto moving = [&](const GameObject* go) {
    if (!tweens) return false;
    for (const Transform* t = go->transform(); t; t = t->parent())
      if (tweens->IsMoving(t->gameObject())) return true;
    return false;
  };
  const Rect view = cam->ViewRect();
  const std::vector<DrawItem> items = CollectDrawItems(world, view);

  std::vector<TouchPart> parts = TouchParts(world);
  // A part two paths answer for (a collider that is tapped and picked up) is pressed once.
  std::set<std::pair<const GameObject*, const GameObject*>> seen;
  std::erase_if(parts, [&](const TouchPart& p) { return !seen.insert({p.thing, p.part}).second; });
  // Reported back to front, in scene order, whichever path found a part first.
  std::vector<std::pair<DrawKey, TouchPart>> ordered;
  for (const TouchPart& p : parts) ordered.push_back({DrawKeyOf(p.part), p});
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const auto& a, const auto& b) { return DrawnInFront(b.first, a.first); });
  parts.clear();
  for (auto& [key, p] : ordered) parts.push_back(p);
  std::set<const GameObject*> things;
  for (const TouchPart& p : parts) things.insert(p.thing);

  // Which touchable thing each picture shows: the nearest one at or above its object.
  std::vector<const GameObject*> ownerOf(items.size(), nullptr);
  std::map<const GameObject*, int> topItemOf;  // the thing's front-most picture
  for (size_t i = 0; i < items.size(); ++i) {
    if (!items[i].source) continue;
    for (const Transform* t = items[i].source->transform(); t; t = t->parent()) {
      if (things.count(t->gameObject())) {
        ownerOf[i] = t->gameObject();
        topItemOf[ownerOf[i]] = static_cast<int>(i);
        break;
      }
    }
  }

  TouchCheck result;
  for (const TouchPart& part : parts) {
    if (moving(part.thing)) {
      ++result.hidden;
      result.skipped.push_back("'" + part.part->Path() + "' moving");
      continue;
    }
    // Where the part shows: inside the view, and inside the viewport clipping its pictures.
    Rect shows = Intersect(part.area, view);
    for (size_t i = 0; i < items.size(); ++i) {
      if (ownerOf[i] != part.thing || !items[i].clipped) continue;
      shows = Intersect(shows, items[i].clip);
      break;
    }
    if (shows.width <= 0 || shows.height <= 0) {
      ++result.hidden;
      result.skipped.push_back("'" + part.part->Path() + "' off screen");
      continue;
    }
    // Pictures of other things drawn in front of this one.
    auto top = topItemOf.find(part.thing);
    DrawKey thingKey = DrawKeyOf(part.thing);
    std::vector<size_t> front;
    for (size_t i = 0; i < items.size(); ++i) {
      if (!items[i].source || ownerOf[i] == part.thing) continue;
      bool inFront = top != topItemOf.end()
                         ? static_cast<int>(i) > top->second
                         : DrawnInFront(DrawKeyOf(items[i].source->gameObject()), thingKey);
      if (inFront) front.push_back(i);
    }
    // The press goes where the thing's own pictures show: the middle of the part, or when they
    // are see-through there (a palm's crown and trunk) or another thing is drawn over it, the
    // spot of them nearest the middle of what shows, uncovered where there is such a spot.
    std::vector<size_t> own;
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i].source && ownerOf[i] == part.thing) own.push_back(i);
    auto covered = [&](const std::vector<size_t>& list, Vector2 q) {
      return std::any_of(list.begin(), list.end(),
                         [&](size_t i) { return OpacityAt(items[i], q) >= kOpaque; });
    };
    Vector2 at{shows.x + shows.width / 2, shows.y + shows.height / 2};
    if (!own.empty() && (!covered(own, at) || covered(front, at))) {
      constexpr int kFine = 15;
      std::vector<Vector2> showing, uncovered;
      for (int gx = 0; gx < kFine; ++gx)
        for (int gy = 0; gy < kFine; ++gy) {
          Vector2 q{shows.x + shows.width * (gx + 0.5f) / kFine,
                    shows.y + shows.height * (gy + 0.5f) / kFine};
          if (!covered(own, q)) continue;
          showing.push_back(q);
          if (!covered(front, q)) uncovered.push_back(q);
        }
      // All of it under something else: the middle stays the press point.
      const std::vector<Vector2>& spots = uncovered.empty() ? showing : uncovered;
      if (!spots.empty() && !(uncovered.empty() && covered(own, at))) {
        Vector2 mid{0, 0};
        for (Vector2 q : spots) mid = mid + q;
        mid = mid * (1.0f / static_cast<float>(spots.size()));
        at = *std::min_element(spots.begin(), spots.end(), [&](Vector2 a, Vector2 b) {
          return Vector2::Distance(a, mid) < Vector2::Distance(b, mid);
        });
      }
    }
    Vector2 screen = cam->WorldToScreenPoint({at.x, at.y, 0}).xy();
    std::vector<TouchAnswer> answers = TouchAnswersAt(world, screen);
    size_t before = answers.size();
    std::erase_if(answers, [&](const TouchAnswer& a) { return moving(a.thing); });
    bool passing = answers.size() != before;
    bool mine = false, others = false;
    for (const TouchAnswer& a : answers) (a.thing == part.thing ? mine : others) = true;
    if (!mine && passing) {
      // Something on its way takes the press for now: this part is checked once it has passed.
      ++result.hidden;
      result.skipped.push_back("'" + part.part->Path() + "' moving");
      continue;
    }
    if (mine && !others) {
      ++result.pressed;
      continue;
    }
    // An open dialog (the achievements list, a popup) takes every press on it: what lies under
    // it is out of reach until it closes, as it should be.
    if (!mine) {
      Input* input = Input::Of(world);
      if (input && input->PressShielded(screen)) {
        ++result.hidden;
        result.skipped.push_back("'" + part.part->Path() + "' under a dialog");
        continue;
      }
    }

    // Hidden: pictures in front of the thing's own cover all of it that would show in the part
    // (a closed door over what is behind it), or a picture in front covers the press point and
    // belongs to nothing that answers there (a veil, the panel over a prop behind it).
    bool hidden = false;
    for (size_t i : front) {
      if (OpacityAt(items[i], at) < kOpaque) continue;
      bool answering = std::any_of(answers.begin(), answers.end(), [&](const TouchAnswer& a) {
        return ownerOf[i] && a.thing == ownerOf[i];
      });
      if (!answering) hidden = true;
    }
    if (!hidden) {
      // Sample the part on a grid: where the thing's picture shows (everywhere for a thing drawn
      // nowhere), is something in front of it drawn over it?
      constexpr int kGrid = 5;
      int showing = 0, hiddenThere = 0;
      for (int pass = 0; pass < 2 && showing == 0; ++pass) {
        for (int gx = 0; gx < kGrid; ++gx) {
          for (int gy = 0; gy < kGrid; ++gy) {
            Vector2 q{shows.x + shows.width * (gx + 0.5f) / kGrid,
                      shows.y + shows.height * (gy + 0.5f) / kGrid};
            if (pass == 0 && !covered(own, q)) continue;
            ++showing;
            if (covered(front, q)) ++hiddenThere;
          }
        }
      }
      hidden = showing > 0 && hiddenThere == showing;
    }
    if (hidden) {
      ++result.hidden;
      result.skipped.push_back("'" + part.part->Path() + "' hidden");
      continue;
    }
    ++result.pressed;
    std::string problem;
    if (!mine && !others) {
      problem = "nothing answers";
      std::string landed;
      for (const TouchPath& path : Paths()) {
        GameObject* on = path.landsOn ? path.landsOn(world, screen) : nullptr;
        if (!on) continue;
        landed += (landed.empty() ? "" : ", ") + ("'" + on->Path() + "' (" + path.name + ")");
      }
      if (!landed.empty()) problem += ", the press lands on " + landed;
    } else if (!mine)
      problem = "answered by " + Describe(answers, part.thing) + " instead";
    else
      problem = "also answered by " + Describe(answers, part.thing);
    std::vector<std::string> otherPaths;
    for (const TouchAnswer& a : answers)
      if (a.thing != part.thing) otherPaths.push_back(a.thing->Path());
    result.faults.push_back({part.thing->Path(), part.part->Path(), at, problem, otherPaths});
  }
  return result;
}

std::vector<SmallTarget> SmallTouchTargets(World& world, float minPixels) {
  Camera* cam = Camera::Main(world);
  if (!cam) throw std::runtime_error("no main camera to measure through");
  const Rect view = cam->ViewRect();
  // The box round every part of each thing, in the order the things are first met.
  std::vector<const GameObject*> order;
  std::map<const GameObject*, Rect> box;
  std::set<const GameObject*> onScreen;
  for (const TouchPart& p : TouchParts(world)) {
    auto [it, added] = box.try_emplace(p.thing, p.area);
    if (added) {
      order.push_back(p.thing);
    } else {
      Rect& b = it->second;
      float x1 = std::max(b.x + b.width, p.area.x + p.area.width);
      float y1 = std::max(b.y + b.height, p.area.y + p.area.height);
      b.x = std::min(b.x, p.area.x);
      b.y = std::min(b.y, p.area.y);
      b.width = x1 - b.x;
      b.height = y1 - b.y;
    }
    Rect shows = Intersect(p.area, view);
    if (shows.width > 0 && shows.height > 0) onScreen.insert(p.thing);
  }
  std::vector<SmallTarget> out;
  for (const GameObject* thing : order) {
    if (!onScreen.count(thing)) continue;
    const Rect& b = box[thing];
    Vector3 lo = cam->WorldToScreenPoint({b.x, b.y, 0});
    Vector3 hi = cam->WorldToScreenPoint({b.x + b.width, b.y + b.height, 0});
    float w = std::fabs(hi.x - lo.x), h = std::fabs(hi.y - lo.y);
    if (w < minPixels || h < minPixels) out.push_back({thing->Path(), w, h});
  }
  return out;
}

}  // namespace hv
