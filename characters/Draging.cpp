/*
 * Moves a sprite with the touch by polling the input each frame. Update handles press, hold and
 * release in that order, tied together by check: the press stores the position, offset and sorting
 * order, and the release puts the position and order back from those fields. A frame without
 * touches changes nothing.
 */
#include "characters/Draging.h"

#include "characters/Utility.h"
#include "engine/core/Registry.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/SpriteRenderer.h"

namespace hv {

void Draging::ShowSprite(size_t index) {
  // A list of a single sprite has no held picture: it is left alone.
  if (spriteToChange.size() < 2) return;
  if (auto* renderer = GetComponent<SpriteRenderer>()) renderer->sprite = spriteToChange[index];
}

void Draging::Update() {
  const Input* input = Input::Of(world());
  if (!input || input->touchCount() == 0) return;
  Transform* t = transform();
  Vector2 touch = Utility::getPositionVector2(world());
  auto* box = GetComponent<BoxCollider2D>();
  if (box && Utility::isClicked_2D(world(), box)) {
    Vector3 at = t->position();
    // Adding moveAway here makes the object jump up at the press and keep that lift. With the
    // object at y 2, the touch at 1.5 and moveAway 1, offset.y is 1.5, so the object goes to y 3.
    offset = {at.x - touch.x, at.y + moveAway - touch.y};
    check = true;
    Initial_posoition = at;
    if (clickOff) clickOff->SetActive(false);
    if (changeSorting) {
      if (auto* renderer = GetComponent<SpriteRenderer>()) {
        // Saved before it is overwritten, because the release restores the order from initlsort.
        initlsort = renderer->sortingOrder;
        renderer->sortingOrder = sortingLayer;
      }
    }
    if (clickOn) clickOn->SetActive(true);
    ShowSprite(1);
  }
  // Only x and y follow the touch; z keeps its depth.
  if (check) t->SetPosition({touch.x + offset.x, touch.y + offset.y, t->position().z});
  if (check && Utility::getTouched_Phase2D(world(), 0) == static_cast<int>(TouchPhase::Ended)) {
    check = false;
    t->SetPosition(Initial_posoition);
    ShowSprite(0);
    if (clickOff) clickOff->SetActive(true);
    if (changeSorting) {
      if (auto* renderer = GetComponent<SpriteRenderer>()) renderer->sortingOrder = initlsort;
    }
    if (clickOn) clickOn->SetActive(false);
  }
}

HV_REGISTER_COMPONENT(Draging) {
  r.Field("moveAway", &Draging::moveAway);
  r.Field("clickOff", &Draging::clickOff);
  r.Field("clickOn", &Draging::clickOn);
  r.Field("spriteToChange", &Draging::spriteToChange);
  r.Field("changeSorting", &Draging::changeSorting);
  r.Field("sortingLayer", &Draging::sortingLayer);
  r.Field("Initial_posoition", &Draging::Initial_posoition);
  r.Field("offset", &Draging::offset);
  r.Field("check", &Draging::check);
  r.Field("initlsort", &Draging::initlsort);
}

}  // namespace hv
