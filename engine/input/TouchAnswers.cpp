#include "engine/input/TouchAnswers.h"

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/DrawOrder.h"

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
    // Where the part shows: inside the view, and inside the viewport clipping its pictures.
    Rect shows = Intersect(part.area, view);
    for (size_t i = 0; i < items.size(); ++i) {
      if (ownerOf[i] != part.thing || !items[i].clipped) continue;
      shows = Intersect(shows, items[i].clip);
      break;
    }
    if (shows.width <= 0 || shows.height <= 0) {
      ++result.hidden;
      continue;
    }
    Vector2 at{shows.x + shows.width / 2, shows.y + shows.height / 2};
    Vector2 screen = cam->WorldToScreenPoint({at.x, at.y, 0}).xy();
    std::vector<TouchAnswer> answers = TouchAnswersAt(world, screen);
    bool mine = false, others = false;
    for (const TouchAnswer& a : answers) (a.thing == part.thing ? mine : others) = true;
    if (mine && !others) {
      ++result.pressed;
      continue;
    }

    // Hidden: a picture in front of the thing's own covers the point and belongs to nothing that
    // answers there.
    auto top = topItemOf.find(part.thing);
    DrawKey thingKey = DrawKeyOf(part.thing);
    bool hidden = false;
    for (size_t i = 0; i < items.size() && !hidden; ++i) {
      if (ownerOf[i] == part.thing || !items[i].source) continue;
      bool inFront = top != topItemOf.end()
                         ? static_cast<int>(i) > top->second
                         : DrawnInFront(DrawKeyOf(items[i].source->gameObject()), thingKey);
      if (!inFront || OpacityAt(items[i], at) < kOpaque) continue;
      bool answering = std::any_of(answers.begin(), answers.end(), [&](const TouchAnswer& a) {
        return ownerOf[i] && a.thing == ownerOf[i];
      });
      hidden = !answering;
    }
    if (hidden) {
      ++result.hidden;
      continue;
    }
    ++result.pressed;
    std::string problem;
    if (!mine && !others)
      problem = "nothing answers";
    else if (!mine)
      problem = "answered by " + Describe(answers, part.thing) + " instead";
    else
      problem = "also answered by " + Describe(answers, part.thing);
    result.faults.push_back({part.thing->Path(), part.part->Path(), at, problem});
  }
  return result;
}

}  // namespace hv
