/*
 * Finds which UI graphic lies under a screen point and turns the pointer's press, hold and release
 * into button clicks, slider moves and scroll drags. AfterUpdate reads the pointer and calls
 * OnPress, OnHeld or OnRelease, which share the press state that Clear resets. OnPress picks the
 * control by a raycast through CollectHits, and the later steps act on that one. BeginFrame hands
 * the Escape key to the topmost dialog, and the constructor gives the input Dialog::Covers as its
 * press shield.
 */
#include "engine/ui/UiInput.h"

#include <algorithm>

#include "engine/input/Input.h"
#include "engine/input/TouchAnswers.h"
#include "engine/render/Camera.h"
#include "engine/render/Canvas.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dialog.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiGeometry.h"

namespace hv {

namespace {

// Clipping parents between a graphic and its canvas let only points inside them through.
bool InsideMasks(const Graphic* g, const Canvas* canvas, Vector2 screen, const Camera* cam) {
  for (const Transform* t = g->transform(); t; t = t->parent()) {
    const GameObject* go = t->gameObject();
    for (const auto* mask : go->GetComponents<RectMask2D>())
      if (mask->enabled() && !mask->Contains(screen, cam)) return false;
    // The walk ends only after this object's masks were tested, so a mask on the canvas object
    // itself clips too.
    if (go == canvas->gameObject()) break;
  }
  return true;
}

// The scroll view a press on this object drags: the nearest one above it within its canvas.
ScrollRect* OwningScroll(const GameObject* go) {
  for (const Transform* t = go->transform(); t; t = t->parent()) {
    const GameObject* o = t->gameObject();
    if (auto* s = o->GetComponent<ScrollRect>(); s && s->isActiveAndEnabled()) return s;
    if (auto* c = o->GetComponent<Canvas>(); c && c->enabled()) return nullptr;
  }
  return nullptr;
}

// A transform's local matrix; UI is rarely rotated, so that case skips the quaternion.
Matrix4x4 LocalMatrix(const Transform* t) {
  Quaternion q = t->localRotation();
  // A rotation whose x, y and z are all 0 turns nothing, so the scale on the diagonal and the
  // position in the last column make up the whole matrix.
  if (q.x != 0 || q.y != 0 || q.z != 0)
    return Matrix4x4::TRS(t->localPosition(), q, t->localScale());
  Vector3 p = t->localPosition(), s = t->localScale();
  Matrix4x4 m;
  m.m[0][0] = s.x;
  m.m[1][1] = s.y;
  m.m[2][2] = s.z;
  m.m[0][3] = p.x;
  m.m[1][3] = p.y;
  m.m[2][3] = p.z;
  return m;
}

// The world rectangle a graphic covers (its corners' bounds).
Rect WorldArea(const Graphic* g) {
  return g->rectTransform()->worldRect();
}

// A press goes to the control that owns the topmost graphic under it; its parts are the
// hit-testable graphics it owns.
[[maybe_unused]] const bool kTouchPath = RegisterTouchPath(
    {"button",
     [](World& w, Vector2 screen) -> GameObject* {
       UiInput* ui = UiInput::Of(w);
       Graphic* g = ui ? ui->Raycast(screen) : nullptr;
       Selectable* s = g ? Selectable::Owning(g->gameObject()) : nullptr;
       return s && s->IsInteractable() ? s->gameObject() : nullptr;
     },
     [](World& w, std::vector<TouchPart>& out) {
       if (!UiInput::Of(w)) return;
       w.ForEachObject(
           [&](GameObject* go) {
             for (auto* g : go->GetComponents<Graphic>()) {
               if (!g->raycastTarget || !g->enabled() || !g->rectTransform() || !g->canvas())
                 continue;
               Selectable* s = Selectable::Owning(go);
               if (s && s->IsInteractable()) out.push_back({s->gameObject(), go, WorldArea(g)});
             }
           },
           false);
     },
     [](World& w, Vector2 screen) -> GameObject* {
       UiInput* ui = UiInput::Of(w);
       Graphic* g = ui ? ui->Raycast(screen) : nullptr;
       return g ? g->gameObject() : nullptr;
     }});

}  // namespace

struct UiInput::Hit {
  Graphic* graphic;
  Canvas* canvas;
  Matrix4x4 localToWorld;
};

UiInput::UiInput(World& world) : world_(world) {
  world_.AddModule(this);
  world_.Provide<UiInput>(this);
  if (Input* input = Input::Of(world_))
    input->SetPressShield([this](Vector2 screen) { return Dialog::Covers(world_, screen); });
}

UiInput::~UiInput() {
  // The shield lambda holds this pointer, so it must come off the input before the object goes.
  if (Input* input = Input::Of(world_)) input->SetPressShield(nullptr);
  world_.RemoveModule(this);
  // Withdraws the service only while it is still this object; another UiInput provided since then
  // stays in place.
  if (world_.Get<UiInput>() == this) world_.Provide<UiInput>(nullptr);
}

void UiInput::BeginFrame() {
  Input* input = Input::Of(world_);
  if (!input || !input->GetKeyDown(KeyCode::Escape)) return;
  Dialog* top = Dialog::Topmost(world_);
  if (!top) return;
  input->UseKey(KeyCode::Escape);
  world_.SafeCall(top, "Back", [top] { top->Back(); });
}

// Works in three steps: walk the active objects for candidates, order them front first, then test
// the point against each in turn. Sorting comes before the point test so that firstOnly can stop
// at the first hit.
void UiInput::CollectHits(Vector2 screen, std::vector<Hit>& out, bool firstOnly) const {
  // Candidates in hierarchy order, each with its world matrix built on the way down.
  std::vector<Hit> candidates;
  struct Walker {
    std::vector<Hit>& list;
    // canvas and owner are passed by value, so what one object sets reaches its own subtree but
    // not its siblings.
    void Visit(GameObject* go, const Matrix4x4& parent, Canvas* canvas, Selectable* owner) {
      if (!go->activeInHierarchy()) return;
      const Transform* t = go->transform();
      Matrix4x4 m = parent * LocalMatrix(t);
      // One pass of casts over the components: hit testing runs over every UI object.
      size_t first = list.size();
      Selectable* own = nullptr;
      for (const auto& c : go->components()) {
        Component* raw = c.get();
        if (raw == t) continue;
        if (auto* g = dynamic_cast<Graphic*>(raw)) {
          if (g->raycastTarget && g->enabled()) list.push_back({g, canvas, m});
        } else if (auto* cv = dynamic_cast<Canvas*>(raw)) {
          if (cv->enabled()) {
            canvas = cv;
            owner = nullptr;  // controls do not reach across canvases
          }
        } else if (auto* s = dynamic_cast<Selectable*>(raw)) {
          if (!own) own = s;
        }
      }
      // Set after the loop, so a control on the canvas object itself still owns its graphics,
      // whichever of the two components comes first.
      if (own) owner = own;
      bool keep = canvas && (!owner || owner->IsInteractable()) && list.size() > first &&
                  go->rectTransform();
      // Drops this object's entries only. The children are still visited, as one of them may bring
      // a canvas or control of its own.
      if (!keep) list.resize(first);
      // A Canvas may follow the graphic in the component list, so the entries get the canvas known
      // once the whole list is read.
      for (size_t i = first; i < list.size(); ++i) list[i].canvas = canvas;
      for (Transform* child : t->children()) Visit(child->gameObject(), m, canvas, owner);
    }
  };
  Walker walker{candidates};
  const Matrix4x4 identity;
  for (GameObject* root : world_.Roots()) walker.Visit(root, identity, nullptr, nullptr);

  // Front first: later in the hierarchy is in front, then higher canvas orders before lower.
  std::reverse(candidates.begin(), candidates.end());
  // On an empty list all_of never calls the lambda, so front() is not reached.
  bool oneOrder = std::all_of(candidates.begin(), candidates.end(), [&](const Hit& h) {
    return h.canvas->sortingOrder == candidates.front().canvas->sortingOrder;
  });
  // Stability keeps the reversed hierarchy order among equals: C on order 5, then A and B on order
  // 0, are reversed to B, A, C and sorted to C, B, A.
  if (!oneOrder)
    std::stable_sort(candidates.begin(), candidates.end(), [](const Hit& a, const Hit& b) {
      return a.canvas->sortingOrder > b.canvas->sortingOrder;
    });

  const Camera* lastCam = nullptr;
  Vector3 world;
  for (const Hit& h : candidates) {
    const Camera* cam = h.canvas->renderCamera.get();
    if (!cam || !cam->isActiveAndEnabled()) cam = MainCamera();
    if (!cam) continue;
    if (cam != lastCam) {
      world = cam->ScreenToWorldPoint({screen.x, screen.y, 0});
      lastCam = cam;
    }
    RectTransform* rt = h.graphic->rectTransform();
    Vector2 local;
    if (!WorldToLocalPlanePoint(h.localToWorld.Inverse(), world, local)) continue;
    if (!rt->rect().Contains(local) || !h.graphic->HitTestLocal(local)) continue;
    if (!InsideMasks(h.graphic, h.canvas, screen, cam)) continue;
    out.push_back(h);
    if (firstOnly) return;
  }
}

Camera* UiInput::MainCamera() const {
  long frame = world_.time().frameCount;
  // The camera found serves for the rest of the frame, unless it is gone or switched off before
  // then, which forces a new lookup.
  Camera* cam = mainCamera_.get();
  // A frame without any camera is remembered too (an empty Ref that was never assigned).
  bool fresh =
      frame == mainCameraFrame_ && (cam ? cam->isActiveAndEnabled() : !mainCamera_.WasAssigned());
  if (!fresh) {
    cam = Camera::Main(world_);
    mainCamera_ = cam;
    mainCameraFrame_ = frame;
  }
  return cam;
}

Graphic* UiInput::Raycast(Vector2 screen) const {
  std::vector<Hit> hits;
  CollectHits(screen, hits, true);
  return hits.empty() ? nullptr : hits.front().graphic;
}

std::vector<Graphic*> UiInput::RaycastAll(Vector2 screen) const {
  std::vector<Hit> hits;
  CollectHits(screen, hits, false);
  std::vector<Graphic*> out;
  for (const Hit& h : hits) out.push_back(h.graphic);
  return out;
}

bool UiInput::IsPointerOverUI() const {
  Input* in = Input::Of(world_);
  return in && Raycast(in->PrimaryPosition()) != nullptr;
}

Graphic* UiInput::pressedGraphic() const {
  return pressing_ ? pressed_.get() : nullptr;
}

void UiInput::AfterUpdate() {
  Input* in = Input::Of(world_);
  if (!in) return;
  Vector2 pos = in->PrimaryPosition();
  bool cancelled = in->touchCount() > 0 && in->GetTouch(0).phase == TouchPhase::Canceled;
  if (in->PrimaryPressed()) {
    // A new press while one is still open means the old one's release was not handled. It ends as
    // cancelled at its last position, so it does not click.
    if (pressing_) OnRelease(lastPos_, true);
    OnPress(pos);
  } else if (pressing_ && in->PrimaryHeld()) {
    OnHeld(pos);
  } else if (pressing_) {
    // Released this frame, or the pointer vanished without a release (no click then).
    OnRelease(pos, cancelled || !in->PrimaryReleased());
  }
}

void UiInput::Clear() {
  pressed_ = nullptr;
  pressButton_ = nullptr;
  slider_ = nullptr;
  scroll_ = nullptr;
  pressCamera_ = nullptr;
  pressing_ = false;
  eligibleForClick_ = false;
  scrolling_ = false;
  sliding_ = false;
}

void UiInput::OnPress(Vector2 pos) {
  Clear();
  pressing_ = true;
  eligibleForClick_ = true;
  pressPos_ = lastPos_ = pos;
  Graphic* g = Raycast(pos);
  pressed_ = g;
  if (!g) return;
  Canvas* canvas = g->canvas();
  Camera* cam = canvas ? canvas->eventCamera() : MainCamera();
  pressCamera_ = cam;
  Selectable* owner = Selectable::Owning(g->gameObject());
  if (auto* b = dynamic_cast<Button*>(owner)) {
    if (b->clickOnPress) {
      // Answered now; the release that ends this press clicks nothing.
      if (b->IsInteractable()) b->Press();
      // Leaves with no button, slider or scroll view recorded, so a drag that starts here does not
      // scroll a list either.
      return;
    }
    // No return here: a button inside a scroll view records the scroll view as well, and OnHeld
    // settles whether the press becomes a drag.
    pressButton_ = b;
  }
  if (auto* s = dynamic_cast<Slider*>(owner)) {
    slider_ = s;
    sliding_ = true;
    world_.SafeCall(s, "OnPointerDown", [&] { s->PointerAt(pos, cam); });
    return;
  }
  scroll_ = OwningScroll(g->gameObject());
}

void UiInput::OnHeld(Vector2 pos) {
  const Camera* cam = pressCamera_.get();
  if (sliding_) {
    Slider* s = slider_.get();
    if (s && s->IsInteractable()) {
      if (pos != lastPos_) world_.SafeCall(s, "OnDrag", [&] { s->PointerAt(pos, cam); });
    } else {
      // Ends the slide for good: a slider that becomes usable again before the release does not
      // pick the drag up again.
      sliding_ = false;
    }
  } else if (ScrollRect* sr = scroll_.get()) {
    if (!scrolling_ && Vector2::Distance(pos, pressPos_) >= dragThreshold &&
        sr->isActiveAndEnabled()) {
      // The content follows from the press point, so it moves exactly with the finger.
      sr->BeginDrag(pressPos_, cam);
      // If BeginDrag leaves the view not dragging, the press can still click, and the start is
      // tried again on the next held frame.
      scrolling_ = sr->dragging();
      if (scrolling_) {
        eligibleForClick_ = false;
        sr->Drag(pos, cam);
      }
    } else if (scrolling_ && pos != lastPos_) {
      sr->Drag(pos, cam);
    }
  }
  lastPos_ = pos;
}

void UiInput::OnRelease(Vector2 pos, bool cancelled) {
  if (scrolling_)
    if (ScrollRect* sr = scroll_.get()) sr->EndDrag();
  Button* b = pressButton_.get();
  bool click = !cancelled && eligibleForClick_ && b;
  // Runs before Press, so the click's handlers find no press in progress. The button and the
  // decision are read out first because this call empties them.
  Clear();
  if (!click) return;
  Graphic* up = Raycast(pos);
  // Compares owners, not graphics: a press on a button's icon released over its label still
  // clicks.
  if (up && Selectable::Owning(up->gameObject()) == b && b->IsInteractable()) b->Press();
}

}  // namespace hv
