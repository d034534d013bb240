#include "characters/DragAndDropTarvo.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "characters/CobbleCharacters.h"
#include "characters/PlayerDressController.h"
#include "characters/PlayerSittingController.h"
#include "engine/anim/Animation.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/input/Input.h"
#include "engine/input/TouchAnswers.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawOrder.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiInput.h"

namespace hv {

bool DragAndDropTarvo::showAd = true;
DragAndDropTarvo* DragAndDropTarvo::_instance = nullptr;

namespace {

// Tags of objects that a press never picks up (and that hide whatever lies under them).
constexpr std::array<const char*, 9> kNotPickable = {
    "surface", "Chair", "CharacterPanel", "Bucket", "Finish", "Face", "WaterItems", "Bee", "Bed"};

// How far the pick-up ray reaches, in world units.
constexpr float kPickReach = 0.7f;

void SetTrigger(GameObject* go, bool trigger) {
  if (auto* box = go->GetComponent<BoxCollider2D>()) box->isTrigger = trigger;
}

// Makes a thing let go solid again. A dress about to be put on stays a trigger until it is
// used up: made solid inside the child, it would shove her aside (onto a chair) first.
void MakeSolid(GameObject* go) {
  auto* dress = go->GetComponent<PlayerDressItem>();
  if (!dress || !dress->WillBePutOn()) SetTrigger(go, false);
}

void PlayAnimation(GameObject* go, bool play) {
  if (auto* anim = go->GetComponent<Animation>()) {
    if (play)
      anim->Play();
    else
      anim->Stop();
  }
}

ParticleSystem* FirstChildParticles(GameObject* go) {
  if (go->transform()->childCount() == 0) return nullptr;
  return go->transform()->GetChild(0)->gameObject()->GetComponent<ParticleSystem>();
}

void ShowImage(GameObject* go, bool show) {
  if (!go) return;
  if (auto* image = go->GetComponent<Image>()) {
    if (show)
      image->Show();
    else
      image->Hide();
  }
}

GameObject* FirstChild(GameObject* go) {
  return go && go->transform()->childCount() > 0 ? go->transform()->GetChild(0)->gameObject()
                                                 : nullptr;
}

bool InPanel(const GameObject* go) {
  if (auto* c = go->GetComponent<CobbleCharacters>()) return c->inPanel;
  if (auto* c = go->GetComponent<PlayerSittingController>()) return c->inPanel;
  return true;
}

// Left and right world edges of the union of a character's solid boxes.
bool WidthOf(GameObject* go, float& left, float& right) {
  left = INFINITY;
  right = -INFINITY;
  for (BoxCollider2D* box : go->GetComponentsInChildren<BoxCollider2D>(false)) {
    if (!box->isActiveAndEnabled()) continue;
    Matrix4x4 m = box->transform()->localToWorldMatrix();
    for (Vector2 c : box->LocalOutline()) {
      float x = m.MultiplyPoint({c.x, c.y, 0}).x;
      left = std::min(left, x);
      right = std::max(right, x);
    }
  }
  return left < right;
}

// The union of a character's enabled boxes in world units.
bool OutlineOf(GameObject* go, Rect& out) {
  bool any = false;
  float left = INFINITY, right = -INFINITY, bottom = INFINITY, top = -INFINITY;
  for (BoxCollider2D* box : go->GetComponentsInChildren<BoxCollider2D>(false)) {
    if (!box->isActiveAndEnabled()) continue;
    Rect r = box->ShapeBounds();
    left = std::min(left, r.x);
    right = std::max(right, r.x + r.width);
    bottom = std::min(bottom, r.y);
    top = std::max(top, r.y + r.height);
    any = true;
  }
  out = {left, bottom, right - left, top - bottom};
  return any;
}

// World rectangle of a UI element.
Rect WorldRectOf(const GameObject* go) {
  auto* rt = dynamic_cast<RectTransform*>(go->transform());
  if (!rt) return {};
  Rect local = rt->rect();
  Matrix4x4 m = rt->localToWorldMatrix();
  Vector3 a = m.MultiplyPoint({local.x, local.y, 0});
  Vector3 b = m.MultiplyPoint({local.x + local.width, local.y + local.height, 0});
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

void SetLocalZ(Transform* t, float z) {
  Vector3 p = t->localPosition();
  t->SetLocalPosition({p.x, p.y, z});
}

}  // namespace

DragAndDropTarvo::~DragAndDropTarvo() {
  if (_instance == this) _instance = nullptr;
}

Vector2 DragAndDropTarvo::CurrentTouchPosition() const {
  Input* input = Input::Of(world());
  Camera* cam = Camera::Main(world());
  if (!input || !cam) return {};
  Vector2 s = input->PrimaryPosition();
  return cam->ScreenToWorldPoint({s.x, s.y, 0}).xy();
}

bool DragAndDropTarvo::HasInput() const {
  Input* input = Input::Of(world());
  return input && input->PrimaryHeld();
}

void DragAndDropTarvo::Start() {
  Log(std::string("Show Ad : ") + (showAd ? "True" : "False"));
  if (showAd && adsCaller) {
    adsCaller->SetActive(true);
    showAd = false;
  }
  _instance = this;
}

void DragAndDropTarvo::SetScrolling(bool on) {
  if (ScrollRect* scroll = CurrentScroll.get()) scroll->horizontal = on;
}

void DragAndDropTarvo::Update() {
  if (HasInput()) {
    DragOrPickUp();
  } else {
    SetScrolling(true);
    if (draggingItem) DropItem();
  }
  KeepInView();
}

namespace {

// How far inside the picture's edge a thing brought back is put, in world units.
constexpr float kInViewMargin = 0.5f;

Vector2 ClampInto(Vector2 p, const Rect& r) {
  return {std::clamp(p.x, r.x, r.x + r.width), std::clamp(p.y, r.y, r.y + r.height)};
}

Rect InnerView(const Rect& view) {
  return {view.x + kInViewMargin, view.y + kInViewMargin,
          std::max(0.0f, view.width - 2 * kInViewMargin),
          std::max(0.0f, view.height - 2 * kInViewMargin)};
}

}  // namespace

void DragAndDropTarvo::BringIntoView(GameObject* go) {
  // A thing let go at the picture's very edge would rest there half out of sight (things
  // without gravity stay where they are put): it is set down just inside instead.
  Camera* cam = Camera::Main(world());
  if (!cam || !go) return;
  Transform* t = go->transform();
  Vector3 at = t->position();
  Vector2 to = ClampInto({at.x, at.y}, InnerView(cam->ViewRect()));
  if (to.x != at.x || to.y != at.y) t->SetPosition({to.x, to.y, at.z});
}

void DragAndDropTarvo::KeepInView() {
  Camera* cam = Camera::Main(world());
  GameObject* parent = ItemParent.get();
  if (!cam || !parent) return;
  Rect view = cam->ViewRect();
  Rect inner = InnerView(view);
  GameObject* held = draggingItem ? draggedObject.get() : nullptr;
  // The held thing follows the finger only as far as the picture's edge; whatever else was
  // pushed, fell or was let go outside it comes back into view, at rest.
  for (Transform* child : parent->transform()->children()) {
    GameObject* go = child->gameObject();
    if (!go->activeInHierarchy()) continue;
    Vector3 at = child->position();
    bool outside = !view.Contains({at.x, at.y});
    if (go != held && !outside) continue;
    Vector2 to = ClampInto({at.x, at.y}, go == held ? view : inner);
    if (to.x == at.x && to.y == at.y) continue;
    child->SetPosition({to.x, to.y, at.z});
    if (go == held) continue;
    if (auto* body = go->GetComponent<Rigidbody2D>()) {
      body->velocity = {0, 0};
      body->angularVelocity = 0;
    }
  }
}

void DragAndDropTarvo::FixedUpdate() {
  // A physics step between the release and the next frame's drop already sees a solid object.
  if (!HasInput() && draggedObject) MakeSolid(draggedObject.get());
}

void DragAndDropTarvo::StepAside(GameObject* dropped) {
  // A character let go over another one would land on its head and stand there; it is put
  // down beside the other instead, on the side nearer to where it was let go. One let go at a
  // side of the view, its pivot kept in view, would stand half out of the picture behind the
  // buttons in the lower corners, where no finger can take it again: it is set down with all
  // of it in view and clear of those buttons, and so of the others too.
  constexpr float kGap = 0.05f;
  Camera* cam = Camera::Main(world());
  Rect view = cam ? cam->ViewRect() : Rect{-INFINITY, -INFINITY, INFINITY, INFINITY};
  Rect box;
  float left, right;
  if (!WidthOf(dropped, left, right) || !OutlineOf(dropped, box)) return;
  // Let go into a shower, a bed or onto a seat, it is taken there and put in its place.
  for (BoxCollider2D* taker : world().FindObjectsOfType<BoxCollider2D>()) {
    GameObject* go = taker->gameObject();
    bool takes = go->CompareTag("Chair") || go->CompareTag("Bed") || go->name == "ShowerCollider";
    if (!takes || !taker->isActiveAndEnabled()) continue;
    Rect r = taker->ShapeBounds();
    if (r.x < box.x + box.width && box.x < r.x + r.width && r.y < box.y + box.height &&
        box.y < r.y + r.height)
      return;
  }
  std::vector<std::pair<float, float>> others;
  auto collect = [&](GameObject* go) {
    float l, r;
    if (go != dropped && go->activeInHierarchy() && !InPanel(go) && WidthOf(go, l, r))
      others.emplace_back(l, r);
  };
  for (CobbleCharacters* c : world().FindObjectsOfType<CobbleCharacters>())
    collect(c->gameObject());
  for (PlayerSittingController* c : world().FindObjectsOfType<PlayerSittingController>())
    collect(c->gameObject());
  if (cam) CollectCornerControls(dropped, view, box.y + box.height, others);
  float width = right - left;
  float centre = (left + right) / 2;
  float viewLeft = view.x + kGap, viewRight = view.x + view.width - kGap;
  // Wholly in view first.
  float at = left;
  if (width <= viewRight - viewLeft) at = std::clamp(left, viewLeft, viewRight - width);
  auto overlapsAny = [&](float l) {
    for (auto [ol, orr] : others)
      if (l < orr && l + width > ol) return true;
    return false;
  };
  if (overlapsAny(at)) {
    // The nearest free places to the left and to the right that stay in view.
    float best = NAN;
    for (auto [ol, orr] : others) {
      for (float l : {orr + kGap, ol - kGap - width}) {
        if (l < viewLeft || l + width > viewRight || overlapsAny(l)) continue;
        if (std::isnan(best) ||
            std::fabs(l + width / 2 - centre) < std::fabs(best + width / 2 - centre))
          best = l;
      }
    }
    if (!std::isnan(best)) at = best;
  }
  if (at == left) return;
  Transform* t = dropped->transform();
  Vector3 p = t->position();
  t->SetPosition({p.x + (at - left), p.y, p.z});
}

void DragAndDropTarvo::CollectCornerControls(GameObject* dropped, const Rect& view, float top,
                                             std::vector<std::pair<float, float>>& out) {
  // How far in from a side and from the bottom a control counts as one of a corner's.
  constexpr float kSideBand = 2.5f;
  constexpr float kCornerBand = 3.0f;
  constexpr float kButtonSize = 2.0f;
  float viewRight = view.x + view.width;
  for (Button* button : world().FindObjectsOfType<Button>()) {
    GameObject* go = button->gameObject();
    if (!button->IsInteractable() || !DrawnInFront(go, dropped)) continue;
    Rect r = WorldRectOf(go);
    bool atSide = r.x < view.x + kSideBand || r.x + r.width > viewRight - kSideBand;
    // The lower corners, where the characters stand; from the upper ones they fall away.
    bool inCorner = r.y < view.y + kCornerBand;
    // Buttons, not the big pictures of the room that answer taps (a fridge door).
    bool small = r.width <= kButtonSize && r.height <= kButtonSize;
    // Below its top: covering it where it is or lower down, where it falls.
    if (atSide && inCorner && small && r.y < top) out.emplace_back(r.x, r.x + r.width);
  }
}

bool DragAndDropTarvo::FingerOverPanel(const GameObject* panel) const {
  // Over its picture, which is what the child sees; its box may be smaller.
  if (!panel) return false;
  Vector2 finger = CurrentTouchPosition();
  if (panel->GetComponent<Image>() && WorldRectOf(panel).Contains(finger)) return true;
  auto* box = panel->GetComponent<BoxCollider2D>();
  return box && box->ShapeBounds().Contains(finger);
}

void DragAndDropTarvo::GatherCharacterColliders(GameObject* character, bool trigger) {
  tempCollider.clear();
  for (BoxCollider2D* box : character->GetComponentsInChildren<BoxCollider2D>(false)) {
    tempCollider.emplace_back(box);
    box->isTrigger = trigger;
  }
}

void DragAndDropTarvo::DragOrPickUp() {
  Vector2 p = CurrentTouchPosition();
  GameObject* held = draggedObject.get();
  if (!held || !draggingItem) {
    // A press that began on a dialog (a popup over the room) picks up nothing behind it.
    if (Input* input = Input::Of(world()); input && input->PrimaryShielded()) return;
    PickUp(p);
    return;
  }
  SetScrolling(false);
  Transform* t = held->transform();
  SetLocalZ(t, 1);
  t->SetPosition({p.x + touchOffset.x, p.y + touchOffset.y, 0});
  if (auto* body = held->GetComponent<Rigidbody2D>()) {
    body->gravityScale = 1;
    // The finger carries it: speed that gravity adds while it is held would throw it on release.
    body->velocity = {0, 0};
  }
  if (auto* character = held->GetComponent<CobbleCharacters>()) {
    _tempPlayer = character;
    character->inPanel = false;
    GatherCharacterColliders(held, true);
    if (IsSitOnChair) character->ChairColliderOn();
  } else if (auto* child = held->GetComponent<PlayerSittingController>()) {
    _tempChild = child;
    child->inPanel = false;
    GatherCharacterColliders(held, true);
    if (IsSitOnChair) child->ChairColliderOn();
  }
  if (held->name == "ToothBursh" || held->name == "Hair Dryer") {
    // Once in a character's hand the item is put away and its hand plays the sound.
    if (auto* audio = held->GetComponent<AudioSource>();
        audio && audio->isActiveAndEnabled() && !audio->isPlaying())
      audio->Play();
  }
  t->SetParent(ItemParent->transform(), true);
}

GameObject* DragAndDropTarvo::PickTargetOf(const Collider2D* collider) {
  if (!collider) return nullptr;
  Rigidbody2D* body = collider->attachedRigidbody();
  GameObject* go = body ? body->gameObject() : collider->gameObject();
  for (const char* tag : kNotPickable)
    if (go->CompareTag(tag)) return nullptr;
  return go;
}

namespace {

bool SameOrAbove(const GameObject* a, const GameObject* b) {
  for (const Transform* t = b->transform(); t; t = t->parent())
    if (t->gameObject() == a) return true;
  return false;
}

}  // namespace

Graphic* DragAndDropTarvo::ControlTaking(Vector2 p, const GameObject* thing) const {
  // A press that a control takes (a prop's button, a heart, a star) is not also a pick-up of
  // something behind it or near it; the control may be the thing itself or a part of it.
  UiInput* ui = UiInput::Of(world());
  Camera* cam = Camera::Main(world());
  if (!ui || !cam) return nullptr;
  Graphic* g = ui->Raycast(cam->WorldToScreenPoint({p.x, p.y, 0}).xy());
  Selectable* control = g ? Selectable::Owning(g->gameObject()) : nullptr;
  if (!control || !control->IsInteractable()) return nullptr;
  const GameObject* owner = control->gameObject();
  return SameOrAbove(owner, thing) || SameOrAbove(thing, owner) ? nullptr : g;
}

GameObject* DragAndDropTarvo::PickAt(Vector2 p) const {
  Collider2D* hit = FirstPickHit(p);
  GameObject* go = PickTargetOf(hit);
  if (!go) return nullptr;
  Graphic* control = ControlTaking(p, go);
  if (!control) return go;
  // The finger is on the thing itself, drawn in front of the control (an orange let go on
  // the bin): the thing is what it takes.
  PhysicsWorld* physics = PhysicsWorld::Of(world());
  QueryOptions2D options;
  options.includeTriggers = true;
  std::vector<Collider2D*> under =
      physics ? physics->OverlapPointAll(p, options) : std::vector<Collider2D*>{};
  bool on = std::find(under.begin(), under.end(), hit) != under.end();
  return on && DrawnInFront(DrawKeyOf(go), DrawKeyOf(control->gameObject())) ? go : nullptr;
}

Collider2D* DragAndDropTarvo::FirstPickHit(Vector2 p) const {
  PhysicsWorld* physics = PhysicsWorld::Of(world());
  if (!physics) return nullptr;
  QueryOptions2D options;
  options.includeTriggers = true;
  options.includeStartInside = true;
  // The ray runs from the touch point away from the world origin.
  float length = std::sqrt(p.x * p.x + p.y * p.y);
  Vector2 direction = length > 0 ? Vector2{p.x / length, p.y / length} : Vector2{0, 1};
  std::vector<RaycastHit2D> hits = physics->RaycastAll(p, direction, kPickReach, options);
  return hits.empty() ? nullptr : hits.front().collider;
}

void DragAndDropTarvo::PickUp(Vector2 p) {
  GameObject* go = PickAt(p);
  if (!go) return;

  draggingItem = true;
  draggedObject = go;
  Vector3 pos = go->transform()->position();
  touchOffset = {pos.x - p.x, pos.y - p.y};

  if (go->CompareTag("Fire")) {
    PlayAnimation(go, true);
    if (GameObject* flame = FirstChild(go)) flame->transform()->SetEulerAngles({0, 0, -20});
  }
  if (auto* body = go->GetComponent<Rigidbody2D>()) body->simulated = true;
  if (auto* c = go->GetComponent<CobbleCharacters>())
    c->FreeBody();
  else if (auto* c = go->GetComponent<PlayerSittingController>())
    c->FreeBody();
  SetTrigger(go, true);
  if (Transform* parent = go->transform()->parent()) temp = parent->gameObject();
  if (go->CompareTag("Towel")) {
    ShowImage(temp.get(), false);
    ShowImage(FirstChild(temp.get()), true);
    ShowImage(go, true);
  }
  if (go->name == "Dryer") {
    if (ParticleSystem* ps = FirstChildParticles(go)) ps->Play();
  }
  if (go->CompareTag("Spray") || go->name == "Hammer") PlayAnimation(go, true);
  if (go->name == "WaterCannon") go->transform()->SetLocalEulerAngles({0, 0, 30});
  if (go->name == "Garoo") {
    if (ParticleSystem* ps = FirstChildParticles(go); ps && !ps->isPlaying()) ps->Play();
  }
  if (auto* audio = go->GetComponent<AudioSource>(); audio && !audio->isPlaying()) audio->Play();
  Transform* t = go->transform();
  t->SetParent(ItemParent->transform(), true);
  t->SetAsLastSibling();
  SetLocalZ(t, 1);
  Vector3 w = t->position();
  t->SetPosition({w.x, w.y, 1});
}

void DragAndDropTarvo::DropItem() {
  if (GameObject* go = draggedObject.get()) {
    draggingItem = false;
    BringIntoView(go);
    Transform* t = go->transform();
    SetLocalZ(t, 1);
    t->SetLocalEulerAngles({0, 0, 0});
    if (go->CompareTag("Fire")) {
      PlayAnimation(go, false);
      if (t->childCount() > 0) t->GetChild(0)->SetEulerAngles({0, 0, 8.514f});
      if (t->childCount() > 1) t->GetChild(1)->SetLocalScale({0, 0, 0});
    }
    if (AudioSource* drop = dropSound.get()) drop->Play();
    MakeSolid(go);
    if (go->name == "Dryer") {
      if (ParticleSystem* ps = FirstChildParticles(go)) ps->Stop();
    }
    if (go->CompareTag("Spray") || go->name == "Hammer") PlayAnimation(go, false);
    if (go->name == "WaterCannon") t->SetLocalEulerAngles({0, 0, 0});
    if (go->name == "Net") t->SetLocalEulerAngles({0, 0, -60});
    if (go->name == "Garoo") {
      if (ParticleSystem* ps = FirstChildParticles(go); ps && ps->isPlaying()) ps->Stop();
    }
    if (auto* audio = go->GetComponent<AudioSource>(); audio && audio->isPlaying()) audio->Stop();
    if (world().Get<SceneManager>()->activeSceneName() != "5.GardenScene") showAd = true;
    if (go->CompareTag("Towel")) {
      GameObject* holder = temp.get();
      ShowImage(holder, true);
      ShowImage(FirstChild(holder), false);
      ShowImage(go, false);
      if (auto* body = go->GetComponent<Rigidbody2D>()) body->Halt();
      if (holder) {
        t->SetParent(holder->transform(), true);
        t->SetLocalPosition({0, 30, 0});
      }
      draggedObject = nullptr;
    }
  }
  if (GameObject* go = draggedObject.get()) {
    bool seated = false;
    if (CobbleCharacters* character = _tempPlayer.get()) {
      GatherCharacterColliders(go, false);
      go->transform()->SetLocalScale(character->myLocalScale);
      character->AfterSleepAwake();
      // Lifted and let go without having been moved off its chair: it still sits there.
      seated = character->SitBack();
    } else if (PlayerSittingController* child = _tempChild.get()) {
      GatherCharacterColliders(go, false);
      go->transform()->SetLocalScale(child->myLocalScale);
    }
    // At its room size now, so its width is the one it lands with.
    if ((_tempPlayer || _tempChild) && !seated) StepAside(go);
  }
  draggedObject = nullptr;
  _tempPlayer = nullptr;
  _tempChild = nullptr;
}

namespace {

// Presses pick up what the scene's drag controller would pick up; its parts are the colliders of
// the things made to be carried (those with a body). A collider without a body that a press would
// lift is a slip in the scene, found when it takes the press of a thing in front of it; a guard
// collider that keeps presses off a target (a paint pot) is no fault.
DragAndDropTarvo* ActiveController(World& w) {
  auto* drag = w.FindObjectOfType<DragAndDropTarvo>();
  return drag && drag->isActiveAndEnabled() ? drag : nullptr;
}

[[maybe_unused]] const bool kTouchPath = RegisterTouchPath(
    {"pick-up",
     [](World& w, Vector2 screen) -> GameObject* {
       DragAndDropTarvo* drag = ActiveController(w);
       Camera* cam = Camera::Main(w);
       if (!drag || !cam) return nullptr;
       if (Input* input = Input::Of(w); input && input->PressShielded(screen)) return nullptr;
       return drag->PickAt(cam->ScreenToWorldPoint({screen.x, screen.y, 0}).xy());
     },
     [](World& w, std::vector<TouchPart>& out) {
       if (!ActiveController(w)) return;
       w.ForEachObject(
           [&](GameObject* go) {
             for (auto* c : go->GetComponents<Collider2D>()) {
               GameObject* thing = c->enabled() ? DragAndDropTarvo::PickTargetOf(c) : nullptr;
               if (thing && thing->GetComponent<Rigidbody2D>())
                 out.push_back({thing, go, c->bounds()});
             }
           },
           false);
     },
     [](World& w, Vector2 screen) -> GameObject* {
       DragAndDropTarvo* drag = ActiveController(w);
       Camera* cam = Camera::Main(w);
       if (!drag || !cam) return nullptr;
       if (Input* input = Input::Of(w); input && input->PressShielded(screen)) return nullptr;
       Collider2D* first =
           drag->FirstPickHit(cam->ScreenToWorldPoint({screen.x, screen.y, 0}).xy());
       return first ? first->gameObject() : nullptr;
     }});

}  // namespace

HV_REGISTER_COMPONENT(DragAndDropTarvo) {
  r.Field("ItemParent", &DragAndDropTarvo::ItemParent);
  r.Field("dropSound", &DragAndDropTarvo::dropSound);
  r.Field("CurrentScroll", &DragAndDropTarvo::CurrentScroll);
  r.Field("adsCaller", &DragAndDropTarvo::adsCaller);
  r.Field("IsSitOnChair", &DragAndDropTarvo::IsSitOnChair);
  r.Field("draggingItem", &DragAndDropTarvo::draggingItem);
  r.Field("draggedObject", &DragAndDropTarvo::draggedObject);
  r.Op("DragOrPickUp", &DragAndDropTarvo::DragOrPickUp);
  r.Op("DropItem", &DragAndDropTarvo::DropItem);
}

}  // namespace hv
