/*
 * Small unlock and reward components that share one pattern: read an int from the preference
 * store, then show, hide or move scene objects to match. SpinnerItemsUnlock checks its key once on
 * waking, while UnlockedCharacters prepares hidden copies at scene start and moves each into the
 * character panel once its key is set. The icon and popup classes keep no state of their own and
 * work from panel activity or an animator integer. Collected hearts raise the stored coin total.
 * The registrations at the end expose fields and operations by name.
 */
#include "progress/Unlocks.h"

#include <algorithm>
#include <cmath>

#include "characters/DragAndDropTarvo.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"

namespace hv {

namespace {

// The result is dereferenced directly, so the world must hold a PreferenceStore before any of
// these components runs.
PreferenceStore& Prefs(const Component& c) {
  return *c.world().Get<PreferenceStore>();
}

void SetActive(const Ref<GameObject>& go, bool active) {
  if (GameObject* g = go.get()) g->SetActive(active);
}

}  // namespace

// This only hides, and only on waking: a key set later does not bring the item back by itself.
void SpinnerItemsUnlock::Awake() {
  if (Prefs(*this).GetInt(gameObject()->name, 0) == 0) gameObject()->SetActive(false);
}

void NewCharIcon::CharIconClicked() {
  GameObject* panel = ChildPanel.Checked();
  panel->SetActive(!panel->activeInHierarchy());
}

void NewCharIcon::ClosePanel() {
  SetActive(ChildPanel, false);
}

void UnlockedCharacters::Start() {
  auto* drag = world().FindObjectOfType<DragAndDropTarvo>();
  ScrollRect* scroll = drag ? drag->CurrentScroll.get() : nullptr;
  RectTransform* content = scroll ? scroll->content.get() : nullptr;
  // Leaving here keeps copies_ empty, which makes every later Join return without effect.
  if (!content) {
    LogWarning("UnlockedCharacters on '" + gameObject()->Path() + "': no character panel here");
    return;
  }
  // The row the panel's characters stand in, from the first to the last.
  rowStart_ = INFINITY;
  // The reversed infinities let the first child set both ends; a panel without children leaves
  // start above end, which the check after the loop turns into 0 and 0.
  rowEnd_ = -INFINITY;
  for (Transform* child : content->children()) {
    rowStart_ = std::min(rowStart_, child->localPosition().x);
    rowEnd_ = std::max(rowEnd_, child->localPosition().x);
  }
  if (rowStart_ > rowEnd_) rowStart_ = rowEnd_ = 0;

  copies_.assign(keys.size(), {});
  joined_.assign(keys.size(), false);
  for (size_t i = 0; i < keys.size() && i < templates.size(); ++i) {
    Transform* model = content->Find(templates[i]);
    if (!model) continue;  // a scene without that body (the nursery's babies) has no copy
    // Parented to this object rather than to the panel, so a waiting copy is not counted in the
    // row.
    GameObject* copy = world().Instantiate(model->gameObject(), transform());
    copy->SetActive(false);
    copy->name = keys[i];
    if (i < bodies.size() && bodies[i])
      if (Transform* body = copy->transform()->Find("Body"))
        if (auto* image = body->gameObject()->GetComponent<Image>()) image->sprite = bodies[i];
    copies_[i] = copy;
  }
  // Runs after all copies are made, because joining respaces the row and adds children to the
  // panel being searched. Characters already unlocked join in key order.
  for (const std::string& key : keys) Join(key);
}

void UnlockedCharacters::Join(const std::string& key) {
  auto it = std::find(keys.begin(), keys.end(), key);
  if (it == keys.end()) return;
  size_t i = static_cast<size_t>(it - keys.begin());
  GameObject* copy = i < copies_.size() ? copies_[i].get() : nullptr;
  // joined_ has the same length as copies_, so a copy found at i makes joined_[i] valid. Repeated
  // calls for one key change nothing.
  if (!copy || joined_[i] || Prefs(*this).GetInt(key, 0) == 0) return;
  auto* drag = world().FindObjectOfType<DragAndDropTarvo>();
  RectTransform* content =
      drag && drag->CurrentScroll ? drag->CurrentScroll->content.get() : nullptr;
  if (!content) return;
  joined_[i] = true;
  // Everyone in the panel, in row order, the newcomer last, at even steps along the row.
  std::vector<Transform*> row;
  for (Transform* child : content->children()) row.push_back(child);
  // Sorted by x because child order need not match the places on screen; equal x values keep their
  // child order.
  std::stable_sort(row.begin(), row.end(), [](Transform* a, Transform* b) {
    return a->localPosition().x < b->localPosition().x;
  });
  Transform* t = copy->transform();
  t->SetParent(content, false);
  row.push_back(t);
  // The ends measured in Start are reused, so the row never widens. With ends 0 and 600,
  // characters at 0, 300 and 600 plus a newcomer give a step of 200: they move to 0, 200 and 400,
  // and the newcomer stands at 600.
  float step = row.size() > 1 ? (rowEnd_ - rowStart_) / static_cast<float>(row.size() - 1) : 0;
  for (size_t k = 0; k < row.size(); ++k) {
    Vector3 at = row[k]->localPosition();
    row[k]->SetLocalPosition({rowStart_ + step * static_cast<float>(k), at.y, at.z});
  }
  copy->SetActive(true);
  Log("'" + key + "' joins the character panel");
}

void ChacterPopupController::Awake() {
  DisableAllPanels();
}

// Any state other than 0 or 2 counts as open and is closed. Opening shows no group panel; that
// waits for a group button.
void ChacterPopupController::IconClicked() {
  Animator* icon = Icon.Checked();
  const int state = icon->GetInteger("State");
  if (state == 0 || state == 2) {
    icon->SetInteger("State", 1);
    return;
  }
  icon->SetInteger("State", 2);
  DisableAllPanels();
}

// The four group buttons all come through here. Panels are compared by object, and unset ones are
// skipped.
void ChacterPopupController::ShowOnly(GameObject* panel) {
  panel->SetActive(true);
  for (const Ref<GameObject>* other : {&babyPanel, &adultPanel, &parentsPanel, &grandParents})
    if (other->get() != panel) SetActive(*other, false);
}

void ChacterPopupController::BabyPanelClicked() {
  ShowOnly(babyPanel.Checked());
}

void ChacterPopupController::AdultPanelClicked() {
  ShowOnly(adultPanel.Checked());
}

void ChacterPopupController::ParentsPanelClicked() {
  ShowOnly(parentsPanel.Checked());
}

void ChacterPopupController::GrandParentClicked() {
  ShowOnly(grandParents.Checked());
}

void ChacterPopupController::DisableAllPanels() {
  SetActive(babyPanel, false);
  SetActive(adultPanel, false);
  SetActive(parentsPanel, false);
  SetActive(grandParents, false);
}

// The new total is stored before it is shown: 4 becomes 5, and a missing key gives 1. Destroying
// the heart comes last, as the earlier steps still use this component.
void HeartClickedScript::HeartClicked() {
  PreferenceStore& prefs = Prefs(*this);
  const int coins = prefs.GetInt("Coins", 0) + 1;
  prefs.SetInt("Coins", coins);
  Log("you need To  UpdateTextBox Value");
  // A scene without the counter still counts the heart.
  ShowCoins(world(), coins);
  world().Destroy(gameObject());
}

void HeartClickedScript::ShowCoins(World& world, int coins) {
  GameObject* counter = world.Find("HeartBg");
  if (counter && counter->transform()->childCount() > 0)
    if (auto* label = counter->transform()->GetChild(0)->gameObject()->GetComponent<Text>())
      label->text = std::to_string(coins);
}

HV_REGISTER_COMPONENT(SpinnerItemsUnlock) {}

HV_REGISTER_COMPONENT(NewCharIcon) {
  r.Field("ChildPanel", &NewCharIcon::ChildPanel);
  r.Op("CharIconClicked", &NewCharIcon::CharIconClicked);
  r.Op("ClosePanel", &NewCharIcon::ClosePanel);
}

HV_REGISTER_COMPONENT(UnlockedCharacters) {
  r.Field("keys", &UnlockedCharacters::keys);
  r.Field("templates", &UnlockedCharacters::templates);
  r.Field("bodies", &UnlockedCharacters::bodies);
  r.Op("Join", &UnlockedCharacters::Join);
}
HV_REGISTER_COMPONENT(ChacterPopupController) {
  r.Field("Icon", &ChacterPopupController::Icon);
  r.Field("babyPanel", &ChacterPopupController::babyPanel);
  r.Field("adultPanel", &ChacterPopupController::adultPanel);
  r.Field("parentsPanel", &ChacterPopupController::parentsPanel);
  r.Field("grandParents", &ChacterPopupController::grandParents);
  r.Op("IconClicked", &ChacterPopupController::IconClicked);
  r.Op("BabyPanelClicked", &ChacterPopupController::BabyPanelClicked);
  r.Op("AdultPanelClicked", &ChacterPopupController::AdultPanelClicked);
  r.Op("ParentsPanelClicked", &ChacterPopupController::ParentsPanelClicked);
  r.Op("GrandParentClicked", &ChacterPopupController::GrandParentClicked);
  r.Op("DisableAllPanels", &ChacterPopupController::DisableAllPanels);
}

HV_REGISTER_COMPONENT(HeartClickedScript) {
  r.Op("HeartClicked", &HeartClickedScript::HeartClicked);
}

}  // namespace hv
