/*
 * Decides which dialogs are up and which is in front, and closes one on request. Topmost and
 * Covers both rest on IsUp, so a dialog that is inactive, scaled to zero or wholly out of view is
 * passed over by both.
 */
#include "engine/ui/Dialog.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawOrder.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiInput.h"

namespace hv {

bool Dialog::IsUp() const {
  if (!isActiveAndEnabled()) return false;
  Vector3 s = transform()->lossyScale();
  if (s.x == 0 || s.y == 0) return false;
  const RectTransform* rt = gameObject()->rectTransform();
  Camera* cam = Camera::Main(world());
  if (!rt || !cam) return true;
  // Its rectangle's world bounds against the camera's view.
  Rect b = rt->worldRect();
  Rect view = cam->ViewRect();
  // Strict comparisons, so merely touching the view's edge is not being in it: with a view from x
  // = -5 to 5, a dialog starting at x = 5 is not up.
  return b.x < view.x + view.width && b.x + b.width > view.x && b.y < view.y + view.height &&
         b.y + b.height > view.y;
}

void Dialog::Back() {
  Log("Back key closes '" + gameObject()->Path() + "'");
  if (backAction) {
    backAction();
  } else if (!onBack.empty()) {
    for (const OperationCall& call : onBack) call.Invoke();
  } else {
    gameObject()->SetActive(false);
  }
}

Dialog* Dialog::Topmost(const World& world) {
  Dialog* top = nullptr;
  for (Dialog* d : world.FindObjectsOfType<Dialog>())
    if (d->IsUp() && (!top || DrawnInFront(d->gameObject(), top->gameObject()))) top = d;
  return top;
}

bool Dialog::Covers(const World& world, Vector2 screen) {
  UiInput* ui = UiInput::Of(world);
  Graphic* g = ui ? ui->Raycast(screen) : nullptr;
  // Walks up from the hit graphic, so a picture nested at any depth below a dialog counts as part
  // of it.
  for (Transform* t = g ? g->transform() : nullptr; t; t = t->parent())
    for (Dialog* d : t->gameObject()->GetComponents<Dialog>())
      if (d->IsUp()) return true;
  return false;
}

HV_REGISTER_COMPONENT(Dialog) {
  r.Field("onBack", &Dialog::onBack);
}

}  // namespace hv
